// Raycasts and overlap tests against the current state of the components.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_caster.h"
#include "platform/game_object.h"

namespace ym {

namespace {

// Null for an object that never had a tag set, such as the temporary probe in Overlap, so callers
// test it or rely on an earlier test.
const detail::ProxyTag* TagOf(const btCollisionObject* o) {
    return static_cast<const detail::ProxyTag*>(o->getUserPointer());
}

// The full filter for one collider. A null record is a valid argument and is refused, which lets
// callers pass on a hit whose child could not be resolved.
bool Passes(const detail::ColliderRecord* c, const QueryFilter& filter) {
    if (!c || !c->collider->alive()) return false;
    if (c->desc.trigger && !filter.hitTriggers) return false;
    if (filter.ignore && c->body && c->body->rb == filter.ignore) return false;
    // A collider with any owning body is refused here, so kinematic bodies do not count as static
    // either.
    if (filter.onlyStatic && c->body) return false;
    // The tag is read from the collider's own object, which may be a child of the body's object.
    if (!filter.tag.empty() && !c->collider->gameObject().CompareTag(filter.tag)) return false;
    return true;
}

// Skips whole Bullet objects early: triggers and ignored bodies.
bool ObjectMayPass(const btCollisionObject* o, const QueryFilter& filter) {
    // Only tests what holds for every collider of the object. The tag name and aliveness can
    // differ between the children of one compound, so they are left to Passes.
    const detail::ProxyTag* tag = TagOf(o);
    if (!tag) return false;
    if (tag->kind == detail::ProxyKind::Trigger && !filter.hitTriggers) return false;
    if (filter.ignore && tag->body && tag->body->rb == filter.ignore) return false;
    if (filter.onlyStatic && tag->body) return false;
    return true;
}

// One hit as Bullet reported it. The fraction runs from 0 at the start of the ray to 1 at its end.
struct RayHitRecord {
    const btCollisionObject* object;
    float fraction;
    btVector3 normal;
    int child;  // compound child when known, else -1
};

// What both ray queries share: the query's collision group, the filter's
// broadphase test, and a hit turned into a record with its normal in world space.
class FilteredRayCallback : public btCollisionWorld::RayResultCallback {
public:
    // The filter is held by reference and must outlive the callback. The mask admits every group,
    // but a body without solid colliders is in group 0 with mask 0, so its placeholder sphere is
    // never hit.
    explicit FilteredRayCallback(const QueryFilter& filter) : filter_(filter) {
        m_collisionFilterGroup = PhysicsWorld::kGroupQuery;
        m_collisionFilterMask = PhysicsWorld::kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) &&
               ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter_);
    }

protected:
    static RayHitRecord Record(const btCollisionWorld::LocalRayResult& r, bool normal_in_world) {
        // Bullet gives some normals in the object's frame. A direction needs the rotation only,
        // not the object's position.
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // For a compound, Bullet puts the child index in the triangle field. On a mesh it is a
        // real triangle number, which does no harm because ColliderOfHit reads it for bodies only.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return {r.m_collisionObject, r.m_hitFraction, n, child};
    }
    const QueryFilter& filter_;
};

class AllRayHits final : public FilteredRayCallback {
public:
    using FilteredRayCallback::FilteredRayCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        hits.push_back(Record(r, normal_in_world));
        m_collisionObject = r.m_collisionObject;
        // Returning the unchanged fraction keeps the ray at full length, so hits behind this one
        // are reported too.
        return m_closestHitFraction;  // keep looking: the filter may refuse the nearest
    }
    std::vector<RayHitRecord> hits;
};

// Needs an object with a tag; needsCollision has already dropped those without one. Static solids
// and triggers name their collider directly, while a body's solids are found through the child
// index.
detail::ColliderRecord* ColliderOfHit(const RayHitRecord& h) {
    const detail::ProxyTag* tag = TagOf(h.object);
    if (tag->kind != detail::ProxyKind::Body) return tag->collider;
    const auto& children = tag->body->by_child;
    // With a single child the answer is clear even when Bullet gave no index.
    if (children.size() == 1) return children[0];
    if (h.child >= 0 && h.child < static_cast<int>(children.size())) return children[h.child];
    return nullptr;
}

// The nearest hit that passes the filter. Rays stop looking past it; of hits at
// the same distance the first one found counts, as in the sorted list of all hits.
class ClosestRayHit final : public FilteredRayCallback {
public:
    using FilteredRayCallback::FilteredRayCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // Equal fractions are refused as well, which is what makes the first of two hits at the
        // same distance win.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const RayHitRecord h = Record(r, normal_in_world);
        detail::ColliderRecord* c = ColliderOfHit(h);
        // A refused hit must not shorten the ray. Say a hit at 0.2 has the wrong tag: the limit
        // stays at 1, a passing hit at 0.6 is taken, and one at 0.8 is then dropped by the first
        // test.
        if (!Passes(c, filter_)) return m_closestHitFraction;
        best = h;
        collider = c;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
    RayHitRecord best{};
    // Stays null until a hit passes; `best` means something only when this is set.
    detail::ColliderRecord* collider = nullptr;
};

