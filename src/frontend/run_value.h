#pragma once
// A class-wide value that belongs to the run rather than to the process: it
// lives on a hidden object that survives scene loads, so it is kept from
// scene to scene, starts empty in every run (every world), and goes with it.
//
//   std::string& LoadingManager::SceneName() { return RunValue<struct SceneNameTag, std::string>::Get(); }
#include "platform/engine.h"

namespace ym {

template <class Tag, class T>
class RunValue final : public Component {
public:
    const char* type_name() const override { return "RunValue"; }

    T value{};

    // Searched for in the current run at every call, never cached across runs:
    // it is read a few times per level start, not per frame.
    static T& Get() {
        if (RunValue* holder = FindObjectOfType<RunValue>()) return holder->value;
        if (GameObject* object = CreateGameObject("RunValue")) {
            DontDestroyOnLoad(object);
            return object->AddComponent<RunValue>()->value;
        }
        // No run: nothing is kept, every read starts from the empty value.
        static T scratch;
        scratch = T{};
        return scratch;
    }
};

}  // namespace ym
