/*
 * Connects game objects and their components to the world. Changes to an object are stored first
 * and then reported to its world, while the free lookups search the current world and give null or
 * an empty list when there is none. Lookups by name or tag skip inactive objects; the component
 * searches let the caller choose.
 */
#include "platform/game_object.h"

#include "engine/core/world.h"

namespace ym {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

void GameObject::set_tag(std::string tag) {
    // Setting the same tag again returns early, so the world is not notified without a change.
    if (tag == tag_) return;
    tag_ = std::move(tag);
    world_->OnTagChanged();
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    world_->OnActiveChanged(this);
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t callbacks, int execution_order) {
    // The raw pointer is taken first because the move below empties the unique_ptr.
    Component* c = component.get();
    // Owner, callbacks and order must be in place before OnAttached, since the component reaches
    // its world through the owner.
    c->game_object_ = this;
    c->callbacks_ = callbacks;
    c->execution_order_ = execution_order;
    components_.push_back(std::move(component));
    world_->OnAttached(c);
}

namespace {

// The first active object of the loaded scenes, in load order, that `match` accepts.
template <class Match>
GameObject* FirstActive(Match&& match) {
    World* w = World::Current();
    if (!w) return nullptr;
    GameObject* found = nullptr;
    w->ForEachObject(false, [&](GameObject& o) {
        // Returning true continues the walk and false ends it, so the first match wins.
        if (!match(o)) return true;
        found = &o;
        return false;
    });
    return found;
}

}  // namespace

GameObject* GameObject::Find(const std::string& name) {
    return FirstActive([&](const GameObject& o) { return o.name() == name; });
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return FirstActive([&](const GameObject& o) { return o.tag() == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    if (World* w = World::Current())
        w->ForEachObject(false, [&](GameObject& o) {
            if (o.tag() == tag) out.push_back(&o);
            return true;
        });
    return out;
}

GameObject* CreateGameObject(const std::string& name, Transform* parent) {
    World* w = World::Current();
    return w ? w->CreateObject(name, parent) : nullptr;
}

void Destroy(GameObject* object) {
    // The object's own world is used, not the current one, and null is ignored.
    if (object) object->world().Destroy(object);
}

void Destroy(Component* component) {
    if (component) component->world().Destroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->world().DontDestroyOnLoad(object);
}

Component* FindFirstComponent(bool (*match)(const Component*), bool include_inactive) {
    World* w = World::Current();
    if (!w) return nullptr;
    Component* found = nullptr;
    w->ForEachObject(include_inactive, [&](GameObject& o) {
        // Components are tried in the order they were attached. Destroyed ones can still be in the
        // list, so alive() is checked before the match function sees them.
        for (auto& c : o.components())
            if (c->alive() && match(c.get())) {
                found = c.get();
                return false;
            }
        return true;
    });
    return found;
}

std::vector<Component*> FindAllComponents(bool (*match)(const Component*), bool include_inactive) {
    std::vector<Component*> out;
    if (World* w = World::Current())
        w->ForEachObject(include_inactive, [&](GameObject& o) {
            for (auto& c : o.components())
                if (c->alive() && match(c.get())) out.push_back(c.get());
            return true;
        });
    return out;
}

}  // namespace ym
