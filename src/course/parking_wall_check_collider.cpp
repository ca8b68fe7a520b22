/*
 * Filters contacts by the Player tag, then notifies the display and the level independently, so a
 * scene without one of them still gets the other's effect from a touch.
 */
#include "course/parking_wall_check_collider.h"

#include "foundation/tags.h"
#include "level/in_game_handler.h"
#include "level/level_manager.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void ParkingWallCheckCollider::OnTriggerStay(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (InGameHandler* display = InGameHandler::Instance()) display->WallHitImageShow();
    if (LevelManager* level = LevelManager::Instance()) level->NoteWallTouch();
}

}  // namespace ym

YM_REGISTER(ym::ParkingWallCheckCollider, [](auto&) {});
