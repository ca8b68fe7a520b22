#pragma once
// The level's save-point record: the save point the vehicle resumes from after
// a crash, and every save point passed, in order, once per pass.
#include <vector>

#include "level/course_links.h"
#include "platform/engine.h"

namespace ym {

class SavePointHandler : public Component, public InstanceAccessor<SavePointHandler>, public SavePointRecord {
public:
    YM_COMPONENT(SavePointHandler)

    Ref<GameObject> mg_CurrentSavepoint;           // scene data at first, then the last one passed
    std::vector<Ref<GameObject>> mt_Savepoints;    // every pass; no rule reads it

    // The record registers itself when created; a later one replaces an earlier one.
    void Awake() override;
    // The level's record, as registered: never searched for.
    static SavePointHandler* _instance() { return CachedInstance(); }

    // The registered record's current save point, whichever handler is asked.
    GameObject* CurrentSavePoint() const override;
};

}  // namespace ym
