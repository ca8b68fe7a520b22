#pragma once
// A pedestrian's model (two levels below its path follower). Run over by the
// player's vehicle, it stops, plays its death and fails the level 4 seconds
// later with "YOU KILLED AN INNOCENT!", unless the level has ended by then. A
// trigger contact with the vehicle makes it vanish instead.
#include "platform/animator.h"
#include "platform/engine.h"

namespace ym {

class CharacterAnimController : public Component {
public:
    YM_COMPONENT(CharacterAnimController)

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    void CharacterDead();
    void CharacterWalk();  // for scene data (an animation event); nothing in the game calls it
    void LateLevelFail();

private:
    Ref<Animator> anim;
};

}  // namespace ym
