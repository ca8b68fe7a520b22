#pragma once
// Rigid bodies, colliders, trigger and collision events, and queries.
//
// A Collider is static unless an enabled Rigidbody sits on its object or on an
// ancestor: then it belongs to the nearest such body, and all solid colliders
// of one body act as one compound shape. Trigger colliders report overlaps
// instead of colliding; a trigger pair needs a rigid body on one side (a
// kinematic one will do), a collision needs a non-kinematic body on one side.
//
// Events are gathered during the physics step and delivered after it, once per
// fixed step, never from inside the solver:
//   OnTriggerEnter / OnTriggerStay / OnTriggerExit(Collider& other)
//     Stay runs in every fixed step for every pair that overlaps, the first one
//     included, so one body with two colliders inside a zone makes two stay
//     calls per step. Exit also runs when a collider inside is disabled,
//     deactivated or destroyed.
//   OnCollisionEnter / OnCollisionExit(const Collision&)
//     Per pair of colliders that start or stop touching.
// Each event goes to every component of the collider's object and, when the
// collider belongs to a body on another object, of the body's object too.
// Components receive events while their object is active, enabled or not.
// At time scale 0 no step runs, so nothing moves and no event arrives: the
// exits of a collider disabled, deactivated or destroyed meanwhile come with
// the first step after it.
//
// Values set on the public fields take effect at the next step. A query
// between steps sees what moved, what was added, enabled, disabled or
// destroyed, and what was written to a collider's shape since the step.
// Moving a body's transform from code (teleport, re-parenting) is honoured at
// the next step: a dynamic body keeps its velocities, a kinematic one gets the
// velocity of its motion, so it carries what stands on it. A dynamic body whose
// parent (or a higher ancestor) moves is carried by that move, once: it is
// simulated relative to the carrier from the carried pose, and its
// interpolated pose stays smooth. A collider without a body moved by code
// carries the vehicles standing on it at the speed of that move.
//
// Units: metres, seconds, kilograms, degrees (angular velocity in degrees per second).
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace ym {

class GameObject;
class Transform;
class Rigidbody;
class Collider;

namespace detail {
struct BodyRecord;
struct ColliderRecord;

// Bit for bit, as the physics world compares what it built with what is asked now:
// any write shows, and no branches for NaNs.
// The compiler's own bit cast: the browser toolchain's library has no std::bit_cast.
inline uint32_t BitDiff(float a, float b) { return __builtin_bit_cast(uint32_t, a) ^ __builtin_bit_cast(uint32_t, b); }
inline bool SameBits(float a, float b) { return BitDiff(a, b) == 0; }
inline bool SameBits(const Vec3& a, const Vec3& b) {
    return (BitDiff(a.x, b.x) | BitDiff(a.y, b.y) | BitDiff(a.z, b.z)) == 0;
}
inline bool SameBits(const Quat& a, const Quat& b) {
    return (BitDiff(a.x, b.x) | BitDiff(a.y, b.y) | BitDiff(a.z, b.z) | BitDiff(a.w, b.w)) == 0;
}

// What a collider asks of the physics world; compared step to step to see changes.
struct ShapeDesc {
    enum class Type : uint8_t { Box, Sphere, Capsule, Mesh } type = Type::Box;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};   // box: full size
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule: end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    uint32_t mesh_version = 0;
    bool trigger = false;
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace detail

// Bits of Rigidbody::constraints.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints bit) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(bit)) != 0;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    YM_COMPONENT(Rigidbody)
    ~Rigidbody() override;

    float mass = 1.0f;           // kg
    float drag = 0.0f;           // each step: velocity *= 1 / (1 + drag * step)
    float angularDrag = 0.05f;   // the same for the angular velocity
    bool useGravity = true;
    bool isKinematic = false;    // moved by its transform only
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 centerOfMass{0, 0, 0};  // in the object's local space

    Vec3 velocity() const;
    void set_velocity(const Vec3& v);           // ignored on kinematic bodies
    Vec3 angular_velocity() const;              // degrees per second, world axes
    void set_angular_velocity(const Vec3& w);

    // Forces last until the end of the next step; impulses apply at once.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& world_point, ForceMode mode = ForceMode::Force);

    // Kinematic moves: the body gets the velocity that takes it there in one step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    Vec3 position() const;
    Quat rotation() const;
    // The pose between the last two steps at the current frame's point between
    // them: for cameras and rendering, smooth at any time scale.
    Vec3 interpolated_position() const;
    Quat interpolated_rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    detail::BodyRecord* record_ = nullptr;
    // Held while the body has no simulated counterpart yet.
    Vec3 velocity_{0, 0, 0};
    Vec3 angular_velocity_{0, 0, 0};
};

namespace detail {
void ShapeWritten(Collider& collider);  // tells the collider's physics world
}

// A value of a collider's shape, read as the value itself. Each assignment
// tells the physics world, which before its next step (or query) compares the
// collider with the shape it built and rebuilds it if they differ: colliders
// nobody wrote to are not looked at again. A value is written whole
// (`box->size = Vec3(2, 1, 4)`); there is no writing through its members.
// Where a template wants the plain value (vector arithmetic), use get().
template <class V>
class ShapeField {
public:
    using registry_value = V;  // scene files set it as a plain value (platform/registry.h)
    ShapeField(Collider& owner, const V& value) : value_(value), owner_(&owner) {}
    ShapeField(const ShapeField&) = delete;
    ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
    ShapeField& operator=(const V& value) {
        value_ = value;
        detail::ShapeWritten(*owner_);
        return *this;
    }
    operator const V&() const { return value_; }
    const V& get() const { return value_; }

private:
    V value_;  // first: the component registry reads and writes it in place
    Collider* owner_;
};

class Collider : public Component {
public:
    ~Collider() override;

    ShapeField<bool> isTrigger{*this, false};
    ShapeField<Vec3> center{*this, Vec3(0, 0, 0)};  // in the object's local space

    // The body it belongs to, or nullptr for a static collider.
    Rigidbody* attached_rigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    virtual detail::ShapeDesc shape_desc() const = 0;
    // Whether shape_desc() would still give `built`: asked after a write to the shape.
    virtual bool SameShape(const detail::ShapeDesc& built) const = 0;

private:
    friend class PhysicsWorld;
    friend void detail::ShapeWritten(Collider& collider);
    detail::ColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
public:
    YM_COMPONENT(BoxCollider)
    ShapeField<Vec3> size{*this, Vec3(1, 1, 1)};
    detail::ShapeDesc shape_desc() const override;
    bool SameShape(const detail::ShapeDesc& built) const override;
};

class SphereCollider : public Collider {
public:
    YM_COMPONENT(SphereCollider)
    ShapeField<float> radius{*this, 0.5f};
    detail::ShapeDesc shape_desc() const override;
    bool SameShape(const detail::ShapeDesc& built) const override;
};

class CapsuleCollider : public Collider {
public:
    YM_COMPONENT(CapsuleCollider)
    ShapeField<float> radius{*this, 0.5f};
    ShapeField<float> height{*this, 2.0f};  // end to end, at least 2 * radius
    ShapeField<int> direction{*this, 1};    // 0 x, 1 y, 2 z
    detail::ShapeDesc shape_desc() const override;
    bool SameShape(const detail::ShapeDesc& built) const override;
};

// A triangle mesh for static scenery (roads, terrain). It cannot be a trigger
// and cannot belong to a rigid body; such a collider is refused with a logged error.
class MeshCollider : public Collider {
public:
    YM_COMPONENT(MeshCollider)
    // Three indices per triangle, in the object's local space.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    detail::ShapeDesc shape_desc() const override;
    bool SameShape(const detail::ShapeDesc& built) const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
    uint32_t version_ = 0;
};

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};    // points from the other collider towards this one
    float separation = 0.0f;  // negative while penetrating
};

// What OnCollisionEnter/Exit receive, seen from the receiving collider.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // its body, or nullptr
    GameObject* gameObject = nullptr;   // its body's object, else its own object
    Collider* thisCollider = nullptr;
    // Velocity of this collider relative to the other, at the contact, before the step.
    Vec3 relativeVelocity{0, 0, 0};
    std::vector<ContactPoint> contacts;  // deepest first; empty on exit
    Transform* transform() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0.0f;
    Transform* transform() const;
};

struct QueryFilter {
    std::string tag;                  // only colliders on objects with this tag; empty for any
    bool hitTriggers = false;
    const Rigidbody* ignore = nullptr;  // skip this body's colliders
    bool onlyStatic = false;            // only colliders that belong to no body
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Nearest hit along the ray (direction need not be normalised).
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance = kInfinity,
             const QueryFilter& filter = {});
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float max_distance = kInfinity,
                                   const QueryFilter& filter = {});  // nearest first
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, const QueryFilter& filter = {});
std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& half_extents, const Quat& rotation = Quat(1, 0, 0, 0),
                                  const QueryFilter& filter = {});

Vec3 gravity();
void set_gravity(const Vec3& g);

}  // namespace Physics
}  // namespace ym
