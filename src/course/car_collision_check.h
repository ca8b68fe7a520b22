#pragma once
// A traffic car's front sensor (an object named "Front", two levels below the
// car's path follower). While another traffic car or the player's vehicle is
// in front, the car slows to a standstill; 0.1 s after that vehicle has left,
// it speeds up again to its full speed. Each change takes 1 / 0.9 s and the
// speed takes whole-number values while it runs.
#include "platform/engine.h"

namespace ym {

class MoveOnEditorPath;

class CarCollisionCheck : public Component {
public:
    YM_COMPONENT(CarCollisionCheck)

    static constexpr float kChangeRate = 0.9f;  // of a full change, per second

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void ChangeSpeed();

    bool slowing() const { return isLerpToZero; }
    bool speeding_up() const { return isLerpToMax; }
    float full_speed() const { return prevSpeedVal; }

private:
    bool Qualifies(const Collider& other) const;

    bool isLerpToZero = false;
    bool isLerpToMax = false;
    float lerp = 0.0f;
    float prevSpeedVal = 0.0f;
    bool isOnce = false;  // the stay handler started a slow-down since the last exit
    Ref<MoveOnEditorPath> follower_;  // the carrier's
};

}  // namespace ym
