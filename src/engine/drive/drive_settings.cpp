#include "platform/drive.h"

namespace ym {

DriveSettings& DriveSettings::Instance() {
    static DriveSettings settings;
    return settings;
}

void DriveSettings::SetControlType(int index) {
    if (index < 0 || index > 3) return;
    controlType = static_cast<ControlType>(index);
}

}  // namespace ym
