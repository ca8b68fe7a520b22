/*
 * Drives its object round a closed course in fixed steps: it moves straight towards the current
 * point, turns to face it, and goes on to the next index once the point is within reach. The index
 * is the only progress kept between steps.
 */
#include "presentation/move_on_editor_path.h"

#include "platform/registry.h"

namespace ym {

void MoveOnEditorPath::FixedUpdate() {
    EditorPathCreate* path = pathToFollow.get();
    if (!path || path->path_objs.empty()) return;
    const int count = path->point_count();
    // An index set out of range in the level data starts the loop over.
    if (CurretWayPointID < 0 || CurretWayPointID >= count) CurretWayPointID = 0;
    GameObject* point = path->path_objs[static_cast<size_t>(CurretWayPointID)].get();
    // While the current point is gone the object waits, with its index unchanged.
    if (!point) return;

    const float dt = Time::delta_time();
    Transform& self = transform();
    const Vec3 target = point->transform().position();
    const float distance = glm::distance(self.position(), target);  // measured before the move

    const Vec3 moved = math::MoveTowards(self.position(), target, dt * speed);
    self.set_position(moved);
    const Quat look = math::LookRotation(target - moved, math::kUp);
    self.set_rotation(math::Slerp(self.rotation(), look, dt * rotationSpeed));

    // With reachDistance 1, a step that starts 1.05 away and ends 0.95 away does not advance; the
    // following step does.
    if (distance <= reachDistance) ++CurretWayPointID;
    // With 4 points, index 3 goes to 4 and wraps to 0.
    if (CurretWayPointID >= count) CurretWayPointID = 0;
}

}  // namespace ym

YM_REGISTER(ym::MoveOnEditorPath, [](auto& t) {
    using ym::MoveOnEditorPath;
    t.Field("pathToFollow", &MoveOnEditorPath::pathToFollow);
    t.Field("CurretWayPointID", &MoveOnEditorPath::CurretWayPointID);
    t.Field("speed", &MoveOnEditorPath::speed);
    t.Field("reachDistance", &MoveOnEditorPath::reachDistance);
    t.Field("rotationSpeed", &MoveOnEditorPath::rotationSpeed);
    t.Field("pathname", &MoveOnEditorPath::pathname);
});
