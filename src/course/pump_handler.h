#pragma once
// A petrol station's zone: the nozzle "PumpFill" drops to the filling position
// when a traffic car drives in, and is raised again 7 seconds after each such
// entry. The player's vehicle does not move it.
#include "platform/engine.h"

namespace ym {

class PumpHandler : public Component {
public:
    YM_COMPONENT(PumpHandler)

    // Nozzle positions, local to the nozzle's parent.
    static inline const Vec3 kRaised{-1.37f, 12.0f, -6.65f};
    static inline const Vec3 kFilling{-1.37f, 1.147f, -6.65f};

    Ref<GameObject> Pump;  // the first active object named "PumpFill", found at start

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void LateCall();

private:
    void MoveNozzle(const Vec3& local);
};

}  // namespace ym
