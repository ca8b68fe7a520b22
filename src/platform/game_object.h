#pragma once
// Scene objects and their transforms.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace ym {

class Scene;
class GameObject;

enum class Space { Self, World };

// Local pose relative to the parent, plus the place in the hierarchy.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(const Vec3& p) { local_position_ = p, Touch(); }
    void set_local_rotation(const Quat& r) { local_rotation_ = math::Normalize(r), Touch(); }
    void set_local_scale(const Vec3& s) { local_scale_ = s, Touch(); }
    Vec3 local_euler_angles() const { return math::EulerAngles(local_rotation_); }
    void set_local_euler_angles(const Vec3& e) { local_rotation_ = math::Euler(e), Touch(); }
    // Goes up by one with every write of the local pose, scale or parent: a
    // watcher that kept it sees at once whether anyone moved this transform.
    uint32_t change_count() const { return changes_; }
    // A watcher marks the transforms it depends on with its kinds (bits); the
    // writes of marked transforms are counted per kind over all transforms, so
    // one compare tells it whether any of them moved since it last looked.
    enum WatchKind : uint8_t { kWatchScenery = 1, kWatchBodies = 2 };
    void Watch(uint8_t kinds) { watch_ |= kinds; }
    static uint64_t watched_writes(WatchKind kind) { return watched_writes_[kind >> 1]; }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(const Vec3& p);
    void set_rotation(const Quat& r);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 euler_angles() const { return math::EulerAngles(rotation()); }
    void set_euler_angles(const Vec3& e) { set_rotation(math::Euler(e)); }

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    Mat4 local_to_world() const;
    Mat4 world_to_local() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& euler_degrees, Space space = Space::Self);
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);

    Transform* parent() const;
    // Keeps the world pose unless told not to.
    void SetParent(Transform* parent, bool world_position_stays = true);
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // A child by name, or a path of names separated by '/'. Inactive children count.
    Transform* Find(const std::string& path) const;
    int sibling_index() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& other) const;  // true for itself too
    Transform& root();

private:
    friend class GameObject;
    friend class World;

    void Touch() {
        ++changes_;
        if (watch_) {
            watched_writes_[0] += watch_ & kWatchScenery;
            watched_writes_[1] += (watch_ & kWatchBodies) >> 1;
        }
    }
    inline static uint64_t watched_writes_[2] = {0, 0};

    GameObject* owner_;
    GameObject* parent_ = nullptr;
    uint32_t changes_ = 0;  // beside the parent: the physics poll reads both
    uint8_t watch_ = 0;     // WatchKind bits
    std::vector<GameObject*> children_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
};

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);  // counted by the world, so tag-keyed caches notice
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    // Creates a component. It wakes at once if the object is active in the hierarchy.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), Component::CallbacksOf<T>(), T::kExecutionOrder);
        return raw;
    }
    // For factories that know the type only at run time (the scene loader).
    Component* AddComponent(std::unique_ptr<Component> component, uint8_t callbacks, int execution_order) {
        Component* raw = component.get();
        Attach(std::move(component), callbacks, execution_order);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : transform_.children_)
            if (child->alive())
                if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, include_inactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Searches over every loaded scene, in load order.
    static GameObject* Find(const std::string& name);  // first active object with this name
    static GameObject* FindWithTag(const std::string& tag);  // first active object with this tag
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component, uint8_t callbacks, int execution_order);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (GameObject* child : transform_.children_)
            if (child->alive()) child->CollectInChildren<T>(out, include_inactive);
    }

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set once the object is placed in a scene
    bool dont_destroy_on_load_ = false;
    uint32_t world_index_ = 0;  // position in the world's object list
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return game_object_->GetComponent<T>();
}

// Object creation and destruction, on the current world.
GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
// Deferred to the end of the frame; the object and its subtree read as gone at once.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Moves the object's root to the scene that survives scene loads.
void DontDestroyOnLoad(GameObject* object);

// First component of type T on an active object, over all loaded scenes in load order.
Component* FindFirstComponent(bool (*match)(const Component*), bool include_inactive);
template <class T>
T* FindObjectOfType(bool include_inactive = false) {
    return static_cast<T*>(FindFirstComponent(
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, include_inactive));
}
std::vector<Component*> FindAllComponents(bool (*match)(const Component*), bool include_inactive);
template <class T>
std::vector<T*> FindObjectsOfType(bool include_inactive = false) {
    std::vector<T*> out;
    for (Component* c : FindAllComponents(
             [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, include_inactive))
        out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace ym
