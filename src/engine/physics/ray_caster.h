#pragma once
// Rays through a Bullet world, exact on boxes. Bullet's own ray test goes
// through a convex cast whose error grows with the shape, so a wheel ray over
// a long ground slab can miss by tens of centimetres or miss altogether.
// Measured with 1.2 m wheel rays over 525 points of a 1 m thick slab (Bullet 3.24):
// the default sub-simplex cast is 5 cm off at 620 m and misses 127 of 525 at
// 4 km; its exact option, kF_UseGjkConvexCastRaytest in the callback's flags,
// is exact where it hits but misses 1 of 525 at 620 m and 181 of 525 at 4 km.
// So boxes, on their own or as compound children, get a slab test here; other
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
