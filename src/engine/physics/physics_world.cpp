#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_math.h"
#include "platform/debug.h"

namespace ym {

namespace {

std::string Describe(const Component& c) { return std::string(c.type_name()) + " on '" + c.gameObject().name() + "'"; }

// Marks the object's transform and its ancestors': their writes are counted for this kind.
void WatchChain(const GameObject& object, Transform::WatchKind kind) {
    for (Transform* t = &const_cast<GameObject&>(object).transform(); t; t = t->parent()) t->Watch(kind);
}

uint64_t Releases() { return detail::HandleTable::Get().releases(); }

}  // namespace

// Both proxies must accept each other's group. Pairs owned by one body are then dropped, so a
// trigger on a body does not report that body's own solids.
bool PhysicsWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* t0 = static_cast<const detail::ProxyTag*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* t1 = static_cast<const detail::ProxyTag*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    // Static colliders carry a null body in their tag. Without the null test, two of them would
    // count as parts of one body.
    return !(t0 && t1 && t0->body && t0->body == t1->body);
}

// A pair needs both masks to agree, so leaving a group out on one side is enough to stop it.
// Static against static, static against static trigger, and kinematic against static or kinematic
// produce no pairs.
int PhysicsWorld::MaskOf(int group) {
    switch (group) {
        case kGroupDynamic: return kMaskAll;
        case kGroupStatic: return kGroupDynamic | kGroupBodyTrigger | kGroupQuery;
        case kGroupKinematic: return kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger | kGroupQuery;
        case kGroupBodyTrigger: return kMaskAll;
        case kGroupStaticTrigger: return kGroupDynamic | kGroupKinematic | kGroupBodyTrigger | kGroupQuery;
        // Group 0 is what ApplyProps gives a body without solid colliders: it is simulated but
        // touches nothing.
        default: return 0;
    }
}

void PhysicsWorld::Configure(btDbvtBroadphase& broadphase, btDiscreteDynamicsWorld& dynamics) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Resting scenery keeps its bounds; whatever moves is active or updated by hand.
    dynamics.setForceUpdateAllAabbs(false);
    // Stretch a moving proxy's tree box half its size ahead: traffic no longer
    // re-enters the tree (and re-tests it) in every step. About twice as fast
    // for a level with moving traffic; the boxes stay supersets, no contact is missed.
    broadphase.m_prediction = 0.5f;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // Bullet's pools of manifolds and algorithms are written through when made
    // (4096 of each: about 4 ms, and 4 MB, for every world). Small pools serve
    // the usual contacts; past them Bullet allocates each one on its own, with
    // the same results, so a first level does not touch memory it never uses.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                         config_.get());
    Configure(*broadphase_, *dynamics_);
    filter_ = std::make_unique<PairFilter>();
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setInternalTickCallback(&PhysicsWorld::RunActions, this, true);

    world_.AddSystem(this);
    AdoptExisting();
}

PhysicsWorld::~PhysicsWorld() {
    ReleaseHeldFrees();  // exits still waiting go undelivered: the run of this world is over
    world_.RemoveSystem(this);
    // Any component still simulated (the world frees its objects first, so
    // normally none): cut it loose without events.
    for (auto& b : bodies_) {
        if (b->in_world) dynamics_->removeRigidBody(b->body.get());
        b->rb->record_ = nullptr;
    }
    for (auto& c : colliders_) {
        if (c->object) dynamics_->removeCollisionObject(c->object.get());
        c->collider->record_ = nullptr;
    }
    contacts_.Clear();
    colliders_.clear();
    bodies_.clear();
}

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.GetSystem<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find(const World& world) { return world.FindSystem<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::Current();
    return w ? Find(*w) : nullptr;
}

// Picks up components that were already active before this physics was installed, since their
// enabling has passed. They go through the same entry points as later ones.
void PhysicsWorld::AdoptExisting() {
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    world_.ForEachObject(false, [&](GameObject& o) {
        for (auto& c : o.components()) {
            if (!c->alive() || !c->awoken() || !c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) bodies.push_back(rb);
            if (auto* col = dynamic_cast<Collider*>(c.get())) colliders.push_back(col);
        }
        return true;
    });
    for (Rigidbody* rb : bodies) OnBodyEnabled(*rb);
    for (Collider* c : colliders) OnColliderEnabled(*c);
}

// ---------------------------------------------------------------- components

