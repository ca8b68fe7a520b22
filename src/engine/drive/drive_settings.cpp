/*
 * Gives access to a world's drive settings and sets the control type by index, ignoring anything
 * outside 0 to 3.
 */
#include "engine/core/world.h"
#include "platform/drive.h"

namespace ym {

DriveSettings& DriveSettings::Of(World& world) { return world.GetSystem<DriveSettings>(); }

void DriveSettings::SetControlType(int index) {
    if (index < 0 || index > 3) return;
    controlType = static_cast<ControlType>(index);
}

}  // namespace ym
