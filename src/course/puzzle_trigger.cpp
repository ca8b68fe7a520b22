#include "course/puzzle_trigger.h"

#include "course/course_names.h"
#include "course/zone_support.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void PuzzleTrigger::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(course::PlayerTag)) return;
    const std::string& zone = gameObject().name();
    if (zone == course::PuzzleInName) {
        Debug::Log("In");
        if (GameObject* vehicle = course::FindPlayer()) vehicle->transform().SetParent(&transform());
    }
    if (zone == course::PuzzleOutName) {
        Debug::Log("Out");
        GameObject* vehicle = course::FindPlayer();
        GameObject* after = GameObject::Find(course::CarPosAfterPuzzleName);
        if (vehicle && after) vehicle->transform().SetParent(&after->transform());
    }
}

}  // namespace ym

YM_REGISTER(ym::PuzzleTrigger, [](auto&) {});