void PhysicsWorld::OnBodyEnabled(Rigidbody& rb) {
    // At most one record per component: a repeated enable changes nothing.
    if (rb.record_) return;
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    // The tag's address becomes the Bullet user pointer. It stays valid when bodies_ grows because
    // the vector holds pointers, not the records themselves.
    record->tag = {detail::ProxyKind::Body, record.get(), nullptr};
    rb.record_ = record.get();
    bodies_.push_back(std::move(record));
    // Existing colliders on this object or below it may now have a nearer owner, so attachments
    // are resolved again as well.
    structure_dirty_ = attachment_dirty_ = true;
}

void PhysicsWorld::OnBodyDisabled(Rigidbody& rb) {
    if (rb.record_) RemoveBody(*rb.record_);
}

void PhysicsWorld::OnBodyGone(Rigidbody& rb) {
    if (rb.record_) RemoveBody(*rb.record_);
}

void PhysicsWorld::OnColliderEnabled(Collider& c) {
    if (c.record_) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &c;
    record->owner = &c.gameObject();
    record->id = next_collider_id_++;
    c.record_ = record.get();
    colliders_.push_back(std::move(record));
    structure_dirty_ = true;
}

void PhysicsWorld::OnColliderDisabled(Collider& c) {
    if (c.record_) RemoveCollider(*c.record_);
}

void PhysicsWorld::OnColliderDestroyed(Collider& c) {
    if (c.record_) RemoveCollider(*c.record_);
    if (world_.time_scale() > 0.0f) {
        contacts_.Flush(c);
        return;
    }
    // No event arrives while time stands still: its exits wait for the next
    // step, as a disabled collider's do, and the world keeps its memory until then.
    if (!holding_frees_ && contacts_.Mentions(c)) {
        holding_frees_ = true;
        world_.HoldFrees();
    }
}

void PhysicsWorld::ReleaseHeldFrees() {
    if (!holding_frees_) return;
    holding_frees_ = false;
    world_.ReleaseFrees();
}

void PhysicsWorld::OnColliderGone(Collider& c) {
    if (ColliderRecord* r = c.record_) {
        UnbuildCollider(*r);
        FreeRecord(*r);
    }
    contacts_.Forget(c);
}

void PhysicsWorld::OnShapeWritten(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r || r->shape_written) return;
    r->shape_written = true;
    shape_writes_.push_back(r);
}

// Whether each collider written to still asks for the shape it was built with:
// a write of the same value leaves the built shape, and its contacts, alone.
void PhysicsWorld::CompareWrittenShapes() {
    for (ColliderRecord* r : shape_writes_) {
        r->shape_written = false;
        if (!r->needs_build && !r->collider->SameShape(r->desc)) r->needs_build = structure_dirty_ = true;
    }
    shape_writes_.clear();
}

void PhysicsWorld::RemoveBody(BodyRecord& b) {
    // Its colliders look for another owner (or become static) at the next sync.
    for (auto* list : {&b.solids, &b.triggers})
        for (ColliderRecord* c : std::vector<ColliderRecord*>(*list)) {
            UnbuildCollider(*c);
            c->body = nullptr;
            c->needs_build = true;
        }
    b.action.reset();
    b.watcher = nullptr;
    if (b.in_world) RemoveBodyFromWorld(b);
    if (b.body) Forget(*b.body);
    if (b.body) {
        b.rb->velocity_ = ToVec(b.body->getLinearVelocity());
        b.rb->angular_velocity_ = ToVec(b.body->getAngularVelocity()) * math::kRad2Deg;
    }
    b.rb->record_ = nullptr;
    BodyRecord* raw = &b;
    std::erase_if(bodies_, [raw](const auto& p) { return p.get() == raw; });
    structure_dirty_ = attachment_dirty_ = true;
}

void PhysicsWorld::RemoveCollider(ColliderRecord& c) {
    contacts_.Remove(c);
    UnbuildCollider(c);
    FreeRecord(c);
}

void PhysicsWorld::FreeRecord(ColliderRecord& c) {
    ColliderRecord* raw = &c;
    if (c.shape_written) std::erase(shape_writes_, raw);
    c.collider->record_ = nullptr;
    std::erase_if(colliders_, [raw](const auto& p) { return p.get() == raw; });
}

