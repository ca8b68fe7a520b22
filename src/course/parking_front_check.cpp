/*
 * Turns time spent in a trigger into a completed park. Start pairs each passenger with an
 * animator, and LateCall looks up the vehicle 3 seconds later; while player is unset the stay
 * handler returns early. After that each physics step of the stay adds to staytime and starts one
 * PlayerVisibility, which compares the shared staytime with finalStopTime after its wait.
 */
#include "course/parking_front_check.h"

#include "foundation/tags.h"
#include "level/game_over_collider.h"
#include "level/level_manager.h"

namespace ym {

void ParkingFrontCheck::Start() {
    Invoke(&ParkingFrontCheck::LateCall, 3.0f);
    marking_.Reset(GetComponent<Renderer>());
    for (const auto& passenger : DropUpObjects) {
        GameObject* p = passenger.get();
        if (p) p->SetActive(false);
        // A missing passenger or animator still gets an entry, so index i means the same passenger
        // in animatorList and DropUpObjects.
        animatorList.emplace_back(p ? p->GetComponentInChildren<Animator>(true) : nullptr);
    }
}

void ParkingFrontCheck::LateCall() {
    player.Reset(course::FindPlayer());
    course::SetDrag(player, player_body_, course::kReleaseDrag);
}

void ParkingFrontCheck::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    for (size_t i = 0; i < DropUpObjects.size(); ++i) {
        if (GameObject* p = DropUpObjects[i].get()) p->SetActive(true);
        Debug::Log("Finding Player");
        // The list was taken at start; passengers added since have no controller in it.
        if (i < animatorList.size())
            if (Animator* a = animatorList[i].get()) a->SetBool(anim_params::isWalk, true);
    }
    // Before LateCall has found the vehicle, the passengers are all the bay does.
    if (!player) return;
    course::SetDrag(player, player_body_, course::kHoldDrag);
    if (LevelManager* lm = LevelManager::Instance())
        if (GameObject* buttons = lm->ControllerButtonOnOff.get()) buttons->SetActive(false);
}

void ParkingFrontCheck::OnTriggerStay(Collider& other) {
    // Before LateCall has found the vehicle the stay counts for nothing.
    if (!player || !other.gameObject().CompareTag(tags::Player)) return;
    const float step = Time::fixed_delta_time();
    course::SetDrag(player, player_body_, course::kHoldDrag);
    // Adding the step length per physics step accumulates seconds: at a step of 0.02, 50 calls add
    // 1 s.
    staytime += step;
    course::WalkTowards(DropUpObjects, Droppoint, step);
    StartSequence(PlayerVisibility());
}

Sequence ParkingFrontCheck::PlayerVisibility() {
    co_await WaitSeconds(finalStopTime);
    // staytime is read after the wait and covers all visits: with finalStopTime 1.5, stays of 1 s
    // and 0.6 s add up to 1.6, so checks waking after both pass.
    if (!(staytime > finalStopTime)) co_return;
    if (Renderer* r = marking_.get()) r->set_enabled(false);
    // Each passing check gets here, so one park can call GameOverCheck repeatedly.
    if (GameOverCollider* finish = GameOverCollider::Instance()) finish->GameOverCheck();
}

}  // namespace ym

YM_REGISTER(ym::ParkingFrontCheck, [](auto& t) {
    using ym::ParkingFrontCheck;
    t.Field("isWrongParkFront", &ParkingFrontCheck::isWrongParkFront);
    t.Field("player", &ParkingFrontCheck::player);
    t.Field("DropUpObjects", &ParkingFrontCheck::DropUpObjects);
    t.Field("Droppoint", &ParkingFrontCheck::Droppoint);
    t.Field("finalStopTime", &ParkingFrontCheck::finalStopTime);
});
