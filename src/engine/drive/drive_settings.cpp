#include "engine/core/world.h"
#include "platform/drive.h"

namespace ym {

DriveSettings& DriveSettings::Instance() {
    if (World* w = World::Current()) return w->GetSystem<DriveSettings>();
    // No world (a tool between runs): defaults that no run shares.
    static DriveSettings outside_any_world;
    outside_any_world = DriveSettings();
    return outside_any_world;
}

void DriveSettings::SetControlType(int index) {
    if (index < 0 || index > 3) return;
    controlType = static_cast<ControlType>(index);
}

}  // namespace ym