// Searches from the collider's own object up to the root, and the nearest live, enabled body with
// a record wins. With A above B above the collider, disabling B's body hands the collider to A;
// null means static.
detail::BodyRecord* PhysicsWorld::OwnerOf(const Collider& c) const {
    for (const Transform* t = &c.gameObject().transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->alive() && rb->enabled() && rb->record_) return rb->record_;
    return nullptr;
}

// Removal shifts the next record into slot i, so the index advances only when nothing was removed.
// It must not run while a caller is walking these lists.
void PhysicsWorld::ReapDead() {
    // Destroyed components read as gone at once; their OnDisable only comes at the end of the frame.
    for (size_t i = 0; i < bodies_.size();)
        if (!bodies_[i]->rb->alive())
            RemoveBody(*bodies_[i]);
        else
            ++i;
    for (size_t i = 0; i < colliders_.size();)
        if (!colliders_[i]->collider->alive())
            RemoveCollider(*colliders_[i]);
        else
            ++i;
}

// Only colliders whose owner changed are rebuilt. Unbuilding comes before the new owner is stored,
// since it must detach the collider from the old one.
void PhysicsWorld::ResolveAttachments() {
    for (auto& c : colliders_) {
        BodyRecord* owner = OwnerOf(*c->collider);
        if (owner == c->body) continue;
        UnbuildCollider(*c);
        c->body = owner;
        c->needs_build = true;
    }
}

// ---------------------------------------------------------------- building

btTransform PhysicsWorld::BodyFrame(const BodyRecord& b) const {
    // Bullet puts a body's origin at its centre of mass, so the scaled offset is rotated and
    // added. An unrotated object at (0, 1, 0) with offset (0, -0.5, 0) gets its frame at (0, 0.5,
    // 0). WriteBack does the reverse.
    const Transform& t = b.rb->gameObject().transform();
    Quat q = t.rotation();
    return ToBt(t.position() + q * b.com_offset, q);
}

btTransform PhysicsWorld::ColliderFrame(const ColliderRecord& c) const {
    const Transform& t = c.collider->gameObject().transform();
    // The centre goes through the full transform, scale included, but the frame itself is rigid:
    // scale is built into the shape instead.
    return ToBt(t.TransformPoint(c.desc.center), t.rotation());
}

// Brings a collider back to the unbuilt state from whatever state it is in. Calling it twice does
// no harm, and BuildCollider relies on it having run.
void PhysicsWorld::UnbuildCollider(ColliderRecord& c) {
    if (c.in_statics) {
        std::erase_if(statics_, [&c](const StaticRef& s) { return s.record == &c; });
        c.in_statics = false;
    }
    if (c.object) {
        dynamics_->removeCollisionObject(c.object.get());
        // Watchers must drop their pointers while the object still exists, hence between removal
        // and reset.
        Forget(*c.object);
        c.object.reset();
    }
    c.motion_linear = c.motion_angular = btVector3(0, 0, 0);
    c.moving = false;
    if (BodyRecord* b = c.body) {
        ColliderRecord* raw = &c;
        if (std::erase(b->solids, raw) > 0) {
            b->compound_dirty = true;
            structure_dirty_ = true;
            // Slots are emptied, not erased, so the remaining entries still match the child
            // indices of the compound in use.
            for (auto& slot : b->by_child)
                if (slot == raw) slot = nullptr;
            // The body's compound still points to this shape. Freeing it now would leave a
            // dangling child until RebuildCompound replaces the compound.
            if (c.shape) b->retired.push_back(std::move(c.shape));
        }
        std::erase(b->triggers, raw);
    }
    c.shape.reset();
    c.child_index = -1;
    c.watch.Invalidate();
}

