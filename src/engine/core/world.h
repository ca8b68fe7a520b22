#pragma once
// The engine's state for one run: objects, scenes, time, the scheduler and the
// frame loop. The game logic reaches it only through the platform headers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/call_list.h"
#include "engine/core/input_state.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "platform/game_object.h"
#include "platform/instance.h"
#include "platform/scene_manager.h"
#include "platform/world_state.h"

namespace ym {

class World;

// Engine subsystems that take part in the frame (UI, physics, rendering).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Start of the frame, after input: UI pointer dispatch runs here.
    virtual void OnFrameBegin(World&) {}
    // After every FixedUpdate of a fixed step: step physics, deliver events.
    virtual void OnFixedStep(World&, float /*step*/) {}
    // After LateUpdate.
    virtual void OnRender(World&) {}
    // After a scene was loaded and awakened.
    virtual void OnSceneLoaded(World&, Scene&) {}
};

// Fills a new scene with objects. Returns false with a message when it cannot;
// the scene is then dropped and the loaded scenes stay as they were.
using SceneBuilder = std::function<bool(World&, Scene&, std::string& error)>;

struct BuildEntry {
    std::string name;
    SceneBuilder builder;
};

// The screen of a run until a window (or --size) gives another: the size of
// every headless run. A window opens at two thirds of it.
inline constexpr int kDefaultScreenWidth = 1920;
inline constexpr int kDefaultScreenHeight = 1080;

// Hooks for the application services; defaults log in headless runs.
struct AppServices {
    bool headless = true;
    std::function<bool(const std::string& url)> open_url;  // only checked http(s) addresses arrive; false: not opened
    std::function<void()> vibrate;
    std::function<void()> quit;
    int screen_width = kDefaultScreenWidth;
    int screen_height = kDefaultScreenHeight;
    int sleep_timeout = 0;
    int vibrations = 0;
    std::vector<std::string> opened_urls;
    bool quit_requested = false;
    std::map<std::string, std::string> settings;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the platform calls reach: the one running game code now (its
    // frame, a scene load, a wake-up), else the newest live one. Never a
    // destroyed world, whatever the order worlds end in.
    static World* Current();

    // Makes a world current for a scope, for code that drives a world that is
    // not the newest (tools, tests with two worlds).
    class CurrentScope {
    public:
        explicit CurrentScope(World& world);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        World* saved_;
    };

    // --- per-world state (the rule: platform/world_state.h) ------------------
    // The one T of this world: made on first use (from World& when T takes it,
    // else default-constructed), destroyed with the world after its objects,
    // newest first. Engine state of a run lives here, never in a static.
    template <class T>
    T& GetSystem() {
        if (T* found = FindSystem<T>()) return *found;  // the common case, inline
        return SystemOf<T>(*this);
    }
    // The T of this world if it was made or installed, else nullptr.
    template <class T>
    T* FindSystem() const {
        const uint32_t id = detail::SystemTypeId<T>();
        return id < system_slots_.size() ? static_cast<T*>(system_slots_[id].object) : nullptr;
    }
    // Installs `service` as this world's T, in place of any installed before
    // (or of the stand-in the world made for itself). Not owned: the installer
    // keeps it alive while the world runs (the world frees its objects without
    // calls into it). A T this world made with GetSystem cannot be replaced.
    template <class T>
    void Install(T& service) {
        InstallSystem(detail::SystemTypeId<T>(), &service);
    }
    // Takes back what was installed as T: from now on the world makes its own
    // stand-in again on first use. For a service that ends before its world.
    template <class T>
    void Uninstall() {
        InstallSystem(detail::SystemTypeId<T>(), nullptr);
    }

    // Class-wide Instance accessors (platform/instance.h) of this world.
    detail::InstanceSlot& instance_slot(uint32_t type) {
        if (type >= instance_slots_.size()) instance_slots_.resize(type + 1);
        return instance_slots_[type];
    }

    // --- frame -----------------------------------------------------------
    // One frame of `unscaled_dt` real seconds (capped at max_frame_time()).
    void Frame(float unscaled_dt);
    void RunFrames(int count, float unscaled_dt = 1.0f / 60.0f);
    void RunSeconds(double real_seconds, float unscaled_dt = 1.0f / 60.0f);

    // --- time ------------------------------------------------------------
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s > 0.0f ? s : 0.0f; }
    float delta_time() const { return in_fixed_step_ ? fixed_dt_ : dt_; }
    float unscaled_delta_time() const { return unscaled_dt_; }
    float fixed_delta_time() const { return fixed_dt_; }
    void set_fixed_delta_time(float s) { if (s > 0.0f) fixed_dt_ = s; }
    float max_frame_time() const { return max_dt_; }
    void set_max_frame_time(float s) { if (s > 0.0f) max_dt_ = s; }
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    long frame_count() const { return frame_count_; }
    long fixed_step_count() const { return fixed_steps_; }
    bool in_fixed_step() const { return in_fixed_step_; }

    // --- objects ---------------------------------------------------------
    // A new object under `parent`, or a root of `scene` (default: the scene
    // being filled, else the active scene).
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr, Scene* scene = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    size_t object_count() const { return objects_.size(); }
    // While held, what is destroyed is finalized as ever but its memory waits:
    // a system that still owes events naming it (trigger exits held over a
    // pause) holds until it has delivered them. Counted; the last release frees it all.
    void HoldFrees() { ++free_holds_; }
    void ReleaseFrees();

    // Objects made between BeginBatch and EndBatch wake together at EndBatch:
    // every Awake and OnEnable of the batch before any Start.
    void BeginBatch();
    void EndBatch();

