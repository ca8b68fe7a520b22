#pragma once
// The physics system of one World: Bullet behind the Rigidbody and Collider
// components of platform/physics.h.
//
// A system of its world like any other (platform/world_state.h): whoever runs
// the world makes it with Of and the world destroys it, after its objects:
//
//   World world;
//   PhysicsWorld& physics = PhysicsWorld::Of(world);   // joins the world's systems
//
// It picks up the components that are already enabled; components in a world
// that never made one stay inert (logged once): a component never makes it.
//
// Each fixed step, after every FixedUpdate: bring Bullet up to date with the
// components and transforms (new, changed, moved and removed ones: shapes as
// their writes report them, transforms by their change counts), apply
// drag, step Bullet once by the step length (the actions, vehicles, act first
// in it), write dynamic bodies back to their
// transforms, then gather and deliver the trigger and collision events.
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/world.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_records.h"
#include "platform/physics.h"

namespace ym {

class PhysicsWorld final : public WorldSystem {
public:
    // Collision filter groups. Pairs that can never make an event or a contact
    // (static with static or kinematic, kinematic with kinematic) never reach
    // the narrow phase.
    enum Group : int {
        kGroupDynamic = 1 << 0,
        kGroupStatic = 1 << 1,
        kGroupKinematic = 1 << 2,
        kGroupBodyTrigger = 1 << 3,
        kGroupStaticTrigger = 1 << 4,
        kGroupQuery = 1 << 5,
    };
    static constexpr int kMaskAll = (1 << 6) - 1;
    static int MaskOf(int group);
    // The pair filter this world installs: the groups and masks, and a body's own
    // colliders (objects whose detail::ProxyTag names the same body) never meet.
    class PairFilter final : public btOverlapFilterCallback {
    public:
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    // The Bullet settings this world runs with; a bare Bullet world made for
    // comparison (the benchmark) takes the same.
    static void Configure(btDbvtBroadphase& broadphase, btDiscreteDynamicsWorld& dynamics);

    // Made by the world (Of); not to be made on its own.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of `world`, made on first use.
    static PhysicsWorld& Of(World& world);
    // The physics of `world` if it was made, else nullptr.
    static PhysicsWorld* Find(const World& world);
    static PhysicsWorld* Current();  // of World::Current()

    World& world() const { return world_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }

    // Brings Bullet up to date with components and transforms; runs before every step.
    void Sync();
    // Before a query: a pass only when something moved, came, went or had its shape written since the last one.
    void SyncForQuery();
    // Only new, removed and re-attached components; cheap when nothing changed.
    void SyncStructure() { SyncStructure(true); }

    // The Bullet body of an enabled Rigidbody, built on demand; nullptr when not simulated.
    btRigidBody* BulletBody(Rigidbody& rb);
    // A point of the body's object (local space) in the Bullet body's frame.
    btVector3 BodyFramePoint(const Rigidbody& rb, const Vec3& local) const;
    // An action (a vehicle) stepped with the world, at the start of each step,
    // before the solver; it is removed with the body's simulation.
    // An action that is a detail::GroundWatcher hears of every body or static
    // collider removed from the simulation before it is freed.
    btActionInterface* SetAction(Rigidbody& rb, std::unique_ptr<btActionInterface> action);
    btActionInterface* ActionOf(const Rigidbody& rb) const;

    // How far the frame is between the last two steps, 0..1.
    float interpolation_alpha() const;
    Vec3 gravity() const;
    void set_gravity(const Vec3& g);

    long steps() const { return steps_; }
    size_t events_delivered() const { return contacts_.delivered(); }
    size_t body_count() const { return bodies_.size(); }
    size_t collider_count() const { return colliders_.size(); }