// Expects the collider unbuilt, with its owner resolved.
void PhysicsWorld::BuildCollider(ColliderRecord& c) {
    c.needs_build = false;
    c.refused = false;
    Collider& col = *c.collider;
    GameObject& go = col.gameObject();
    c.desc = col.shape_desc();
    c.scale = go.transform().lossy_scale();
    c.watch.Snapshot(go, c.body ? &c.body->rb->gameObject() : nullptr);

    WatchChain(go, c.body ? Transform::kWatchBodies : Transform::kWatchScenery);
    if (!c.body) {
        statics_.push_back({&c, &col, &go.transform(), go.transform().change_count(), !go.transform().parent()});
        c.in_statics = true;
    }
    std::string error;
    if (c.desc.type == detail::ShapeDesc::Type::Mesh && (c.desc.trigger || c.body))
        error = c.desc.trigger ? "cannot be a trigger" : "cannot belong to a rigid body";
    std::unique_ptr<ShapeHolder> shape;
    if (error.empty()) shape = ShapeFactory::Build(c.desc, c.scale, col, error);
    if (!shape) {
        Debug::Log(Describe(col) + " " + error + "; it takes no part in physics");
        c.refused = true;
        return;
    }
    c.shape = std::move(shape);

    if (BodyRecord* b = c.body) {
        if (!c.desc.trigger) {
            c.tag = {detail::ProxyKind::Body, b, nullptr};
            // Compound children in registration order, however they were built.
            auto at = std::lower_bound(b->solids.begin(), b->solids.end(), &c,
                                       [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
            b->solids.insert(at, &c);
            b->compound_dirty = true;
            return;
        }
        c.tag = {detail::ProxyKind::Trigger, b, &c};
        b->triggers.push_back(&c);
        c.local = BodyFrame(*b).inverse() * ColliderFrame(c);
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape->shape.get());
        c.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c.object->setWorldTransform(b->body ? b->body->getWorldTransform() * c.local : ColliderFrame(c));
        c.object->setUserPointer(&c.tag);
        dynamics_->addCollisionObject(c.object.get(), kGroupBodyTrigger, MaskOf(kGroupBodyTrigger));
        c.object->forceActivationState(DISABLE_DEACTIVATION);
        return;
    }

    const int group = c.desc.trigger ? kGroupStaticTrigger : kGroupStatic;
    c.tag = {c.desc.trigger ? detail::ProxyKind::Trigger : detail::ProxyKind::StaticSolid, nullptr, &c};
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape->shape.get());
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.desc.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    c.object->setFriction(0.6f);
    c.object->setWorldTransform(ColliderFrame(c));
    c.object->setUserPointer(&c.tag);
    dynamics_->addCollisionObject(c.object.get(), group, MaskOf(group));
    // Scenery sleeps: its bounds are only updated when code moves it.
    c.object->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::CreateBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    const Transform& t = rb.gameObject().transform();
    b.scale = t.lossy_scale();
    b.center_of_mass = rb.centerOfMass;
    b.com_offset = rb.centerOfMass * b.scale;
    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.placeholder.get());
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    btTransform frame = BodyFrame(b);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angular_velocity_ * math::kDeg2Rad));
    b.watch.Snapshot(rb.gameObject(), nullptr);
    WatchChain(rb.gameObject(), Transform::kWatchBodies);
    b.now = {t.position(), t.rotation()};
    b.previous = b.current = b.now;
    b.compound_dirty = true;
}

// Copies the component's properties into Bullet and remembers them for SyncBody to compare. The
// collision shape must be set beforehand, as the inertia is computed from it.
void PhysicsWorld::ApplyProps(BodyRecord& b) {
    const Rigidbody& rb = *b.rb;
    // The raw value is kept, not the clamped one below. Otherwise a mass of 0 would differ from
    // the record at every poll and be applied again each step.
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.constraints = rb.constraints;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Bullet treats zero mass as immovable, so a dynamic body with mass 0 or less gets 0.0001.
        float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
    }
    body.setCollisionFlags(flags);  // after setMassProps, which marks massless bodies static
    // Keeps Bullet from overwriting the body's own gravity when it is added to the world, which
    // would undo useGravity = false. In return, set_gravity has to update the bodies itself.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(b.gravity && !b.kinematic ? dynamics_->getGravity() : btVector3(0, 0, 0));
    body.setDamping(0.0f, 0.0f);  // drag is applied the engine's way, per step
    using RC = RigidbodyConstraints;
    // A factor of 0 blocks an axis and 1 leaves it free: FreezePositionY alone gives the linear
    // factor (1, 0, 1).
    auto free = [&](RC bit) { return HasConstraint(b.constraints, bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RC::FreezePositionX), free(RC::FreezePositionY), free(RC::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RC::FreezeRotationX), free(RC::FreezeRotationY), free(RC::FreezeRotationZ)));
    body.updateInertiaTensor();
    // Depends on by_child, so the compound's children must be listed first. The group takes effect
    // only when the body is next added to the world.
    b.group = b.by_child.empty() ? 0 : b.kinematic ? kGroupKinematic : kGroupDynamic;
}

