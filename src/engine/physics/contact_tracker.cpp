/*
 * Turns the contacts Bullet reports into enter, stay and exit events and calls the components that
 * handle them. Gather reduces the contacts to one touch per pair of colliders, compares them with
 * the pairs active before and queues the differences; Deliver later runs the handlers. Exits of
 * colliders taken out between gathers wait in a queue of their own, which goes out first. The
 * active pairs must stay sorted by key, because Gather merges the two lists in step.
 */
#include "engine/physics/contact_tracker.h"

#include <algorithm>

#include "engine/core/fault.h"
#include "engine/physics/bullet_math.h"
#include "platform/game_object.h"

namespace ym {

namespace {

// Finds which collider of an object was hit. A body may carry several, chosen by child index; an
// index out of range, such as -1, is accepted only if the body has a single child. Otherwise the
// result is null and Gather skips the point.
detail::ColliderRecord* ColliderOf(const btCollisionObject* object, int index) {
    auto* tag = static_cast<const detail::ProxyTag*>(object->getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind != detail::ProxyKind::Body) return tag->collider;
    const auto& children = tag->body->by_child;
    if (index >= 0 && index < static_cast<int>(children.size())) return children[index];
    return children.size() == 1 ? children[0] : nullptr;
}

// Velocity of a collider's body at a world point: before the step for dynamic
// bodies (after it they have already bounced), the motion of this step for kinematic ones.
Vec3 VelocityAt(const detail::ColliderRecord& c, const Vec3& point) {
    const detail::BodyRecord* b = c.body;
    // A collider without a body counts as standing still.
    if (!b || !b->body) return Vec3(0);
    Vec3 lin, ang;
    if (b->kinematic) {
        lin = ToVec(b->body->getLinearVelocity());
        ang = ToVec(b->body->getAngularVelocity());
    } else {
        lin = b->pre_step_velocity;
        ang = b->pre_step_angular;
    }
    Vec3 r = point - ToVec(b->body->getCenterOfMassPosition());
    // The spin adds to the speed away from the centre of mass: turning at 2 rad/s about y, a point
    // 1 m out along x gains 2 m/s along -z.
    return lin + glm::cross(ang, r);
}

}  // namespace

ContactTracker::Side ContactTracker::SideOf(const detail::ColliderRecord& record) {
    Side s;
    s.collider = record.collider;
    if (record.body) {
        Rigidbody* rb = record.body->rb;
        s.body.Reset(rb);
        // Set only when the body sits on another object than the collider, so that ForEachReceiver
        // doesn't call the same object twice.
        if (&rb->gameObject() != &record.collider->gameObject()) s.body_object.Reset(&rb->gameObject());
    }
    return s;
}

void ContactTracker::Gather(btDispatcher& dispatcher) {
    touches_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& cp = m->getContactPoint(p);
            detail::ColliderRecord* c0 = ColliderOf(m->getBody0(), cp.m_index0);
            detail::ColliderRecord* c1 = ColliderOf(m->getBody1(), cp.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->desc.trigger || c1->desc.trigger;
            const float d = cp.getDistance();
            // A trigger needs real overlap, so a distance of exactly 0 doesn't count; solid pairs
            // already touch within kContactOffset.
            if (trigger ? d >= 0.0f : d >= kContactOffset) continue;
            // The lower id becomes a, so a pair gets the same key whichever way round Bullet lists
            // it: ids 7 and 3 give a = 3 and b = 7.
            const bool swap = c1->id < c0->id;
            Touch t;
            t.a = swap ? c1 : c0;
            t.b = swap ? c0 : c1;
            t.key = KeyOf(t.a->id, t.b->id, trigger);
            t.trigger = trigger;
            t.separation = d;
            t.point = (ToVec(cp.getPositionWorldOnA()) + ToVec(cp.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from body 1 towards body 0.
            Vec3 n = ToVec(cp.m_normalWorldOnB);
            // Turned along with the sides, so the normal points from b towards a either way.
            t.normal = swap ? -n : n;
            touches_.push_back(t);
        }
    }
    // Within a key the smallest separation comes first, and std::unique keeps the first: of -0.02
    // and -0.05 the point at -0.05 stays. The order by key is also what the merge below relies on.
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.separation < y.separation;
    });
    // Keep the deepest point of each pair.
    touches_.erase(std::unique(touches_.begin(), touches_.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   touches_.end());

    auto make_event = [](Kind kind, const Side& a, const Side& b) {
        Event e;
        e.kind = kind;
        e.a = a;
        e.b = b;
        return e;
    };
    auto enter = [&](const Touch& t, const Pair& pair) {
        Event e = make_event(t.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, pair.a, pair.b);
        if (!t.trigger) {
            e.has_contact = true;
            e.contact = ContactPoint{t.point, t.normal, t.separation};
            // Velocity of a as seen from b; DeliverOne flips the sign for b.
            e.relative_velocity = VelocityAt(*t.a, t.point) - VelocityAt(*t.b, t.point);
        }
        enters_.push_back(std::move(e));
    };

    enters_.clear();
    stays_.clear();
    next_active_.clear();
    size_t i = 0, j = 0;
    // Walks both sorted lists at once. With active keys 2 and 5 and touches 5 and 9, key 2 exits,
    // 5 continues and 9 enters. Exits go straight to events_, while enters and stays are held back
    // to follow them.
    while (i < active_.size() || j < touches_.size()) {
        if (j == touches_.size() || (i < active_.size() && active_[i].key < touches_[j].key)) {
            const Pair& gone = active_[i++];
            events_.push_back(make_event(gone.trigger ? Kind::TriggerExit : Kind::CollisionExit, gone.a, gone.b));
            continue;
        }
        const Touch& t = touches_[j++];
        // Both sides are read afresh from the records, so a continuing pair picks up a change of
        // body.
        Pair pair{t.key, SideOf(*t.a), SideOf(*t.b), t.trigger};
        const bool continuing = i < active_.size() && active_[i].key == t.key;
        if (continuing) ++i;
        if (!continuing) enter(t, pair);
        // Triggers get a stay on the step they enter as well; solid pairs get none.
        if (t.trigger) stays_.push_back(make_event(Kind::TriggerStay, pair.a, pair.b));
        next_active_.push_back(std::move(pair));
    }
    // next_active_ was filled in key order, so the list is sorted for the next call.
    active_.swap(next_active_);
    // Exits, then enters, then stays: leaving one zone is seen before entering the next.
    for (auto& e : enters_) events_.push_back(std::move(e));
    for (auto& e : stays_) events_.push_back(std::move(e));
}

// Ends the collider's active pairs at once. Their exits wait in pending_, and since the pairs
// leave active_, the next Gather doesn't report the same exits again.
void ContactTracker::Remove(detail::ColliderRecord& record) {
    const Collider* c = record.collider;
    auto it = std::remove_if(active_.begin(), active_.end(), [&](const Pair& p) {
        if (p.a.collider != c && p.b.collider != c) return false;
        pending_.push_back(MakeExit(p));
        return true;
    });
    active_.erase(it, active_.end());
}

ContactTracker::Event ContactTracker::MakeExit(const Pair& p) {
    Event e;
    e.kind = p.trigger ? Kind::TriggerExit : Kind::CollisionExit;
    e.a = p.a;
    e.b = p.b;
    return e;
}

// The queues are emptied into delivering_ before the first handler runs, so an exit that a handler
// causes lands in pending_ for the next call instead of changing the list being walked. Waiting
// exits come before the gathered events.
void ContactTracker::Deliver() {
    delivering_.clear();
    delivering_.swap(pending_);
    for (auto& e : events_) delivering_.push_back(std::move(e));
    events_.clear();
    for (const Event& e : delivering_) DeliverOne(e);
    delivering_.clear();
}

// Delivers the waiting exits of one collider ahead of time. They are moved out of pending_ before
// any handler runs, since a handler may add to that list. Events in events_ are left alone.
void ContactTracker::Flush(const Collider& collider) {
    std::vector<Event> now;
    auto it = std::remove_if(pending_.begin(), pending_.end(), [&](Event& e) {
        if (e.a.collider != &collider && e.b.collider != &collider) return false;
        now.push_back(std::move(e));
        return true;
    });
    pending_.erase(it, pending_.end());
    for (const Event& e : now) DeliverOne(e);
}

// Looks at queued events only; an active pair without one doesn't count.
bool ContactTracker::Mentions(const Collider& collider) const {
    auto mentions = [&](const Event& e) { return e.a.collider == &collider || e.b.collider == &collider; };
    return std::any_of(pending_.begin(), pending_.end(), mentions) || std::any_of(events_.begin(), events_.end(), mentions);
}

// Drops the collider's events and pairs without calling anyone, so the other side of such a pair
// hears no exit.
void ContactTracker::Forget(const Collider& collider) {
    auto mentions = [&](const Event& e) { return e.a.collider == &collider || e.b.collider == &collider; };
    std::erase_if(pending_, mentions);
    std::erase_if(events_, mentions);
    std::erase_if(active_, [&](const Pair& p) { return p.a.collider == &collider || p.b.collider == &collider; });
}

// Ends all pairs silently: no exits are queued for them.
void ContactTracker::Clear() {
    active_.clear();
    events_.clear();
    pending_.clear();
}

// Only components whose type overrides the callback (bit) hear of it; a
// handler that throws is logged and the others still run.
template <class Fn>
void ContactTracker::CallAll(GameObject& object, uint8_t bit, const char* callback, Fn&& fn) {
    if (!object.alive() || !object.active_in_hierarchy()) return;
    // By index: a handler may add components, and destroyed ones stay in the list until the end of the frame.
    const auto& components = object.components();
    // The size is read anew each round, so a component added by a handler can still hear this
    // event.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!(c->callbacks() & bit) || !c->alive()) continue;
        // Asked again before each call, because the handler before may have destroyed or switched
        // off the object.
        if (!object.alive() || !object.active_in_hierarchy()) return;
        Guarded(c, callback, [&] { fn(*c); });
        ++delivered_;
    }
}

