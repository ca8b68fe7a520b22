/*
 * Casts rays through a Bullet world, with a slab test for boxes and Bullet's rayTestSingle for
 * other shapes. Cast lets the broad phase name the candidates; those that pass the callback's
 * filter go through CastObject to CastShape, which calls itself for compound children with the
 * child's pose and index. The steps share the callback's m_closestHitFraction: it drops boxes that
 * are no nearer than the hit so far, and at zero the remaining candidates are skipped.
 */
#include "engine/physics/ray_caster.h"

#include <algorithm>
#include <cmath>

namespace ym {

namespace {

// Entry fraction along from->to and the entry face normal (local), for a ray
// that starts outside the box; false when it misses or starts inside.
bool RayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction, btVector3& normal) {
    const btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces, where dividing by d[i] would blow up. It
        // either lies outside them and misses, or this axis sets no limit.
        if (std::fabs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - from[i]) / d[i];
        btScalar t2 = (half[i] - from[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The latest entry over the slabs is the real one, and its axis names the face. With half
        // extents of 1, a ray along x from -3 to 1 gives t1 = 0.5 and t2 = 1: a hit at 0.5 with
        // normal -x.
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        leave = std::min(leave, t2);
    }
    // Starting inside (enter < 0) is no hit, as with Bullet's convex casts.
    if (axis < 0 || enter > leave || enter < 0.0f || enter > 1.0f) return false;
    normal = btVector3(0, 0, 0);
    normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    fraction = enter;
    return true;
}

// Hands on results of one compound child with the child's index.
class ChildResults final : public btCollisionWorld::RayResultCallback {
public:
    ChildResults(btCollisionWorld::RayResultCallback& outer, int child) : outer_(outer), child_(child) {
        // rayTestSingle reads these fields from the callback it is handed, so without the copies
        // it would ignore the outer callback's cutoff and flags.
        m_closestHitFraction = outer.m_closestHitFraction;
        m_collisionFilterGroup = outer.m_collisionFilterGroup;
        m_collisionFilterMask = outer.m_collisionFilterMask;
        m_flags = outer.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return outer_.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // info and forwarded live on this stack frame; a callback that wants them later must copy
        // the contents, not the pointers.
        btCollisionWorld::LocalShapeInfo info{-1, child_};
        btCollisionWorld::LocalRayResult forwarded(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
        // The outer callback decides the new cutoff. Mirroring it here makes the rest of this
        // child's test prune by the same limit.
        m_closestHitFraction = outer_.addSingleResult(forwarded, normal_in_world);
        return m_closestHitFraction;
    }

private:
    btCollisionWorld::RayResultCallback& outer_;
    int child_;
};

void CastShape(const btVector3& from, const btVector3& to, const btCollisionObject& object,
               const btCollisionShape& shape, const btTransform& pose, int child,
               btCollisionWorld::RayResultCallback& callback) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto& box = static_cast<const btBoxShape&>(shape);
        btTransform inv = pose.inverse();
        btScalar fraction;
        btVector3 normal;
        if (!RayBox(inv * from, inv * to, box.getHalfExtentsWithMargin(), fraction, normal)) return;
        // An equal fraction is dropped too, so of two boxes hit at the same distance the first one
        // tested is reported.
        if (fraction >= callback.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        // The normal is turned into world space here, which is why addSingleResult is told true. A
        // shape outside a compound has child -1 and passes no shape info.
        btCollisionWorld::LocalRayResult r(&object, child >= 0 ? &info : nullptr, pose.getBasis() * normal, fraction);
        callback.addSingleResult(r, true);
        return;
    }
    // In nested compounds the index reported is that of the innermost level.
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            CastShape(from, to, object, *compound.getChildShape(i), pose * compound.getChildTransform(i), i, callback);
        return;
    }
    btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
    auto* o = const_cast<btCollisionObject*>(&object);
    if (child < 0) {
        btCollisionWorld::rayTestSingle(f, t, o, &shape, pose, callback);
    } else {
        ChildResults forward(callback, child);
        btCollisionWorld::rayTestSingle(f, t, o, &shape, pose, forward);
    }
}

class BroadphaseRay final : public btBroadphaseRayCallback {
public:
    BroadphaseRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : from_(from), to_(to), cb_(cb) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The sign is taken from the inverse, so a zero component, given a large positive
            // value, counts as not negative.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // dir has unit length, so this is the length of the ray: 5 for a ray of 5 units.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == 0.0f) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb_.needsCollision(object->getBroadphaseHandle())) RayCaster::CastObject(from_, to_, *object, cb_);
        return true;
    }

private:
    btVector3 from_, to_;
    btCollisionWorld::RayResultCallback& cb_;
};

}  // namespace

void RayCaster::CastObject(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                           btCollisionWorld::RayResultCallback& callback) {
    CastShape(from, to, object, *object.getCollisionShape(), object.getWorldTransform(), -1, callback);
}

void RayCaster::Cast(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& callback) {
    // Rays shorter than about 1e-6 have no usable direction to normalize; the callback then gets
    // no result.
    if ((to - from).length2() < 1e-12f) return;
    BroadphaseRay ray(from, to, callback);
    world.getBroadphase()->rayTest(from, to, ray);
}

}  // namespace ym