void PhysicsWorld::AddBodyToWorld(BodyRecord& b) {
    dynamics_->addRigidBody(b.body.get(), b.group, MaskOf(b.group));
    // The world puts bodies it thinks static to sleep; ours stay awake so that
    // stays and kinematic velocities are seen in every step.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.in_world = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRecord& b) {
    dynamics_->removeRigidBody(b.body.get());
    b.in_world = false;
}

// Builds a new compound from the current solids and puts the body back into the world with it. The
// body leaves the world first, since its shape, and perhaps its group, changes.
void PhysicsWorld::RebuildCompound(BodyRecord& b) {
    if (b.in_world) RemoveBodyFromWorld(b);
    auto compound = std::make_unique<btCompoundShape>();
    b.by_child.clear();
    btTransform to_body = BodyFrame(b).inverse();
    for (ColliderRecord* c : b.solids) {
        if (!c->shape) continue;
        c->local = to_body * ColliderFrame(*c);
        // Child index and by_child position are kept equal, so a compound child index leads back
        // to its collider.
        c->child_index = static_cast<int>(b.by_child.size());
        compound->addChildShape(c->local, c->shape->shape.get());
        b.by_child.push_back(c);
    }
    b.body->setCollisionShape(b.by_child.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                                 : compound.get());
    // The body already points to its new shape, so the old compound can go, and only after it the
    // retired shapes it referred to.
    b.compound = std::move(compound);
    b.retired.clear();
    b.compound_dirty = false;
    ApplyProps(b);
    AddBodyToWorld(b);
}


// Does the work that the dirty flags have postponed. Bodies are created first, because colliders
// are placed in their frames; compounds come last, because they collect the solids built just
// before.
void PhysicsWorld::SyncStructure(bool reap) {
    if (reap || reap_) ReapDead();
    reap_ = false;
    if (attachment_dirty_) {
        attachment_dirty_ = false;
        ResolveAttachments();
        structure_dirty_ = true;
    }
    if (!structure_dirty_) return;
    structure_dirty_ = false;
    for (auto& b : bodies_)
        if (!b->body) CreateBody(*b);
    for (auto& c : colliders_)
        if (c->needs_build) {
            UnbuildCollider(*c);
            // Looked up again because a newly enabled collider has no owner yet, and one whose
            // body was removed may have found another.
            c->body = OwnerOf(*c->collider);
            BuildCollider(*c);
        }
    for (auto& b : bodies_)
        if (b->compound_dirty) {
            RebuildCompound(*b);
            PlaceTriggers(*b);
        }
}

// ---------------------------------------------------------------- per step

void PhysicsWorld::SyncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    if (check_alive_ && !rb.alive()) {
        reap_ = true;
        return;
    }
    GameObject& go = rb.gameObject();

    // Colliders of the body moved relative to it (their shape writes are reported).
    for (auto* list : {&b.solids, &b.triggers})
        for (ColliderRecord* c : *list) {
            if (c->needs_build) continue;
            if (check_alive_ && !c->collider->alive()) {
                reap_ = true;
                continue;
            }
            GameObject& cgo = *c->owner;
            if (!c->watch.Changed(cgo, &go)) continue;
            if (OwnerOf(*c->collider) != &b) {
                attachment_dirty_ = true;
                continue;
            }
            if (cgo.transform().lossy_scale() != c->scale) {
                c->needs_build = structure_dirty_ = true;
                continue;
            }
            c->watch.Snapshot(cgo, &go);
            WatchChain(cgo, Transform::kWatchBodies);
            if (c->desc.trigger)
                c->local = BodyFrame(b).inverse() * ColliderFrame(*c);
            else
                b.compound_dirty = structure_dirty_ = true;
        }

    if (rb.isKinematic != b.kinematic) {
        if (b.in_world) RemoveBodyFromWorld(b);
        ApplyProps(b);
        AddBodyToWorld(b);
    } else if (rb.mass != b.mass || rb.useGravity != b.gravity || rb.constraints != b.constraints) {
        ApplyProps(b);
    }

    const bool moved = b.watch.Changed(go, nullptr);
    if (moved || rb.centerOfMass != b.center_of_mass) {
        Vec3 scale = go.transform().lossy_scale();
        if (scale != b.scale || rb.centerOfMass != b.center_of_mass) {
            b.scale = scale;
            b.center_of_mass = rb.centerOfMass;
            b.com_offset = rb.centerOfMass * scale;
            // Every shape of the body scales with it.
            for (auto* list : {&b.solids, &b.triggers})
                for (ColliderRecord* c : *list) c->needs_build = true;
            structure_dirty_ = true;
        }
    }
    bool carried = false;
    if (moved) {
        const Transform& t = go.transform();
        // A root's local pose is its world pose (and its rotation is kept normalised).
        b.now = t.parent() ? detail::Pose{t.position(), t.rotation()} : detail::Pose{t.local_position(), t.local_rotation()};
        btTransform frame = ToBt(b.now.position + b.now.rotation * b.com_offset, b.now.rotation);
        // Only an ancestor moved: the parent carries the body. Bullet goes on from
        // the carried pose, with the velocities relative to the carrier, and the
        // interpolation keeps its trail, so the carried body glides.
        carried = !b.kinematic && t.parent() && b.in_world && !b.watch.OwnChanged(go);
        if (carried)
            detail::MotionOf(b.body->getWorldTransform(), frame, StepLength(), b.carry_linear, b.carry_angular);
        b.body->setWorldTransform(frame);
        if (!b.kinematic && !carried) {
            // A teleport: keeps the velocities, leaves no trail for interpolation.
            b.body->setInterpolationWorldTransform(frame);
            b.previous = b.current = b.now;
        }
        b.watch.Snapshot(go, nullptr);
        if (t.parent()) WatchChain(go, Transform::kWatchBodies);  // a new parent joins the chain
    }
    if (!carried) b.carry_linear = b.carry_angular = btVector3(0, 0, 0);
    b.carried = carried;
    PlaceTriggers(b);
}

