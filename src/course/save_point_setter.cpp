/*
 * Reacts to the player's collider by counting the pass on the in-game display and adding this
 * object to the level's record. The two updates are independent: when one target is missing, the
 * other still happens.
 */
#include "course/save_point_setter.h"

#include "course/save_point_handler.h"
#include "foundation/tags.h"
#include "level/in_game_handler.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void SavePointSetter::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (InGameHandler* display = InGameHandler::Instance()) ++display->SavePointCount;
    Debug::Log("---- SavePoint Setting");
    if (SavePointHandler* record = SavePointHandler::_instance()) {
        record->mt_Savepoints.emplace_back(&gameObject());
        record->mg_CurrentSavepoint.Reset(&gameObject());
    }
}

}  // namespace ym

YM_REGISTER(ym::SavePointSetter, [](auto&) {});