template <class Fn>
void ContactTracker::ForEachReceiver(const Side& side, uint8_t bit, const char* callback, Fn&& fn) {
    // The collider's own object hears first, then the object with the body: a touch on a vehicle's
    // cabin box reaches the cabin and then the vehicle's root.
    GameObject& own = side.collider->gameObject();
    CallAll(own, bit, callback, fn);
    if (GameObject* body_object = side.body_object.get(); body_object && body_object != &own)
        CallAll(*body_object, bit, callback, fn);
}

void ContactTracker::DeliverOne(const Event& e) {
    switch (e.kind) {
        case Kind::TriggerEnter:
            ForEachReceiver(e.a, kCallsTriggerEnter, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(*e.b.collider); });
            ForEachReceiver(e.b, kCallsTriggerEnter, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(*e.a.collider); });
            break;
        case Kind::TriggerStay:
            ForEachReceiver(e.a, kCallsTriggerStay, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(*e.b.collider); });
            ForEachReceiver(e.b, kCallsTriggerStay, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(*e.a.collider); });
            break;
        case Kind::TriggerExit:
            ForEachReceiver(e.a, kCallsTriggerExit, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(*e.b.collider); });
            ForEachReceiver(e.b, kCallsTriggerExit, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(*e.a.collider); });
            break;
        case Kind::CollisionEnter:
        case Kind::CollisionExit: {
            // Builds the collision as one side sees it. The event stores a's velocity relative to
            // b and a normal towards a, so b gets both negated: if a moves at 3 m/s along x
            // against a standing b, a reads (3, 0, 0) and b reads (-3, 0, 0).
            auto seen_from = [&](const Side& self, const Side& other, bool flip) {
                Collision col;
                col.collider = other.collider;
                col.rigidbody = other.body.get();
                GameObject* body_object = other.body_object.get();
                // Names the object that holds the other body, or the collider's own object if
                // there is no separate one.
                col.gameObject = body_object ? body_object : &other.collider->gameObject();
                col.thisCollider = self.collider;
                col.relativeVelocity = flip ? -e.relative_velocity : e.relative_velocity;
                // Only enters carry a contact, so handlers of an exit find `contacts` empty.
                if (e.has_contact) {
                    ContactPoint cp = e.contact;
                    if (flip) cp.normal = -cp.normal;
                    col.contacts.push_back(cp);
                }
                return col;
            };
            const bool enter = e.kind == Kind::CollisionEnter;
            const uint8_t bit = enter ? kCallsCollisionEnter : kCallsCollisionExit;
            const char* callback = enter ? "OnCollisionEnter" : "OnCollisionExit";
            {
                Collision col = seen_from(e.a, e.b, false);
                ForEachReceiver(e.a, bit, callback, [&](Component& c) { enter ? c.OnCollisionEnter(col) : c.OnCollisionExit(col); });
            }
            {
                Collision col = seen_from(e.b, e.a, true);
                ForEachReceiver(e.b, bit, callback, [&](Component& c) { enter ? c.OnCollisionEnter(col) : c.OnCollisionExit(col); });
            }
            break;
        }
    }
}

}  // namespace ym
