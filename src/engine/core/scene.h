#pragma once
// A loaded scene: a name and its root objects in order.
#include <string>
#include <vector>

namespace ym {

class GameObject;

class Scene {
public:
    Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    const std::vector<GameObject*>& root_objects() const { return roots_; }

private:
    friend class World;
    friend class Transform;
    std::string name_;
    int build_index_;
    std::vector<GameObject*> roots_;
};

}  // namespace ym
