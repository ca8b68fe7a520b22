/*
 * Looks its Text up afresh in every LateUpdate, so an object that has none at that moment logs
 * nothing.
 */
#include "engine/app/text_echo.h"

#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

void TextEcho::LateUpdate() {
    if (auto* text = gameObject().GetComponent<Text>()) Debug::Log(label + ": " + text->text());
}

}  // namespace ym

YM_REGISTER(ym::TextEcho, [](auto& t) { t.Field("label", &ym::TextEcho::label); });
