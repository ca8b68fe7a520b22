/*
 * Ends a pedestrian's walk when the player's vehicle meets it. A solid collision runs
 * CharacterDead at once and LateLevelFail by timer, while a trigger contact just deactivates the
 * object. The animator found in Start serves both animation setters, which do nothing without one.
 */
#include "course/character_anim_controller.h"

#include "course/zone_support.h"
#include "foundation/tags.h"
#include "level/fail_texts.h"
#include "level/game_manager_dont_destroy.h"
#include "level/game_over_collider.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "presentation/move_on_editor_path.h"

namespace ym {

void CharacterAnimController::Start() { anim.Reset(GetComponent<Animator>()); }

void CharacterAnimController::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag(tags::Player)) gameObject().SetActive(false);
}

void CharacterAnimController::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(tags::Player)) return;
    CharacterDead();
    Invoke(&CharacterAnimController::LateLevelFail, 4.0f);
}

void CharacterAnimController::CharacterDead() {
    Debug::Log("Playing dead anim");
    // The follower sits on the carrier, not on this model; disabling it keeps the body from
    // travelling on along the path during the death animation.
    if (GameObject* carrier = course::CarrierOf(*this))
        if (auto* follower = carrier->GetComponent<MoveOnEditorPath>()) follower->set_enabled(false);
    if (Animator* a = anim.get()) a->SetBool(anim_params::IsDead, true);
}

void CharacterAnimController::CharacterWalk() {
    if (Animator* a = anim.get()) a->SetBool(anim_params::isWalk, true);
}

void CharacterAnimController::LateLevelFail() {
    // Set before LevelFailed, so the text is already in place while that call runs.
    if (auto* gm = GameManagerDontDestroy::Instance()) gm->failText = fail_texts::KilledInnocent;
    if (auto* finish = GameOverCollider::Instance()) finish->LevelFailed();
}

}  // namespace ym

YM_REGISTER(ym::CharacterAnimController, [](auto& t) {
    t.Method("CharacterDead", &ym::CharacterAnimController::CharacterDead);
    t.Method("CharacterWalk", &ym::CharacterAnimController::CharacterWalk);
});