void PhysicsWorld::PlaceTriggers(BodyRecord& b) {
    if (!b.body) return;
    const btTransform& frame = b.body->getWorldTransform();
    for (ColliderRecord* t : b.triggers)
        if (t->object) t->object->setWorldTransform(frame * t->local);
}

// Only called once the poll in Sync has seen the collider moved (or refused and changed).
void PhysicsWorld::SyncStatic(ColliderRecord& c) {
    Collider& col = *c.collider;
    GameObject& go = col.gameObject();
    if (OwnerOf(col)) {
        attachment_dirty_ = true;  // re-parented under a body
        return;
    }
    if (c.refused) {
        c.watch.Snapshot(go, nullptr);
        WatchChain(go, Transform::kWatchScenery);
        return;
    }
    if (go.transform().lossy_scale() != c.scale) {
        c.needs_build = structure_dirty_ = true;
        return;
    }
    const btTransform frame = ColliderFrame(c);
    if (c.desc.trigger) {
        c.moving = false;
    } else {
        // Moved by code: what stands on it rides along at that speed in the coming step.
        detail::MotionOf(c.object->getWorldTransform(), frame, StepLength(), c.motion_linear, c.motion_angular);
        c.moving = true;
    }
    c.object->setWorldTransform(frame);
    dynamics_->updateSingleAabb(c.object.get());
    c.watch.Snapshot(go, nullptr);
    WatchChain(go, Transform::kWatchScenery);  // a new parent joins the chain
}

// MotionOf divides by this value, so a zero or negative step is replaced by 0.02 s.
float PhysicsWorld::StepLength() const {
    const float step = world_.fixed_delta_time();
    return step > 0 ? step : 0.02f;
}

void PhysicsWorld::Forget(const btCollisionObject& object) {
    for (auto& b : bodies_)
        if (b->watcher) b->watcher->OnObjectRemoved(object);
}

