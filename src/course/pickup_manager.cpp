/*
 * Holds the vehicle at a stop by raising its drag and lets it go after enough accumulated stay.
 * The stay handler counts nothing until player is set, which LateCall does; each counted physics
 * step then starts its own PlayerVisibility. A check that passes reports to PickUpHandler, lowers
 * the drag and hides the marking.
 */
#include "course/pickup_manager.h"

#include "course/pick_up_handler.h"
#include "course/zone_support.h"
#include "foundation/tags.h"
#include "level/level_manager.h"
#include "platform/registry.h"

namespace ym {

void pickupManager::Start() {
    Invoke(&pickupManager::LateCall, 3.0f);
    marking_.Reset(GetComponent<Renderer>());
    for (const auto& passenger : PickUpObjects) {
        GameObject* p = passenger.get();
        animatorList.emplace_back(p ? p->GetComponentInChildren<Animator>(true) : nullptr);
    }
}

void pickupManager::LateCall() {
    player.Reset(course::FindPlayer());
    course::SetDrag(player, player_body_, course::kReleaseDrag);
}

void pickupManager::OnTriggerEnter(Collider& other) {
    Debug::Log("CharacterWalk");
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (LevelManager* lm = LevelManager::Instance())
        if (GameObject* buttons = lm->ControllerButtonOnOff.get()) buttons->SetActive(false);
    // Entry does not test player, so the walk animation can start before LateCall has run. The
    // list dates from Start, so passengers added later are not in it.
    for (const auto& a : animatorList)
        if (Animator* animator = a.get()) animator->SetBool(anim_params::isWalk, true);
    course::SetDrag(player, player_body_, course::kHoldDrag);
}

void pickupManager::OnTriggerStay(Collider& other) {
    if (!player || !other.gameObject().CompareTag(tags::Player)) return;
    const float step = Time::fixed_delta_time();
    course::SetDrag(player, player_body_, course::kHoldDrag);
    staytime += step;
    course::WalkTowards(PickUpObjects, doorPoint, step);
    StartSequence(PlayerVisibility());
}

void pickupManager::OnTriggerExit(Collider& other) {
    Debug::Log("In");
    if (other.gameObject().CompareTag(tags::Player)) course::SetDrag(player, player_body_, course::kHoldDrag);
}

Sequence pickupManager::PlayerVisibility() {
    co_await WaitSeconds(static_cast<float>(busStopDuaration));
    // Strictly greater: with 8 seconds asked, a check that wakes at a staytime of 8 or less ends
    // without effect, while later checks of the same stay can still pass.
    if (!(staytime > static_cast<float>(busStopDuaration))) co_return;
    if (PickUpHandler* stops = PickUpHandler::Instance()) {
        // Raised once per passing check, and each physics step of the stay started one, so the
        // number counts checks and not stops.
        ++stops->EnableStopNo;
        stops->EnableStop();
    }
    course::SetDrag(player, player_body_, course::kReleaseDrag);
    if (Renderer* r = marking_.get()) r->set_enabled(false);
}

}  // namespace ym

// staytime and the private references are left out, as they are built up at run time.
YM_REGISTER(ym::pickupManager, [](auto& t) {
    using ym::pickupManager;
    t.Field("player", &pickupManager::player);
    t.Field("PickUpObjects", &pickupManager::PickUpObjects);
    t.Field("busStopDuaration", &pickupManager::busStopDuaration);
    t.Field("doorPoint", &pickupManager::doorPoint);
});