    // Queries (behind Physics::).
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
                 const QueryFilter& filter);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float max_distance,
                                       const QueryFilter& filter);
    std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, const QueryFilter& filter);

    // WorldSystem
    void OnFrameBegin(World& world) override;
    void OnFixedStep(World& world, float step) override;

    // From the components.
    void OnBodyEnabled(Rigidbody& rb);
    void OnBodyDisabled(Rigidbody& rb);
    void OnBodyGone(Rigidbody& rb);  // destructor: no events
    void OnColliderEnabled(Collider& c);
    void OnColliderDisabled(Collider& c);
    void OnColliderDestroyed(Collider& c);  // about to be freed: its exits now, or at the next step when time stands still
    void OnColliderGone(Collider& c);       // destructor: no events
    void OnShapeWritten(Collider& c);       // a ShapeField of a built collider was assigned
    detail::Pose InterpolatedPose(const Rigidbody& rb) const;

private:
    using BodyRecord = detail::BodyRecord;
    using ColliderRecord = detail::ColliderRecord;

    void AdoptExisting();
    void SyncStructure(bool reap);
    void ReapDead();
    void ResolveAttachments();
    BodyRecord* OwnerOf(const Collider& c) const;
    void BuildCollider(ColliderRecord& c);
    void UnbuildCollider(ColliderRecord& c);
    void CreateBody(BodyRecord& b);
    void RemoveBody(BodyRecord& b);
    void RemoveCollider(ColliderRecord& c);
    void FreeRecord(ColliderRecord& c);
    void CompareWrittenShapes();
    void SyncBody(BodyRecord& b);
    void SyncStatic(ColliderRecord& c);
    void RebuildCompound(BodyRecord& b);
    void ApplyProps(BodyRecord& b);
    void AddBodyToWorld(BodyRecord& b);
    void RemoveBodyFromWorld(BodyRecord& b);
    btTransform BodyFrame(const BodyRecord& b) const;
    btTransform ColliderFrame(const ColliderRecord& c) const;
    void PlaceTriggers(BodyRecord& b);
    void WriteBack(float step);
    float StepLength() const;
    void NoteSynced();
    static void RunActions(btDynamicsWorld* dynamics, btScalar step);
    // Tells the actions that keep other objects (vehicles' wheel grounds) that one is about to be freed.
    void Forget(const btCollisionObject& object);
    void ReleaseHeldFrees();

    static constexpr int kPoolSize = 64;  // Bullet's pools of contact manifolds and collision algorithms

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;        // in the order they were enabled
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;  // the same
    // Colliders without a body. Gone over only when one of the transforms they
    // hang on was written, something went away, or one moved in the last step;
    // kept contiguous, with a root object's transform change count, so that
    // such a pass reads little more than the transforms.
    struct StaticRef {
        ColliderRecord* record;
        const Collider* collider;
        const Transform* transform;
        uint32_t changes = 0;
        bool root = false;    // no parent when last seen: the change count says it all
        bool moving = false;  // the record's motion is not zero
    };
    std::vector<StaticRef> statics_;
    bool statics_moving_ = false;  // a static's motion was set in the last pass: the next one zeroes it
    // Built colliders whose shape was written since the last pass, each once.
    std::vector<ColliderRecord*> shape_writes_;
    // What the statics poll and the last pass saw of the process's releases and watched writes.
    uint64_t statics_releases_ = ~uint64_t{0};
    bool check_alive_ = true;     // in this pass: something went away since the last
    bool holding_frees_ = false;  // destroyed colliders' exits wait over a pause: the world keeps their memory
    uint64_t statics_moves_ = ~uint64_t{0};
    uint64_t synced_releases_ = ~uint64_t{0};
    uint64_t synced_scenery_ = ~uint64_t{0};
    uint64_t synced_bodies_ = ~uint64_t{0};
    uint32_t next_collider_id_ = 1;
    bool structure_dirty_ = false;   // something to build or remove
    bool attachment_dirty_ = false;  // a body came or went: colliders may change owner
    bool reap_ = false;              // a destroyed component was seen in the last sync pass
    ContactTracker contacts_;
    double accumulator_ = 0.0;       // mirrors the world's fixed-step accumulator
    long steps_ = 0;
};

}  // namespace ym