class OverlapHits final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapHits(const btCollisionObject* probe, const QueryFilter& filter) : probe_(probe), filter_(filter) {
        m_collisionFilterGroup = PhysicsWorld::kGroupQuery;
        m_collisionFilterMask = PhysicsWorld::kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter_);
    }
    // Called for each contact point, so one collider can be added several times; Overlap removes
    // the repeats.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Zero or positive distance means the surfaces touch at most or are merely near; only real
        // penetration counts as overlap.
        if (cp.getDistance() >= 0) return 0;
        // Bullet may hand over the pair in either order, so the probe is recognised by address and
        // the index is taken from the other side.
        bool first_is_probe = w0->getCollisionObject() == probe_;
        const btCollisionObject* other = first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = first_is_probe ? i1 : i0;
        const detail::ProxyTag* tag = TagOf(other);
        if (!tag) return 0;
        detail::ColliderRecord* c = tag->collider;
        if (tag->kind == detail::ProxyKind::Body) {
            const auto& children = tag->body->by_child;
            c = index >= 0 && index < static_cast<int>(children.size()) ? children[index]
                : children.size() == 1                                  ? children[0]
                                                                        : nullptr;
        }
        if (Passes(c, filter_)) found.push_back(c);
        return 0;
    }
    std::vector<detail::ColliderRecord*> found;

private:
    const btCollisionObject* probe_;
    const QueryFilter& filter_;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float max_distance,
                                                 const QueryFilter& filter) {
    std::vector<RaycastHit> out;
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails too, along with a zero direction and a zero
    // or negative distance.
    if (!(len > 1e-9f) || !(max_distance > 0)) return out;
    // Brings Bullet up to date with transforms and components changed since the last pass; it must
    // come before the cast.
    SyncForQuery();
    Vec3 d = direction / len;
    // An infinite reach would give a non-finite end point (0 times infinity is NaN), so it is cut
    // to 1e5.
    float reach = std::isfinite(max_distance) ? max_distance : 1e5f;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * reach);
    AllRayHits cb(filter);
    RayCaster::Cast(*dynamics_, from, to, cb);
    for (const RayHitRecord& h : cb.hits) {
        detail::ColliderRecord* c = ColliderOfHit(h);
        // The broadphase test judged whole objects; this one judges the single collider that was
        // hit.
        if (!Passes(c, filter)) continue;
        RaycastHit hit;
        hit.collider = c->collider;
        hit.rigidbody = c->body ? c->body->rb : nullptr;
        // The ray is exactly `reach` long, so a fraction of 0.2 with a reach of 50 is a distance
        // of 10, whatever the length of `direction`.
        hit.distance = h.fraction * reach;
        hit.point = origin + d * hit.distance;
        hit.normal = glm::normalize(ToVec(h.normal));
        out.push_back(hit);
    }
    // Stable, so hits at the same distance stay in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// Gives the hit that RaycastAll would list first, without collecting the others. On false, `hit`
// is left as the caller had it.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
                           const QueryFilter& filter) {
    float len = glm::length(direction);
    if (!(len > 1e-9f) || !(max_distance > 0)) return false;
    SyncForQuery();
    Vec3 d = direction / len;
    float reach = std::isfinite(max_distance) ? max_distance : 1e5f;
    ClosestRayHit cb(filter);
    RayCaster::Cast(*dynamics_, ToBt(origin), ToBt(origin + d * reach), cb);
    if (!cb.collider) return false;
    hit = RaycastHit{};
    hit.collider = cb.collider->collider;
    hit.rigidbody = cb.collider->body ? cb.collider->body->rb : nullptr;
    hit.distance = cb.best.fraction * reach;
    hit.point = origin + d * hit.distance;
    hit.normal = glm::normalize(ToVec(cb.best.normal));
    return true;
}

// The shape is only borrowed for the call, and the probe is never added to the world, so no step
// sees it.
std::vector<Collider*> PhysicsWorld::Overlap(btCollisionShape& shape, const btTransform& pose,
                                             const QueryFilter& filter) {
    SyncForQuery();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapHits cb(&probe, filter);
    dynamics_->contactTest(&probe, cb);
    // Sorting by id puts repeats side by side, as std::unique needs, and gives a result in
    // registration order: ids 7, 3, 7 become 3, 7.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const detail::ColliderRecord* a, const detail::ColliderRecord* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    for (auto* c : cb.found) out.push_back(c->collider);
    return out;
}

namespace Physics {

// Without a current physics world the query simply finds nothing; the same goes for the other
// queries here.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance, const QueryFilter& filter) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw && pw->Raycast(origin, direction, hit, max_distance, filter);
}

std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float max_distance,
                                   const QueryFilter& filter) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw ? pw->RaycastAll(origin, direction, max_distance, filter) : std::vector<RaycastHit>{};
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, const QueryFilter& filter) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw || !(radius > 0)) return {};
    btSphereShape sphere(radius);
    return pw->Overlap(sphere, ToBt(center, Quat(1, 0, 0, 0)), filter);
}

std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& half_extents, const Quat& rotation,
                                  const QueryFilter& filter) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw) return {};
    // Negative extents are mirrored and flat ones get a minimum thickness: (-2, 0, 1) becomes (2,
    // 0.0001, 1).
    btBoxShape box(ToBt(glm::max(glm::abs(half_extents), Vec3(1e-4f))));
    return pw->Overlap(box, ToBt(center, math::Normalize(rotation)), filter);
}

Vec3 gravity() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    // The fallback equals the gravity a new PhysicsWorld starts with.
    return pw ? pw->gravity() : Vec3(0, -9.81f, 0);
}

void set_gravity(const Vec3& g) {
    // With no current world the value is dropped, not kept for a world made later.
    if (PhysicsWorld* pw = PhysicsWorld::Current()) pw->set_gravity(g);
}

}  // namespace Physics
}  // namespace ym
