#pragma once
// Drives its object around an EditorPathCreate course, point after point in
// every physics step, turning smoothly towards the next point; after the last
// point it heads back to the first.
#include <string>

#include "platform/engine.h"
#include "presentation/editor_path_create.h"

namespace ym {

class MoveOnEditorPath : public Component, public InstanceAccessor<MoveOnEditorPath> {
public:
    YM_COMPONENT(MoveOnEditorPath)

    Ref<EditorPathCreate> pathToFollow;
    int32_t CurretWayPointID = 0;  // index of the point being approached
    float speed = 0.0f;            // metres per second
    float reachDistance = 1.0f;    // a point within this distance, before the step's move, is reached
    float rotationSpeed = 5.0f;    // turning rate factor per second
    std::string pathname;          // a label for the level's author

    void FixedUpdate() override;
};

}  // namespace ym
