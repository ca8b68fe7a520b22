/*
 * Finds the vehicle, sets its drag and steps passengers, leaving all state with the callers.
 */
#include "course/zone_support.h"

#include "foundation/tags.h"

namespace ym::course {

GameObject* FindPlayer() { return GameObject::FindWithTag(tags::Player); }

void SetDrag(const Ref<GameObject>& vehicle, Ref<Rigidbody>& body, float drag) {
    GameObject* o = vehicle.get();
    if (!o) return;
    Rigidbody* rb = body.get();
    // The cached body is used only while it belongs to this vehicle; after a change of vehicle, or
    // when none was found before, the search runs again.
    if (!rb || &rb->gameObject() != o) {
        rb = o->GetComponent<Rigidbody>();
        body.Reset(rb);
        if (!rb) return;
    }
    rb->drag = drag;
}

namespace {
void Walk(GameObject* walker, const GameObject* goal, float step) {
    if (!walker || !goal) return;
    Transform& t = walker->transform();
    t.set_position(math::MoveTowards(t.position(), goal->transform().position(), step));
}
}  // namespace

void WalkTowards(const std::vector<Ref<GameObject>>& walkers, const std::vector<Ref<GameObject>>& goals, float step) {
    // Walkers pair with goals by index up to the shorter list: with three walkers and two goals,
    // the third stays put.
    for (size_t i = 0; i < walkers.size() && i < goals.size(); ++i) Walk(walkers[i].get(), goals[i].get(), step);
}

void WalkTowards(const std::vector<Ref<GameObject>>& walkers, const Ref<GameObject>& goal, float step) {
    const GameObject* g = goal.get();
    if (!g) return;
    for (const auto& w : walkers) Walk(w.get(), g, step);
}

GameObject* CarrierOf(const Component& component) {
    Transform* parent = component.transform().parent();
    // Each level is checked, as an object at the root has no parent.
    Transform* grandparent = parent ? parent->parent() : nullptr;
    return grandparent ? &grandparent->gameObject() : nullptr;
}

}  // namespace ym::course
