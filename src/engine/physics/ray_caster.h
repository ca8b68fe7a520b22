#pragma once
// Rays through a Bullet world, exact on boxes. Bullet's own ray test goes
// through a convex cast whose error grows with the shape, so a wheel ray over
// a long ground slab can miss by tens of centimetres or miss altogether.
// Boxes, on their own or as compound children, get a slab test here; other
// shapes go to Bullet. Results reach the callback as from Bullet's rayTest,
// with the compound child index in the shape info's triangle index.
#include <btBulletCollisionCommon.h>

namespace ym {

class RayCaster {
public:
    static void Cast(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& callback);
    // One object, already past the broad phase and the callback's filter.
    static void CastObject(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                           btCollisionWorld::RayResultCallback& callback);
};

}  // namespace ym
