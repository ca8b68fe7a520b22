#pragma once
// Prefabs (object templates, such as the vehicles) and copies of live objects.
//
//   std::vector<Prefab> selectableVehicles;   // a registered field: paths in the scene file
//   GameObject* car = Instantiate(selectableVehicles[i], spot.position(), spot.rotation());
//
// A prefab field is set from its file path when the scene loads, which fails
// when there is no such file. The file is read and checked on first use (its
// bool, Instantiate): a prefab that loaded always instantiates, and one that
// does not is logged once, naming the file, the reason and the place in the
// scene that named it. The new objects
// wake as one unit: every Awake and OnEnable of the copy runs before any Start
// of it. References inside the template (or inside the copied subtree) point at
// the new objects; references to anything outside keep their target.
#include <memory>
#include <string>

#include "platform/math.h"

namespace ym {

class GameObject;
class Transform;
class PrefabTemplate;  // the parsed and checked file, owned by the content library

class Prefab {
public:
    Prefab() = default;

    // The file, relative to the content folder ("prefabs/Truck1.json"); empty for none.
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // True when it refers to a template that loads (read and checked now if not yet).
    explicit operator bool() const;
    friend bool operator==(const Prefab& a, const Prefab& b) { return a.path_ == b.path_; }

    // For the scene loader: `named_at` is the file and place that named it, for messages.
    Prefab(std::string path, std::shared_ptr<const PrefabTemplate> t, std::string named_at = {})
        : path_(std::move(path)), named_at_(std::move(named_at)), template_(std::move(t)) {}
    const std::shared_ptr<const PrefabTemplate>& prefab_template() const { return template_; }

private:
    std::string path_;
    std::string named_at_;
    std::shared_ptr<const PrefabTemplate> template_;
};

// A new copy of the prefab with its root at a world pose, under `parent` (or a
// root of the active scene). Names are kept as they are in the template.
// nullptr for an empty prefab.
GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
// At the template's own pose, local to `parent`.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

// A deep copy of a live object and its subtree (registered fields only; other
// state starts as a new component's would), at a world pose.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Keeps the original's world pose.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace ym
