/*
 * Runs a game world: it owns objects, systems and scenes and takes components from Awake to
 * OnDestroy. Frame is the main path: clocks, fixed steps, Update, due delayed calls, LateUpdate,
 * rendering, then destroys and scene loads. Starts, destroys and scene requests are queued and
 * handled at set points, so callbacks do not disturb a walk in progress. Destroying has two steps:
 * Retire marks and silences a component at once, and the Finalize methods run its last callbacks
 * later, before it is freed. Game code runs inside a CurrentScope, which lets the platform's free
 * functions find this world.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/fault.h"
#include "platform/debug.h"

namespace ym {

namespace {

// Live worlds in creation order. Only which worlds exist: their state is their own.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// Ids count up across the whole process, and a world uses them as indexes into system_slots_.
uint32_t next_system_type = 0;
uint32_t next_instance_type = 1;  // 0: not counted

}  // namespace

namespace detail {

uint32_t NextSystemTypeId() { return next_system_type++; }
void* SystemSlot(World& world, uint32_t id, void* (*make)(World&), void (*destroy)(void*)) {
    return world.MakeOrFindSystem(id, make, destroy);
}
uint32_t NextInstanceTypeId() { return next_instance_type++; }

// A component is counted in its own world, whichever world is current. The current world is used
// for a null owner, and the result is null if there is none.
InstanceSlot* InstanceSlotFor(const Component* owner, uint32_t type) {
    World* w = owner ? &owner->world() : World::Current();
    return w ? &w->instance_slot(type) : nullptr;
}

}  // namespace detail

World* World::running_ = nullptr;

World::World() { LiveWorlds().push_back(this); }

World::~World() {
    CurrentScope scope(*this);
    // No ReleaseFrees can follow, so what is still held is freed now.
    free_holds_ = 0;
    FreeHeld();
    // Free objects without running game callbacks: the run is over.
    for (auto& o : objects_) {
        for (auto& c : o->components_) scheduler_.StopSequences(c.get());
    }
    objects_.clear();
    // After the objects, so that a destructor among them can still reach a system.
    DestroySystems();
    // Erased last, so the destructors above run in a listed world. If an outer scope also names
    // this world, the scope's destructor then finds it gone and clears running_.
    std::erase(LiveWorlds(), this);
}

// Inside a scope it is that scope's world, otherwise the newest one still living.
World* World::Current() {
    if (running_) return running_;
    const auto& live = LiveWorlds();
    return live.empty() ? nullptr : live.back();
}

World::CurrentScope::CurrentScope(World& world) : saved_(running_) { running_ = &world; }

World::CurrentScope::~CurrentScope() {
    running_ = saved_;
    // A scope cannot outlive its world, but be safe: never hand out a dead one.
    if (running_ && std::find(LiveWorlds().begin(), LiveWorlds().end(), running_) == LiveWorlds().end())
        running_ = nullptr;
}

void* World::MakeOrFindSystem(uint32_t id, void* (*make)(World&), void (*destroy)(void*)) {
    if (id < system_slots_.size() && system_slots_[id].object) return system_slots_[id].object;
    void* made = make(*this);  // may make systems of its own first: those go after it
    // Tested after make, which may itself have grown the table.
    if (id >= system_slots_.size()) system_slots_.resize(id + 1);
    system_slots_[id] = {made, destroy};
    // If system 5 makes system 7 while it is being made, the order is 7, 5. DestroySystems then
    // takes 5 first, while 7 still exists.
    system_order_.push_back(id);
    return made;
}

void World::InstallSystem(uint32_t id, void* service) {
    if (id >= system_slots_.size()) system_slots_.resize(id + 1);
    SystemSlot& slot = system_slots_[id];
    // destroy is set only for systems the world made. An installed service can therefore be
    // replaced by another, and DestroySystems does not delete it.
    if (slot.destroy)
        throw std::logic_error("World::Install: this world made its own system of that type; install before first use");
    slot.object = service;
}

void World::DestroySystems() {
    // Newest first: a later system may lean on an earlier one.
    while (!system_order_.empty()) {
        const uint32_t id = system_order_.back();
        system_order_.pop_back();
        // The slot is emptied before destroy runs, so a lookup from the destructor does not return
        // the dying object. A system made at that moment joins system_order_ and is taken by this
        // same loop.
        SystemSlot slot = std::exchange(system_slots_[id], {});
        if (slot.object) slot.destroy(slot.object);
    }
}

// ---------------------------------------------------------------- frame

void World::Frame(float unscaled_dt) {
    // Time, SceneManager and the other free functions serve this world during the frame, even if a
    // newer one exists.
    CurrentScope scope(*this);
    ++frame_count_;
    // The real clock keeps the whole frame; only the game's step is capped, so a
    // stall (or a long virtual frame) cannot run hundreds of fixed steps.
    const float real_dt = unscaled_dt > 0.0f ? unscaled_dt : 0.0f;
    // With a cap of 0.1, say, a 2 s stall moves unscaled_time_ by 2 but the game by 0.1 at scale
    // 1. A negative step counts as 0.
    unscaled_dt_ = std::min(real_dt, max_dt_);
    dt_ = unscaled_dt_ * time_scale_;
    time_ += dt_;
    unscaled_time_ += real_dt;
    scheduler_.BeginFrame(time_);

    input_.BeginFrame();
    ForEachSystem([this](WorldSystem* s) {
        GuardedHook("an engine system", "OnFrameBegin", [&] { s->OnFrameBegin(*this); });
    });

    RunPendingStarts();
    accumulator_ += dt_;
    // A hair of slack so 0.02 summed from float frame times is not lost to rounding.
    while (accumulator_ + 1e-7 >= fixed_dt_) {
        // With fixed_dt_ 0.02, a step of 0.05 on an empty accumulator runs two fixed steps and
        // carries 0.01 into the next frame.
        accumulator_ -= fixed_dt_;
        // The slack can admit a step up to 1e-7 early; the tiny negative rest is dropped.
        if (accumulator_ < 0) accumulator_ = 0;
        in_fixed_step_ = true;
        // A component made in the previous fixed step gets its Start before this step's
        // FixedUpdate.
        RunPendingStarts();
        fixed_list_.ForEach([](Component* c) { Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
        ForEachSystem([this](WorldSystem* s) {
            GuardedHook("an engine system", "OnFixedStep", [&] { s->OnFixedStep(*this, fixed_dt_); });
        });
        in_fixed_step_ = false;
        ++fixed_steps_;
    }

    RunPendingStarts();
    // From here to FlushDeferredJoins, Register only notes the component. One made in an Update
    // gets its Start in this frame, but its first Update and LateUpdate in the next.
    defer_joins_ = true;
    update_list_.ForEach([](Component* c) { Guarded(c, "Update", [c] { c->Update(); }); });
    scheduler_.RunDue();
    // Starts what Update and the delayed calls have made, before LateUpdate runs.
    RunPendingStarts();
    late_list_.ForEach([](Component* c) { Guarded(c, "LateUpdate", [c] { c->LateUpdate(); }); });
    ForEachSystem([this](WorldSystem* s) {
        GuardedHook("an engine system", "OnRender", [&] { s->OnRender(*this); });
    });

    // End of frame: waiters, destroys, then scene changes.
    scheduler_.RunEndOfFrame();
    ProcessDestroyQueue();
    // Before ApplySceneRequests, so a background load that becomes ready here is switched in
    // during the same frame.
    AdvanceBackgroundLoads();
    ApplySceneRequests();
    // Callbacks during a load, such as an Awake in the new scene, may have destroyed more.
    ProcessDestroyQueue();
    FlushDeferredJoins();
}

void World::FlushDeferredJoins() {
    // Cleared first, or Register would put the components straight back on the deferred list.
    defer_joins_ = false;
    if (deferred_joins_.empty()) return;
    // Between joining this list and now a component may have been destroyed or disabled, so its
    // state is checked again before it is registered.
    auto joins = std::move(deferred_joins_);
    deferred_joins_.clear();
    for (auto& ref : joins)
        if (Component* c = ref.get(); c && c->started_ && c->on_enable_called_ && c->isActiveAndEnabled()) Register(c);
}

void World::RunFrames(int count, float unscaled_dt) {
    for (int i = 0; i < count; ++i) Frame(unscaled_dt);
}

void World::RunSeconds(double real_seconds, float unscaled_dt) {
    // Rounded to whole frames: 1 s in steps of 0.03 gives 33 frames, or 0.99 s. unscaled_dt must
    // be greater than 0.
    long frames = std::lround(real_seconds / unscaled_dt);
    for (long i = 0; i < frames; ++i) Frame(unscaled_dt);
}

// Systems join and leave during the frame (the UI system with its first and last
// canvas); one added while the list is walked waits for the next walk.
template <class Fn>
void World::ForEachSystem(Fn&& fn) {
    // Walks nest when a hook loads a scene, for example. While one is running, RemoveSystem only
    // blanks an entry, so indexes stay valid, and the outermost walk removes the blanks.
    ++walking_systems_;
    const size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i)
        if (WorldSystem* s = systems_[i]) fn(s);
    if (--walking_systems_ == 0) std::erase(systems_, nullptr);
}

void World::AddSystem(WorldSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it == systems_.end()) return;
    if (walking_systems_ > 0)
        *it = nullptr;
    else
        systems_.erase(it);
}

// ---------------------------------------------------------------- lifecycle

void World::OnAttached(Component* c) {
    c->creation_seq_ = next_component_seq_++;
    if (!c->game_object_->alive()) {
        c->MarkDestroyed();  // added to a dying object: it goes with it, unwoken
        return;
    }
    if (auto* tag = dynamic_cast<detail::InstanceAccessorTag*>(c)) {
        c->instance_type_ = tag->instance_type_id();
        // Retire takes the count back. A component added to a dying object returned above and is
        // not counted.
        ++instance_slot(c->instance_type_).live;
    }
    if (!c->game_object_->active_in_hierarchy_) return;  // wakes on first activation
    CurrentScope scope(*this);
    // In a batch, Awake waits for EndBatch, when everything the batch makes is in place.
    if (batch_depth_ > 0)
        batch_pending_.emplace_back(c);
    else
        Wake(c);
}

void World::Wake(Component* c) {
    if (c->awoken_ || !c->alive()) return;
    // Set before the call, so an Awake that switches its own object off and on does not run twice.
    c->awoken_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
    // Awake may have destroyed or disabled the component or switched off its object, so the state
    // is read again.
    if (c->alive() && c->enabled_ && c->game_object_->active_in_hierarchy_) Enable(c);
}

void World::Enable(Component* c) {
    if (c->on_enable_called_) return;
    c->on_enable_called_ = true;
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
    // OnEnable may have switched the component off again; then it joins neither the lists nor the
    // start queue.
    if (!c->isActiveAndEnabled() || !c->on_enable_called_) return;
    // After its Start a component goes straight back to the update lists. Before it, start_queued_
    // keeps it in the queue once, even if it is switched off and on again.
    if (c->started_) {
        Register(c);
    } else if (!c->start_queued_) {
        c->start_queued_ = true;
        start_queue_.emplace_back(c);
    }
}

void World::Disable(Component* c) {
    // OnDisable answers an OnEnable, so a component that was not enabled gets none.
    if (!c->on_enable_called_) return;
    c->on_enable_called_ = false;
    Unregister(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::Register(Component* c) {
    if (defer_joins_) {
        deferred_joins_.emplace_back(c);
        return;
    }
    if (c->callbacks_ & kCallsFixedUpdate) fixed_list_.Add(c);
    if (c->callbacks_ & kCallsUpdate) update_list_.Add(c);
    if (c->callbacks_ & kCallsLateUpdate) late_list_.Add(c);
}

// Also called for components that are in no list, for instance by Retire. Deferred joins stay
// noted and are sorted out in FlushDeferredJoins.
void World::Unregister(Component* c) {
    fixed_list_.Remove(c);
    update_list_.Remove(c);
    late_list_.Remove(c);
}

void World::RunPendingStarts() {
    while (!start_queue_.empty()) {
        // Starts queued by a Start go into a fresh list, which the outer loop takes next. The
        // queue is empty when this returns.
        auto batch = std::move(start_queue_);
        start_queue_.clear();
        // Lower execution_order_ starts first, and equal ones keep the order they were queued in.
        // References that no longer resolve sort as 0 and are skipped below.
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            Component* ca = a.get();
            Component* cb = b.get();
            int oa = ca ? ca->execution_order_ : 0;
            int ob = cb ? cb->execution_order_ : 0;
            return oa < ob;
        });
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the test, so that a component skipped here can be queued again by its
            // next Enable.
            c->start_queued_ = false;
            // Disabled before its start: it starts when enabled again.
            if (c->started_ || !c->isActiveAndEnabled() || !c->on_enable_called_) continue;
            c->started_ = true;
            Guarded(c, "Start", [c] { c->Start(); });
            // A Start that disables its own component keeps it out of the lists; a later Enable
            // registers it, as started_ is now set.
            if (c->isActiveAndEnabled() && c->on_enable_called_) Register(c);
        }
    }
}

void World::OnEnabledChanged(Component* c) {
    // While the object is inactive nothing needs doing: OnActiveChanged reads enabled_ when the
    // object becomes active.
    if (!c->alive() || !c->awoken_ || !c->game_object_->active_in_hierarchy_) return;
    CurrentScope scope(*this);
    if (c->enabled_)
        Enable(c);
    else
        Disable(c);
}

void World::CollectSubtree(GameObject* o, bool only_active, std::vector<GameObject*>& out) const {
    // An inactive object hides its whole subtree. Parents come before their children in out, and
    // FinalizeObject relies on that order.
    if (only_active && !o->active_in_hierarchy_) return;
    out.push_back(o);
    for (GameObject* child : o->transform_.children_) CollectSubtree(child, only_active, out);
}

void World::OnActiveChanged(GameObject* o) {
    GameObject* parent = o->transform_.parent_;
    // An object is active if its own flag is set and its parent is active; a root needs a scene in
    // place of a parent.
    bool should = o->active_self_ && (parent ? parent->active_in_hierarchy_ : o->scene_ != nullptr);
    if (should == o->active_in_hierarchy_) return;
    CurrentScope scope(*this);

    // Flip the whole subtree first, then call into components: a callback sees a settled hierarchy.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        GameObject* p = g->transform_.parent_;
        bool now = g->active_self_ && (p ? p->active_in_hierarchy_ : g->scene_ != nullptr);
        // Nothing changes below an object whose state stays the same, so the walk stops there. A
        // child with its own flag off stays off when its parent is switched on.
        if (now == g->active_in_hierarchy_) continue;
        g->active_in_hierarchy_ = now;
        changed.push_back(g);
        for (auto it = g->transform_.children_.rbegin(); it != g->transform_.children_.rend(); ++it)
            stack.push_back(*it);
    }

    // Collected before the first callback, which may add or destroy components. Each reference is
    // resolved again just before use.
    std::vector<Ref<Component>> comps;
    for (GameObject* g : changed)
        for (auto& c : g->components_)
            if (c->alive()) comps.emplace_back(c.get());

    if (should) {
        // Components that have not woken yet wait for EndBatch; those awake already get OnEnable
        // below without waiting.
        if (batch_depth_ > 0) {
            for (auto& r : comps)
                if (Component* c = r.get(); c && !c->awoken_) batch_pending_.push_back(r);
        }
        for (auto& r : comps) {
            Component* c = r.get();
            // An earlier callback in this loop may have switched the object off again.
            if (!c || !c->game_object_->active_in_hierarchy_) continue;
            if (!c->awoken_) {
                if (batch_depth_ == 0) Wake(c);
            } else if (c->enabled_) {
                Enable(c);
            }
        }
    } else {
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            Disable(c);
            scheduler_.StopSequences(c);  // sequences end with their object's activity
        }
    }
}

void World::BeginBatch() { ++batch_depth_; }

void World::EndBatch() {
    // Batches nest, and only the outermost end wakes anything. A call without an open batch does
    // nothing.
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    CurrentScope scope(*this);
    auto pending = std::move(batch_pending_);
    batch_pending_.clear();
    // Wakes by execution_order_, with ties in the order they were attached or activated. Wake runs
    // Awake and then OnEnable of one component before it moves to the next.
    std::stable_sort(pending.begin(), pending.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        Component* ca = a.get();
        Component* cb = b.get();
        return (ca ? ca->execution_order_ : 0) < (cb ? cb->execution_order_ : 0);
    });
    for (auto& r : pending)
        if (Component* c = r.get(); c && c->game_object_->active_in_hierarchy_) Wake(c);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(const std::string& name, Transform* parent, Scene* scene) {
    auto owned = std::make_unique<GameObject>(*this, name);
    GameObject* o = owned.get();
    // world_index_ is the object's place in objects_. FreeObject depends on it and keeps it
    // current.
    o->world_index_ = static_cast<uint32_t>(objects_.size());
    objects_.push_back(std::move(owned));
    if (parent) {
        // With a parent, the scene argument is ignored: a child lives in its parent's scene.
        o->scene_ = parent->gameObject().scene_;
        o->transform_.parent_ = &parent->gameObject();
        parent->children_.push_back(o);
        // Made under a dying object (in its OnDestroy): it goes with its parent.
        if (!parent->gameObject().alive()) o->MarkDestroyed();
    } else {
        // Order of choice: the given scene, the one being filled by LoadInto, the active one, and
        // finally a new one.
        Scene* target = scene ? scene : (population_target_ ? population_target_ : active_scene_);
        if (!target) target = &NewScene("Untitled");
        o->scene_ = target;
        target->roots_.push_back(o);
    }
    GameObject* p = o->transform_.parent_;
    // Set directly, without OnActiveChanged, as the new object has no children to pass it on to.
    o->active_in_hierarchy_ = o->active_self_ && (p ? p->active_in_hierarchy_ : true);
    return o;
}

// The immediate half of destroying: no more update calls, not alive, not counted, no sequences.
// on_enable_called_ and awoken_ stay set, because FinalizeComponent needs them to decide which
// callbacks are still due.
void World::Retire(Component* c) {
    Unregister(c);
    c->MarkDestroyed();
    if (c->instance_type_) --instance_slot(c->instance_type_).live;
    scheduler_.StopSequences(c);  // at once: nothing of it resumes later in this frame
}

void World::MarkSubtreeDestroyed(GameObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i)
        if (Component* c = o->components_[i].get(); c->alive()) Retire(c);
    o->MarkDestroyed();
    // A child that is already dead was destroyed before, and its subtree was marked then.
    for (GameObject* child : o->transform_.children_)
        if (child->alive()) MarkSubtreeDestroyed(child);
}

// Marks the subtree at once; callbacks and freeing wait for ProcessDestroyQueue. A second call
// finds the object dead and does nothing.
void World::Destroy(GameObject* object) {
    if (!object || !object->alive()) return;
    MarkSubtreeDestroyed(object);
    destroy_objects_.push_back(object);
}

void World::Destroy(Component* c) {
    if (!c || !c->alive()) return;
    Retire(c);
    destroy_components_.push_back(c);
}

void World::FinalizeComponent(Component* c, bool call_disable) {
    if (call_disable && c->on_enable_called_) {
        // Both flags are cleared before their callback, so each callback runs at most once.
        // FinalizeObject also reads them to see whether a pass still had work.
        c->on_enable_called_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_) {
        c->awoken_ = false;
        Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    // Ends sequences that the two callbacks may have started.
    scheduler_.StopSequences(c);
}

void World::FinalizeObject(GameObject* root) {
    CurrentScope scope(*this);
    std::vector<GameObject*> all;
    // OnDestroy may add children or components to the dying subtree: they are
    // finalized and freed with it, so walk until a pass finds nothing new.
    for (bool fresh = true; fresh;) {
        fresh = false;
        all.clear();
        CollectSubtree(root, false, all);
        for (GameObject* g : all) {
            if (g->alive()) MarkSubtreeDestroyed(g);
            // By index and with the size read each time, as a callback may add components to this
            // object.
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                if (c->alive()) Retire(c);
                // A callback still due means new things may appear, so another pass follows. The
                // last pass makes no callbacks, and so all then lists the complete subtree.
                if (c->awoken_ || c->on_enable_called_) fresh = true;
                FinalizeComponent(c, true);
            }
        }
    }
    // Out of the hierarchy, then free children before parents' lists go away.
    if (GameObject* p = root->transform_.parent_)
        std::erase(p->transform_.children_, root);
    else if (root->scene_)
        std::erase(root->scene_->roots_, root);
    root->transform_.parent_ = nullptr;
    // all has parents before children, so the reverse order frees children first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) FreeObject(*it);
}

void World::FreeObject(GameObject* o) {
    uint32_t idx = o->world_index_;
    if (idx >= objects_.size() || objects_[idx].get() != o) return;
    // Held in a local, so that its destructor runs after objects_ is consistent again.
    std::unique_ptr<GameObject> doomed = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
        // The last object fills the gap: freeing index 1 of 5 moves object 4 to index 1. This is
        // quick but does not keep the order of objects_.
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->world_index_ = idx;
    }
    objects_.pop_back();
    doomed->transform_.children_.clear();
    if (free_holds_) held_objects_.push_back(std::move(doomed));
}

void World::ReleaseFrees() {
    // Holds are counted; releasing the last one frees what was kept back meanwhile.
    if (free_holds_ > 0 && --free_holds_ == 0) FreeHeld();
}

void World::FreeHeld() {
    CurrentScope scope(*this);
    // Destructors may destroy or hold more: take the lists first.
    while (!held_components_.empty() || !held_objects_.empty()) {
        auto components = std::move(held_components_);
        auto objects = std::move(held_objects_);
        held_components_.clear();
        held_objects_.clear();
        // Components go before the objects held in the same round.
        components.clear();
        objects.clear();
    }
}

void World::ProcessDestroyQueue() {
    // Callbacks may destroy more; keep going until nothing is left.
    while (!destroy_objects_.empty() || !destroy_components_.empty()) {
        // Each queue is moved out before it is walked, so callbacks that destroy more fill a fresh
        // one for the next round.
        auto comps = std::move(destroy_components_);
        destroy_components_.clear();
        for (Component* c : comps) {
            GameObject* g = c->game_object_;
            // Its object may already be gone in this same sweep.
            if (!g || g->world_index_ >= objects_.size() || objects_[g->world_index_].get() != g) continue;
            CurrentScope scope(*this);
            FinalizeComponent(c, true);
            auto& list = g->components_;
            // Looked up after the callbacks, which may have added components and moved the list's
            // storage.
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // While frees are held, the component leaves its object now but its memory lives
                // on until the last ReleaseFrees.
                if (free_holds_) held_components_.push_back(std::move(*it));
                list.erase(it);
            }
        }
        auto objs = std::move(destroy_objects_);
        destroy_objects_.clear();
        for (GameObject* o : objs) {
            if (o->world_index_ >= objects_.size() || objects_[o->world_index_].get() != o) continue;
            FinalizeObject(o);
        }
    }
}

// Changes only the scene each object names. Moving the root between the scenes' roots_ lists is up
// to the caller.
void World::MoveToScene(GameObject* root, Scene* scene) {
    std::vector<GameObject*> all;
    CollectSubtree(root, false, all);
    for (GameObject* g : all) g->scene_ = scene;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->alive()) return;
    // Applies to the whole tree: given a child, its root moves with everything under it.
    GameObject* root = &object->transform_.root().gameObject();
    if (!dont_destroy_scene_) dont_destroy_scene_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    if (root->scene_ == dont_destroy_scene_.get()) return;
    if (root->scene_) std::erase(root->scene_->roots_, root);
    // This scene is not in scenes_, and so UnloadAllExceptSurvivors passes it by.
    dont_destroy_scene_->roots_.push_back(root);
    MoveToScene(root, dont_destroy_scene_.get());
    root->dont_destroy_on_load_ = true;
}

// ---------------------------------------------------------------- scenes

void World::SetBuildList(std::vector<BuildEntry> entries) { build_list_ = std::move(entries); }

// Returns the first match if a name is listed twice, and -1 if it is not listed.
int World::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool World::RequestLoad(const std::string& name, bool additive) {
    if (BuildIndexOf(name) < 0) {
        last_load_error_ = "Scene '" + name + "' couldn't be loaded because it is not in the build list";
        Debug::Log(last_load_error_);
        return false;
    }
    // Only queued here. Frame applies it at its end, when no component callbacks are being walked.
    scene_requests_.push_back({name, additive, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> World::RequestLoadAsync(const std::string& name, bool additive) {
    if (BuildIndexOf(name) < 0) {
        last_load_error_ = "Scene '" + name + "' couldn't be loaded because it is not in the build list";
        Debug::Log(last_load_error_);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_name_ = name;
    op->additive_ = additive;
    background_loads_.push_back({name, additive, op});
    return op;
}

void World::AdvanceBackgroundLoads() {
    // Progress moves a step per frame up to 0.9; the switch happens once allowed.
    for (auto it = background_loads_.begin(); it != background_loads_.end();) {
        auto& op = *it->op;
        // From 0, progress reads 0.3, 0.6 and 0.9 after three frames. It then stays at 0.9 until
        // activation is allowed.
        op.progress_ = std::min(0.9f, op.progress_ + 0.3f);
        if (op.progress_ >= 0.9f && op.allow_activation_) {
            scene_requests_.push_back(*it);
            it = background_loads_.erase(it);
        } else {
            ++it;
        }
    }
}

void World::ApplySceneRequests() {
    while (!scene_requests_.empty()) {
        // A load requested while these are applied, in an Awake for example, is handled in the
        // next round of the same call.
        auto requests = std::move(scene_requests_);
        scene_requests_.clear();
        for (auto& r : requests) {
            bool ok = LoadInto(r.name, r.additive);
            if (r.op) {
                r.op->failed_ = !ok;
                r.op->progress_ = ok ? 1.0f : r.op->progress_;
                // Set on failure too, so that a sequence waiting for the operation goes on;
                // failed_ tells the outcomes apart.
                r.op->done_ = true;
            }
        }
    }
}

// Loads at once instead of at the end of the frame, so the old objects are gone when a
// non-additive call returns successfully.
bool World::LoadSceneNow(const std::string& name, bool additive) {
    CurrentScope scope(*this);
    if (BuildIndexOf(name) < 0) {
        last_load_error_ = "Scene '" + name + "' couldn't be loaded because it is not in the build list";
        Debug::Log(last_load_error_);
        return false;
    }
    return LoadInto(name, additive);
}

void World::UnloadAllExceptSurvivors() {
    for (auto& s : scenes_)
        for (GameObject* root : std::vector<GameObject*>(s->roots_)) Destroy(root);
    // The scenes must outlive this call, because FinalizeObject removes each root from its scene's
    // roots_.
    ProcessDestroyQueue();
    scenes_.clear();
    active_scene_ = nullptr;
}

bool World::LoadInto(const std::string& name, bool additive) {
    int index = BuildIndexOf(name);
    if (index < 0) return false;
    const SceneBuilder& builder = build_list_[index].builder;

    // Fill the new scene first, unseen by searches and without waking anything,
    // so that a broken scene leaves the loaded ones untouched.
    auto scene = std::make_unique<Scene>(name, index);
    // Kept and put back later, as a load may run inside another one's builder.
    Scene* previous_target = population_target_;
    population_target_ = scene.get();
    BeginBatch();
    std::string error;
    bool ok = true;
    if (builder) {
        // A builder that throws (a component's constructor or load check) fails the load, nothing more.
        try {
            ok = builder(*this, *scene, error);
        } catch (...) {
            ok = false;
            error = "scene '" + name + "' failed to load: " + FaultMessage(std::current_exception());
        }
    }
    population_target_ = previous_target;
    if (!ok) {
        // Drop what was made, without game callbacks: none of it woke.
        for (GameObject* root : std::vector<GameObject*>(scene->roots_)) {
            MarkSubtreeDestroyed(root);
            destroy_objects_.push_back(root);
        }
        // Not EndBatch, which would wake the components. Inside an outer batch the list is kept,
        // since it may hold entries from that batch.
        if (--batch_depth_ == 0) batch_pending_.clear();
        ProcessDestroyQueue();
        last_load_error_ = error.empty() ? "scene '" + name + "' failed to load" : error;
        Debug::Log(last_load_error_);
        return false;
    }

    if (!additive) {
        // Objects made during the unload (in an OnDestroy) belong to the scene that is coming.
        population_target_ = scene.get();
        // The batch is still open, so the old scene gets its OnDestroy calls before anything in
        // the new one wakes.
        UnloadAllExceptSurvivors();
        population_target_ = previous_target;
        // A scene of its own starts its fixed steps in phase with its load, so
        // its physics does not depend on how long the scenes before it ran
        // (a replayed level run must meet the same steps as the recorded one).
        accumulator_ = 0.0;
    }
    Scene* raw = scene.get();
    // Added to scenes_ before EndBatch, so an Awake in the new scene can find its objects by name.
    scenes_.push_back(std::move(scene));
    // An additive load leaves the active scene alone unless there is none.
    if (!additive || !active_scene_) active_scene_ = raw;
    // The new objects were made as if active; now they belong to a loaded scene for real.
    EndBatch();
    // Systems hear of the scene after its components have had Awake and OnEnable; their Start is
    // still to come.
    ForEachSystem([this, raw](WorldSystem* s) {
        GuardedHook("an engine system", "OnSceneLoaded", [&] { s->OnSceneLoaded(*this, *raw); });
    });
    return true;
}

Scene& World::NewScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(name, BuildIndexOf(name));
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    active_scene_ = raw;
    return *raw;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    // The surviving objects come first, so FindRoot prefers one of them to a loaded root of the
    // same name.
    if (dont_destroy_scene_) out.push_back(dont_destroy_scene_.get());
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

GameObject* World::FindRoot(const std::string& name) const {
    for (Scene* scene : LoadedScenes())
        for (GameObject* root : scene->roots_)
            if (root->alive() && root->name() == name) return root;
    return nullptr;
}

GameObject* World::FindPath(const std::string& path) const {
    size_t slash = path.find('/');
    // "A/B/C" takes the first living root named A and then B/C below it. Other roots named A are
    // not tried.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

void World::ForEachObject(bool include_inactive, const std::function<bool(GameObject&)>& visit) const {
    std::vector<GameObject*> stack;
    for (Scene* s : LoadedScenes()) {
        // Pushed in reverse, so that the stack yields roots, and children further down, in sibling
        // order with parents first.
        for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            // A dead object hides its whole subtree, and so does an inactive one unless
            // include_inactive is set.
            if (!g->alive()) continue;
            if (!include_inactive && !g->active_in_hierarchy_) continue;
            // False from visit ends the walk for the remaining scenes too, not just for this one.
            if (!visit(*g)) return;
            for (auto it = g->transform_.children_.rbegin(); it != g->transform_.children_.rend(); ++it)
                stack.push_back(*it);
        }
    }
}

}  // namespace ym
