/*
 * Copies a live object and its subtree in two passes. The first creates the objects and components
 * and records in one map which copy stands for which original; the second copies the field values
 * and redirects references through that map. The map must be complete before the first field is
 * copied, since a field may point at an object the walk reaches later. The load checks run last,
 * on the finished values.
 */
#include "engine/scene/object_cloner.h"

#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace ym {

namespace {

class Cloner {
public:
    explicit Cloner(World& world) : world_(world) {}

    GameObject* Mirror(const GameObject& o, Transform* parent, std::string* skipped) {
        GameObject* copy = world_.CreateObject(o.name(), parent, nullptr);
        map_[&o] = copy;
        copy->set_tag(o.tag());
        if (!o.active_self()) copy->SetActive(false);
        const Transform& t = o.transform();
        copy->transform().set_local_position(t.local_position());
        copy->transform().set_local_rotation(t.local_rotation());
        copy->transform().set_local_scale(t.local_scale());
        for (auto& c : o.components()) {
            if (!c->alive()) continue;
            const TypeInfo* info = TypeOf(*c);
            // A component left out here gets no entry in the map, so a copied reference to it
            // still points at the original's component.
            if (!info || !info->create || !info->problem.empty()) {
                if (skipped) *skipped += std::string(skipped->empty() ? "" : ", ") + c->type_name();
                continue;
            }
            Component* made = copy->AddComponent(info->create(), info->callbacks, info->execution_order);
            if (!c->enabled()) made->set_enabled(false);
            map_[c.get()] = made;
            pairs_.push_back({info, c.get(), made});
        }
        for (GameObject* child : t.children())
            if (child->alive()) Mirror(*child, &copy->transform(), skipped);
        return copy;
    }

    // Call it once Mirror has returned for the whole subtree. It stops at the first refusal and
    // leaves the copies in place for CloneObject to destroy.
    bool CopyFields(std::string& error) {
        for (auto& p : pairs_)
            for (auto& f : p.type->fields) Copy(*f->type, f->Get(static_cast<void*>(p.from)), f->Get(static_cast<void*>(p.to)));
        // Structs first, as at load: a component's check may rely on its structs'.
        for (auto& s : structs_)
            if (!RunChecks(*s.first, s.second, error)) return false;
        for (auto& p : pairs_)
            if (!RunChecks(*p.type, p.to, error)) return false;
        return true;
    }

private:
    struct Pair {
        const TypeInfo* type;
        Component* from;
        Component* to;
    };

    static bool RunChecks(const TypeInfo& type, void* owner, std::string& error) {
        for (auto& hook : type.after_load)
            if (!hook(owner, error)) {
                // A hook may refuse without a message; the caller still gets one.
                if (error.empty()) error = type.name + " refused the copied values";
                return false;
            }
        return true;
    }

    // Null and objects outside the copied subtree are not in the map and come back unchanged.
    Object* Remap(Object* target) const {
        auto it = map_.find(target);
        return it == map_.end() ? target : it->second;
    }

    void Copy(const FieldType& type, const void* from, void* to) {
        switch (type.kind) {
            case FieldKind::ObjectRef: {
                GameObject* target = static_cast<const Ref<GameObject>*>(from)->get();
                // The downcast holds because Mirror maps a GameObject only to a GameObject.
                static_cast<Ref<GameObject>*>(to)->Reset(static_cast<GameObject*>(Remap(target)));
                return;
            }
            case FieldKind::ComponentRef:
                type.set_ref(to, Remap(type.get_ref(from)));
                return;
            case FieldKind::Array: {
                size_t n = type.size(from);
                // Resized before the elements are copied, because structs_ keeps addresses of
                // elements until the checks run; a later resize could leave those dangling.
                type.resize(to, n);
                // The accessor takes a mutable pointer, but the original's elements are only read.
                void* mfrom = const_cast<void*>(from);
                for (size_t i = 0; i < n; ++i) Copy(*type.element, type.at(mfrom, i), type.at(to, i));
                return;
            }
            case FieldKind::Struct: {
                // The whole value first (state the struct keeps beside its
                // fields), then the fields again so references remap.
                type.assign(to, from);
                if (const TypeInfo* info = FindStructType(type.struct_type)) {
                    // This recursion queues inner structs before the outer one is added, so the
                    // checks run from the inside out.
                    for (auto& f : info->fields) Copy(*f->type, f->Get(from), f->Get(to));
                    if (!info->after_load.empty()) structs_.push_back({info, to});
                }
                return;
            }
            default:
                type.assign(to, from);
                return;
        }
    }

    World& world_;
    std::unordered_map<const Object*, Object*> map_;
    std::vector<Pair> pairs_;
    std::vector<std::pair<const TypeInfo*, void*>> structs_;
};

}  // namespace

GameObject* CloneObject(World& world, const GameObject& original, Transform* parent, std::string& error,
                        std::string* skipped) {
    Cloner cloner(world);
    GameObject* copy = cloner.Mirror(original, parent, skipped);
    if (!cloner.CopyFields(error)) {
        // A refused copy is destroyed here, so the caller has nothing to clean up.
        world.Destroy(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace ym