void PhysicsWorld::Sync() {
    // Destroyed components are noticed in the passes below and swept after them;
    // whether each one is alive is only asked when something went away since the last pass.
    CompareWrittenShapes();
    SyncStructure(false);
    const uint64_t releases = Releases();
    check_alive_ = releases != statics_releases_;
    // Components and records are scattered over the heap: fetch the ones a few
    // places ahead while this one is checked.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        // Two stages: the records further ahead, then what the nearer ones point to.
        if (i + 2 * kAhead < bodies_.size()) {
            const BodyRecord& far = *bodies_[i + 2 * kAhead];
            __builtin_prefetch(far.rb);
            for (const ColliderRecord* c : far.solids) __builtin_prefetch(c);
            for (const ColliderRecord* c : far.triggers) __builtin_prefetch(c);
        }
        if (i + kAhead < bodies_.size()) {
            const BodyRecord& near = *bodies_[i + kAhead];
            __builtin_prefetch(&near.rb->gameObject().transform());
            for (auto* list : {&near.solids, &near.triggers})
                for (const ColliderRecord* c : *list) {
                    if (check_alive_) __builtin_prefetch(c->collider);
                    __builtin_prefetch(&c->owner->transform());
                }
        }
        SyncBody(*bodies_[i]);
    }
    // Every static on the list is built here: those flagged below wait for the sweep at the end.
    // Their transforms are read only when one of the transforms they hang on
    // was written since the last pass, and whether they are alive only when
    // something went away; their shape writes were taken above. With none of
    // that and no static moved in the last step, there is nothing to look at.
    const uint64_t moves = Transform::watched_writes(Transform::kWatchScenery);
    const bool check_alive = check_alive_;
    const bool check_pose = moves != statics_moves_;
    if (check_alive || check_pose || statics_moving_) {
        bool any_moving = false;
        const size_t n = statics_.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 2 * kAhead < n) {
                const StaticRef& far = statics_[i + 2 * kAhead];
                if (check_alive) __builtin_prefetch(far.collider);
                if (check_pose) __builtin_prefetch(far.transform);
            }
            StaticRef& ref = statics_[i];
            if (check_alive && !ref.collider->alive()) {
                reap_ = true;
                continue;
            }
            bool still = true;
            if (check_pose) {
                const Transform& t = *ref.transform;
                // A new parent counts as a change of the transform itself.
                still = ref.root ? t.change_count() == ref.changes : !ref.record->watch.Changed(t.gameObject(), nullptr);
                if (!still) {
                    ColliderRecord& c = *ref.record;
                    SyncStatic(c);
                    ref.changes = t.change_count();
                    ref.root = !t.parent();
                    ref.moving = c.moving;
                }
            }
            if (still && ref.moving) {
                ColliderRecord& c = *ref.record;
                c.motion_linear = c.motion_angular = btVector3(0, 0, 0);
                c.moving = ref.moving = false;
            }
            any_moving |= ref.moving;
        }
        statics_moving_ = any_moving;
    }
    statics_releases_ = releases;
    statics_moves_ = moves;
    check_alive_ = true;
    if (reap_ || structure_dirty_ || attachment_dirty_) SyncStructure(false);
    NoteSynced();
}

void PhysicsWorld::NoteSynced() {
    synced_releases_ = Releases();
    synced_scenery_ = Transform::watched_writes(Transform::kWatchScenery);
    synced_bodies_ = Transform::watched_writes(Transform::kWatchBodies);
}

void PhysicsWorld::SyncForQuery() {
    // Nothing moved, came or went since the last pass: Bullet already has it all.
    if (shape_writes_.empty() && !structure_dirty_ && !attachment_dirty_ && !reap_ && synced_releases_ == Releases() &&
        synced_scenery_ == Transform::watched_writes(Transform::kWatchScenery) &&
        synced_bodies_ == Transform::watched_writes(Transform::kWatchBodies))
        return;
    Sync();
}

// Collects frame time, from which each fixed step takes its length. What remains places the frame
// between two steps in interpolation_alpha.
void PhysicsWorld::OnFrameBegin(World& world) { accumulator_ += world.delta_time(); }

void PhysicsWorld::OnFixedStep(World&, float step) {
    Sync();
    // Drag with its per-step meaning, before the solver sees the velocities.
    for (auto& b : bodies_) {
        if (!b->in_world || b->kinematic) continue;
        btRigidBody& body = *b->body;
        btVector3 v = body.getLinearVelocity() * (1.0f / (1.0f + std::max(b->rb->drag, 0.0f) * step));
        btVector3 w = body.getAngularVelocity() * (1.0f / (1.0f + std::max(b->rb->angularDrag, 0.0f) * step));
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        b->pre_step_velocity = ToVec(v);
        b->pre_step_angular = ToVec(w);
    }
    dynamics_->stepSimulation(step, 0, step);
    ++steps_;
    accumulator_ = std::max(0.0, accumulator_ - step);
    WriteBack(step);
    // The write-back's moves are Bullet's own: a query before anything else moves needs no pass.
    if (synced_releases_ == Releases()) NoteSynced();
    contacts_.Gather(*dispatcher_);
    contacts_.Deliver();
    ReleaseHeldFrees();
}

