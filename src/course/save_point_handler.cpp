/*
 * Answers save-point queries through the registered record rather than through the handler asked,
 * giving nullptr while no record is registered or no point is set.
 */
#include "course/save_point_handler.h"

#include "platform/registry.h"

namespace ym {

void SavePointHandler::Awake() { SetInstance(this); }

GameObject* SavePointHandler::CurrentSavePoint() const {
    const SavePointHandler* record = _instance();
    return record ? record->mg_CurrentSavepoint.get() : nullptr;
}

}  // namespace ym

YM_REGISTER(ym::SavePointHandler, [](auto& t) {
    t.Field("mg_CurrentSavepoint", &ym::SavePointHandler::mg_CurrentSavepoint);
    t.Field("mt_Savepoints", &ym::SavePointHandler::mt_Savepoints);
});
