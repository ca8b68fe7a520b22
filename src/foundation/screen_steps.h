#pragma once
// Small steps every screen takes, each doing nothing when its object, label or
// the audio facade is missing.
#include <string>

#include "foundation/audio_manager.h"
#include "foundation/sound_names.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym::screen {

inline void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}

inline void SetText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->set_text(std::move(text));
}

// Plays a sound through the audio facade when there is one.
inline void PlaySound(const char* name = sounds::BtnClick) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// The menus' music: "Ingame" stops, "Menu" starts, "Reverse" stops.
inline void MenuMusic() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->StopMusic(sounds::Ingame);
        audio->PlayMusic(sounds::Menu);
        audio->StopMusic(sounds::Reverse);
    }
}

}  // namespace ym::screen