void PhysicsWorld::WriteBack(float) {
    for (auto& b : bodies_) {
        if (!b->in_world) continue;
        // Kinematic bodies are driven by their transform, so nothing is written to it; their
        // latest pose was taken in SyncBody.
        if (!b->kinematic) {
            const btTransform& frame = b->body->getWorldTransform();
            Quat q = math::Normalize(ToQuat(frame.getRotation()));
            // Goes from the centre of mass back to the object's origin, undoing BodyFrame.
            Vec3 p = ToVec(frame.getOrigin()) - q * b->com_offset;
            GameObject& go = b->rb->gameObject();
            go.transform().SetPositionAndRotation(p, q);
            // Without a fresh snapshot, the next SyncBody would take this write for a teleport and
            // wipe the interpolation trail.
            b->watch.Snapshot(go, nullptr);
            b->now = {p, q};
        }
        b->previous = b->current;
        b->current = b->now;
    }
}

// ---------------------------------------------------------------- services

btRigidBody* PhysicsWorld::BulletBody(Rigidbody& rb) {
    if (!rb.record_) return nullptr;
    // A body enabled since the last step is not in Bullet yet, so it is built on demand. The
    // record is read again afterwards because the sync may have removed it.
    if (!rb.record_->in_world) SyncStructure();
    return rb.record_ && rb.record_->in_world ? rb.record_->body.get() : nullptr;
}

// Converts a point in the object's local space to Bullet's body frame, whose origin is the centre
// of mass. With scale 2 and a scaled offset of (0.5, 0, 0), the point (1, 0, 0) becomes (1.5, 0,
// 0).
btVector3 PhysicsWorld::BodyFramePoint(const Rigidbody& rb, const Vec3& local) const {
    Vec3 scale = rb.record_ ? rb.record_->scale : rb.gameObject().transform().lossy_scale();
    Vec3 com = rb.record_ ? rb.record_->com_offset : rb.centerOfMass * scale;
    return ToBt(local * scale - com);
}

btActionInterface* PhysicsWorld::SetAction(Rigidbody& rb, std::unique_ptr<btActionInterface> action) {
    BodyRecord* b = rb.record_;
    if (!b) return nullptr;
    b->action = std::move(action);
    b->watcher = dynamic_cast<detail::GroundWatcher*>(b->action.get());
    return b->action.get();
}

void PhysicsWorld::RunActions(btDynamicsWorld* dynamics, btScalar step) {
    // At the start of the step, from the poses just synced: the solver then
    // integrates the actions' impulses with gravity and the contacts, and a
    // body's velocity between steps is the one it moves with.
    auto& self = *static_cast<PhysicsWorld*>(dynamics->getWorldUserInfo());
    for (auto& b : self.bodies_)
        if (b->action && b->in_world) b->action->updateAction(dynamics, step);
}

btActionInterface* PhysicsWorld::ActionOf(const Rigidbody& rb) const {
    return rb.record_ ? rb.record_->action.get() : nullptr;
}

// With 0.005 s left over and a step of 0.02 s the result is 0.25. Without a valid step it is 1,
// which selects the latest pose.
float PhysicsWorld::interpolation_alpha() const {
    float step = world_.fixed_delta_time();
    return step > 0 ? static_cast<float>(std::clamp(accumulator_ / step, 0.0, 1.0)) : 1.0f;
}

// Blends the poses after the last two steps, so what is shown trails the simulation by up to one
// step. A body not yet built has no such history and returns its transform as it is.
detail::Pose PhysicsWorld::InterpolatedPose(const Rigidbody& rb) const {
    const BodyRecord* b = rb.record_;
    if (!b || !b->body) {
        const Transform& t = rb.gameObject().transform();
        return {t.position(), t.rotation()};
    }
    float a = interpolation_alpha();
    return {math::Lerp(b->previous.position, b->current.position, a),
            math::Slerp(b->previous.rotation, b->current.rotation, a)};
}

Vec3 PhysicsWorld::gravity() const { return ToVec(dynamics_->getGravity()); }

void PhysicsWorld::set_gravity(const Vec3& g) {
    dynamics_->setGravity(ToBt(g));
    // Needed because the bodies opt out of world gravity in ApplyProps. Those skipped keep zero
    // gravity, and a body built later reads the new value there.
    for (auto& b : bodies_)
        if (b->body && b->gravity && !b->kinematic) b->body->setGravity(ToBt(g));
}

}  // namespace ym