    // --- scenes ----------------------------------------------------------
    void SetBuildList(std::vector<BuildEntry> entries);
    const std::vector<BuildEntry>& build_list() const { return build_list_; }
    int BuildIndexOf(const std::string& name) const;

    bool RequestLoad(const std::string& name, bool additive);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(const std::string& name, bool additive);
    // Loads at once (the first scene of a run; tests). Returns false on refusal or error.
    bool LoadSceneNow(const std::string& name, bool additive = false);
    // An empty loaded scene, made active: for tests and code-built scenes.
    Scene& NewScene(const std::string& name);

    Scene* active_scene() const { return active_scene_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* dont_destroy_scene() const { return dont_destroy_scene_.get(); }
    // Loaded scenes in load order, the survive-loads scene first.
    std::vector<Scene*> LoadedScenes() const;
    std::string last_load_error() const { return last_load_error_; }

    // The first live root object with this name, over the loaded scenes in load order.
    GameObject* FindRoot(const std::string& name) const;
    // "Root/Child/Grandchild": a root by name, then children by name (inactive ones too).
    GameObject* FindPath(const std::string& path) const;

    // Walks active (or all) objects of every loaded scene in load order,
    // depth first. Stop by returning false.
    void ForEachObject(bool include_inactive, const std::function<bool(GameObject&)>& visit) const;

    // --- services ----------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    InputState& input() { return input_; }
    AppServices& app() { return app_; }
    std::mt19937& random() { return random_; }
    // Frame hooks: `system` takes part in the frame (WorldSystem) until removed.
    // Joining owns nothing: a system of the world's state (physics, the UI) is
    // made by GetSystem and joins from its constructor; the app's observers of
    // a run (the scene log, watches, the input recorder) join for the run.
    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);

    // --- called by GameObject and Component --------------------------------
    void OnAttached(Component* c);
    void OnEnabledChanged(Component* c);
    void OnActiveChanged(GameObject* o);
    void OnTagChanged() { ++tag_changes_; }
    // How many tag changes this world has seen: caches keyed by tag compare it.
    uint64_t tag_changes() const { return tag_changes_; }
    void MoveToScene(GameObject* root, Scene* scene);

private:
    struct SceneRequest {
        std::string name;
        bool additive;
        std::shared_ptr<AsyncOperation> op;  // set for background loads
    };

    void Wake(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void RunPendingStarts();
    void Register(Component* c);
    void Unregister(Component* c);
    void MarkSubtreeDestroyed(GameObject* o);
    void ProcessDestroyQueue();
    void FreeHeld();
    void FinalizeObject(GameObject* root);
    void FinalizeComponent(Component* c, bool call_disable);
    void FreeObject(GameObject* o);
    void ApplySceneRequests();
    void AdvanceBackgroundLoads();
    bool LoadInto(const std::string& name, bool additive);
    void UnloadAllExceptSurvivors();
    void CollectSubtree(GameObject* o, bool only_active, std::vector<GameObject*>& out) const;
    template <class Fn>
    void ForEachSystem(Fn&& fn);

    struct SystemSlot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    friend void* detail::SystemSlot(World&, uint32_t, void* (*)(World&), void (*)(void*));
    void* MakeOrFindSystem(uint32_t id, void* (*make)(World&), void (*destroy)(void*));
    void InstallSystem(uint32_t id, void* service);
    void DestroySystems();
    void Retire(Component* c);  // marks it destroyed: handles read empty, sequences end
    void FlushDeferredJoins();
    template <class Fn>
    void Call(Component* c, const char* callback, Fn&& fn);

    static World* running_;  // set by CurrentScope

    // time
    float time_scale_ = 1.0f;
    float dt_ = 0.0f;
    float unscaled_dt_ = 0.0f;
    float fixed_dt_ = 0.02f;
    float max_dt_ = 1.0f / 3.0f;
    double accumulator_ = 0.0;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    long frame_count_ = 0;
    long fixed_steps_ = 0;
    bool in_fixed_step_ = false;

    // objects
    std::vector<std::unique_ptr<GameObject>> objects_;
    uint64_t next_component_seq_ = 0;
    int batch_depth_ = 0;
    std::vector<Ref<Component>> batch_pending_;
    std::vector<Ref<Component>> start_queue_;
    std::vector<GameObject*> destroy_objects_;
    std::vector<Component*> destroy_components_;
    int free_holds_ = 0;
    std::vector<std::unique_ptr<Component>> held_components_;  // freed before the held objects
    std::vector<std::unique_ptr<GameObject>> held_objects_;
    CallList fixed_list_{0};
    CallList update_list_{1};
    CallList late_list_{2};
    // From Update on, a component that starts or comes back waits for the next
    // frame to join the per-frame lists.
    bool defer_joins_ = false;
    std::vector<Ref<Component>> deferred_joins_;
    std::vector<detail::InstanceSlot> instance_slots_;
    uint64_t tag_changes_ = 0;
    std::vector<SystemSlot> system_slots_;
    std::vector<uint32_t> system_order_;  // ids in creation order

    // scenes
    std::vector<BuildEntry> build_list_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> dont_destroy_scene_;
    Scene* active_scene_ = nullptr;
    Scene* population_target_ = nullptr;
    std::vector<SceneRequest> scene_requests_;
    std::vector<SceneRequest> background_loads_;
    std::string last_load_error_;

    Scheduler scheduler_;
    InputState input_;
    AppServices app_;
    std::mt19937 random_{5489u};
    std::vector<WorldSystem*> systems_;  // a removed one is nulled while the list is walked
    int walking_systems_ = 0;
};

}  // namespace ym
