/*
 * Parses watch targets once and then reads them by name as the run goes on. Add checks a target
 * against the component registry and stores the path, the kind of value and, for registered
 * fields, the registry's field record. Sample asks Value for the present JSON text of each watch,
 * compares it with the text last logged and logs the differences. Since Value looks the object and
 * component up again each time, a target may be added before its object exists and follows it
 * through removal and return.
 */
#include "engine/app/watch_list.h"

#include "engine/scene/scene_writer.h"
#include "platform/debug.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym::app {
namespace {

using json = nlohmann::ordered_json;

// Lists what Add accepts after the dot: `enabled` and, for Rigidbody, `velocity` are added by hand
// because Add handles them without the registry's fields.
std::string FieldList(const TypeInfo& type) {
    std::string out = "enabled";
    for (auto& f : type.fields) out += ", " + f->name;
    if (type.name == "Rigidbody") out += ", velocity";
    return out;
}

}  // namespace

// Climbs from the object to its root, putting each parent's name in front: Wheel under Car under
// Yard gives "Yard/Car/Wheel". Siblings with equal names get equal paths.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (Transform* p = object.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

// The watch is stored after every check has passed, so a refused target leaves the list as it was.
bool WatchList::Add(const std::string& target, std::string& error) {
    Watch w;
    w.target = target;
    // Splitting at the last colon lets an object name hold colons: "A:B:tag" is path "A:B" and
    // value "tag". With no colon, substr takes the whole target and the kind stays ObjectShown.
    const size_t colon = target.rfind(':');
    w.path = target.substr(0, colon);
    auto refuse = [&](const std::string& why) {
        error = "--watch " + target + ": " + why;
        return false;
    };
    if (w.path.empty()) return refuse("the object path is empty");
    if (colon != std::string::npos) {
        const std::string what = target.substr(colon + 1);
        const size_t dot = what.find('.');
        const std::string head = what.substr(0, dot);
        const std::string field = dot == std::string::npos ? std::string() : what.substr(dot + 1);
        static const std::pair<const char*, Kind> kOwn[] = {
            {"active", Kind::Active}, {"activeInHierarchy", Kind::ActiveInHierarchy}, {"tag", Kind::Tag},
            {"parent", Kind::Parent}};
        static const std::pair<const char*, Kind> kTransform[] = {
            {"position", Kind::Position}, {"rotation", Kind::Rotation}, {"localPosition", Kind::LocalPosition},
            {"localRotation", Kind::LocalRotation}, {"localScale", Kind::LocalScale}};
        bool found = false;
        if (dot == std::string::npos) {
            for (auto& [name, kind] : kOwn) {
                if (what != name) continue;
                w.kind = kind;
                found = true;
            }
            if (!found)
                return refuse("expected active, activeInHierarchy, tag, parent, transform.FIELD or Component.field");
        } else if (head == "transform") {
            for (auto& [name, kind] : kTransform) {
                if (field != name) continue;
                w.kind = kind;
                found = true;
            }
            if (!found) return refuse("transform has no '" + field + "'; it has position, rotation, localPosition, localRotation, localScale");
        } else {
            const TypeInfo* type = FindComponentType(head);
            if (!type || !type->is_component) return refuse("no component type '" + head + "'");
            w.component = type->name;
            // These two come before the registry lookup because they are read through Component
            // and Rigidbody calls; the type check on velocity is what permits the cast in Value.
            if (field == "enabled") {
                w.kind = Kind::Enabled;
            } else if (field == "velocity" && type->name == "Rigidbody") {
                w.kind = Kind::Velocity;
            } else if (const FieldInfo* f = type->FindField(field)) {
                w.kind = Kind::Field;
                // Kept as a bare pointer, so the registry's field records must outlive this list.
                w.field = f;
            } else {
                return refuse(type->name + " has no field '" + field + "'; its fields: " + FieldList(*type));
            }
        }
    }
    watches_.push_back(std::move(w));
    return true;
}

std::string WatchList::Value(World& world, const Watch& w) const {
    GameObject* o = world.FindPath(w.path);
    if (!o || !o->alive()) return "(none)";
    const Transform& t = o->transform();
    Component* c = nullptr;
    // For component kinds, c is the first live component of the type or the method returns here;
    // the cases below may therefore use c without a null test.
    if (!w.component.empty()) {
        for (auto& candidate : o->components())
            if (candidate->alive() && w.component == candidate->type_name()) {
                c = candidate.get();
                break;
            }
        if (!c) return "(none)";
    }
    json v;
    switch (w.kind) {
        case Kind::ObjectShown:
        case Kind::ActiveInHierarchy: v = o->active_in_hierarchy(); break;
        case Kind::Active: v = o->active_self(); break;
        case Kind::Tag: v = o->tag(); break;
        // A root object gives JSON null, which stays distinct from the "(none)" of a missing
        // object.
        case Kind::Parent: v = t.parent() ? json(ObjectPath(t.parent()->gameObject())) : json(nullptr); break;
        case Kind::Position: v = Vec3Json(t.position()); break;
        case Kind::Rotation: v = EulerJson(t.rotation()); break;
        case Kind::LocalPosition: v = Vec3Json(t.local_position()); break;
        case Kind::LocalRotation: v = EulerJson(t.local_rotation()); break;
        case Kind::LocalScale: v = Vec3Json(t.local_scale()); break;
        case Kind::Enabled: v = c->enabled(); break;
        case Kind::Velocity: v = Vec3Json(static_cast<Rigidbody*>(c)->velocity()); break;
        case Kind::Field:
            // References are written as paths: an object as "Yard/Car", a component with its type
            // added, as "Yard/Car:Rigidbody".
            v = FieldValueJson(*w.field->type, w.field->Of(*c), [](GameObject* object, Component* component) {
                std::string path = ObjectPath(*object);
                return json(component ? path + ":" + component->type_name() : path);
            });
            break;
    }
    return v.dump();
}

void WatchList::Sample(World& world) {
    for (Watch& w : watches_) {
        std::string value = Value(world, w);
        // The texts are compared, not the values. `last` starts empty and Value returns non-empty
        // text, so the first sample logs every watch.
        if (value == w.last) continue;
        w.last = std::move(value);
        Debug::Log("watch " + w.target + " = " + w.last);
    }
}

}  // namespace ym::app
