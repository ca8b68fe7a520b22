/*
 * Turns live object trees into an ordered JSON document plus a list of warnings. A save makes two
 * passes over the alive objects: the first gives out ids, the second writes, so a reference can
 * name an object that comes later in the document. Field values go through one recursive function
 * that hands references to a callback, so a caller with its own reference form still gets the same
 * form for all other values. Values at their defaults are mostly left out of objects and
 * transforms, while a component's registered fields are written whatever they hold.
 */
#include "engine/scene/scene_writer.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/atomic_file.h"
#include "engine/scene/scene_format.h"
#include "platform/registry.h"

namespace ym {

using json = nlohmann::ordered_json;

namespace {

// The shortest decimal that reads back as the same float, as a double, so the
// text shows 0.1 rather than 0.10000000149011612.
// The fewest significant digits that read back exactly (nine always do).
double FloatValue(float f) {
    char buf[32];
    // The round trip is tested in float but the result is parsed as double. 0.1f passes at one
    // digit and yields the double 0.1; a third as a float fails at seven digits (0.3333333) and
    // passes at eight (0.33333334).
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) return std::strtod(buf, nullptr);
    }
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return std::strtod(buf, nullptr);
}

// Euler angles to 0.001 degree in [0, 360): a value read back and written
// again lands on the same number, whatever the float noise of the round trip.
json EulerValue(const Quat& q) {
    Vec3 e = math::EulerAngles(q);
    json out = json::array();
    for (int i = 0; i < 3; ++i) {
        double d = std::round(static_cast<double>(e[i]) * 1000.0) / 1000.0;
        // Rounding can reach a full turn: 359.9996 becomes 360.0 and is written as 0. Only this
        // upper edge is handled here, so the range otherwise rests on what EulerAngles returns.
        if (d >= 360.0) d -= 360.0;
        if (d == 0.0) d = 0.0;  // no "-0"
        out.push_back(d);
    }
    return out;
}

// Reads n consecutive floats. Callers pass the address of a vector's x, so this relies on the
// components lying side by side in memory.
json Floats(const float* v, int n) {
    json out = json::array();
    for (int i = 0; i < n; ++i) out.push_back(FloatValue(v[i]));
    return out;
}

// Serves whole components and nested structs alike, and recurses with FieldValueJson when a field
// is itself a struct.
json StructJson(const TypeInfo& type, const void* owner, const ReferenceWriter& refer) {
    json out = json::object();
    for (auto& f : type.fields) out[f->name] = FieldValueJson(*f->type, f->Get(owner), refer);
    return out;
}

// Holds the state of one save: the ids given out so far and the result being filled. Save moves
// the result out, so an instance is good for one call.
class Writer {
public:
    SaveResult Save(const std::vector<GameObject*>& roots) {
        // Every root is numbered before any is written, so the first tree can refer into the last.
        // Null and dead roots are skipped in both loops. The trees must not overlap: an object
        // reached twice would be written twice under one id.
        for (GameObject* r : roots)
            if (r && r->alive()) Number(r);
        json objects = json::array();
        for (GameObject* r : roots)
            if (r && r->alive()) objects.push_back(WriteObject(*r));
        result_.document = json::object();
        result_.document["format"] = scene_format::kVersion;
        result_.document["objects"] = std::move(objects);
        return std::move(result_);
    }

private:
    // Numbers parents before children: a root with two children gets 1, 2 and 3. The alive filter
    // must match the one in WriteObject, whose lookup with at() throws for an object that has no
    // id.
    void Number(GameObject* o) {
        ids_[o] = next_id_++;
        for (GameObject* c : o->transform().children())
            if (c->alive()) Number(c);
    }

    json WriteObject(GameObject& o) {
        json j = json::object();
        j["id"] = ids_.at(&o);
        j["name"] = o.name();
        if (o.tag() != "Untagged") j["tag"] = o.tag();
        if (!o.active_self()) j["active"] = false;

        const Transform& t = o.transform();
        json tr = json::object();
        // Position and scale are compared exactly, but rotation is compared after rounding, so a
        // turn too small to survive three decimals leaves no key.
        if (t.local_position() != Vec3(0, 0, 0)) tr["position"] = Floats(&t.local_position().x, 3);
        json euler = EulerValue(t.local_rotation());
        if (euler != json::array({0.0, 0.0, 0.0})) tr["rotation"] = std::move(euler);
        if (t.local_scale() != Vec3(1, 1, 1)) tr["scale"] = Floats(&t.local_scale().x, 3);
        if (!tr.empty()) j["transform"] = std::move(tr);

        json comps = json::array();
        for (auto& c : o.components()) {
            if (!c->alive()) continue;
            // An unregistered component costs only itself and a warning; the rest of the object is
            // still saved.
            const TypeInfo* info = TypeOf(*c);
            if (!info) {
                result_.warnings.push_back("object '" + o.name() + "': component " + c->type_name() +
                                           " is not registered and was not saved");
                continue;
            }
            json cj = json::object();
            cj["type"] = info->name;
            if (!c->enabled()) cj["enabled"] = false;
            json fields = StructJson(*info, c.get(), [this](GameObject* object, Component* component) {
                return component ? ComponentRef(component) : ObjectRef(object);
            });
            if (!fields.empty()) cj["fields"] = std::move(fields);
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);

        json children = json::array();
        for (GameObject* c : t.children())
            if (c->alive()) children.push_back(WriteObject(*c));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

    json Value(const FieldType& type, const void* v) {
        return FieldValueJson(type, v, [this](GameObject* object, Component* component) {
            return component ? ComponentRef(component) : ObjectRef(object);
        });
    }

    // Gives null for no target, and null with a warning for a target that was not numbered in this
    // save.
    json ObjectRef(GameObject* target) {
        if (!target) return nullptr;
        auto it = ids_.find(target);
        if (it == ids_.end()) {
            result_.warnings.push_back("a reference to '" + target->name() +
                                       "', which is not among the saved objects, was written as null");
            return nullptr;
        }
        json j = json::object();
        j["object"] = it->second;
        return j;
    }

    json ComponentRef(Object* target) {
        auto* c = static_cast<Component*>(target);
        if (!c) return nullptr;
        GameObject& owner = c->gameObject();
        auto it = ids_.find(&owner);
        if (it == ids_.end()) {
            result_.warnings.push_back("a reference to a " + std::string(c->type_name()) + " of '" + owner.name() +
                                       "', which is not among the saved objects, was written as null");
            return nullptr;
        }
        // The index counts alive components of the same type name that stand before the target.
        // Dead ones are not written, so they must not count: with a live, a dead and then the
        // target component of one type, the index is 1. A missing index means the first.
        size_t index = 0;
        for (auto& other : owner.components()) {
            if (other.get() == c) break;
            if (other->alive() && std::string_view(other->type_name()) == c->type_name()) ++index;
        }
        json j = json::object();
        j["object"] = it->second;
        j["component"] = c->type_name();
        if (index > 0) j["index"] = index;
        return j;
    }

    SaveResult result_;
    std::unordered_map<const GameObject*, int64_t> ids_;
    int64_t next_id_ = 1;
};

}  // namespace

json Vec3Json(const Vec3& v) { return Floats(&v.x, 3); }

json EulerJson(const Quat& q) { return EulerValue(q); }

// The kind alone decides how v is cast, with no check, so v must point at storage of exactly that
// type.
json FieldValueJson(const FieldType& type, const void* v, const ReferenceWriter& refer) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(v);
        case FieldKind::Int: return *static_cast<const int32_t*>(v);
        case FieldKind::Float: return FloatValue(*static_cast<const float*>(v));
        case FieldKind::String: return *static_cast<const std::string*>(v);
        case FieldKind::Vec2: return Floats(&static_cast<const Vec2*>(v)->x, 2);
        case FieldKind::Vec3: return Floats(&static_cast<const Vec3*>(v)->x, 3);
        case FieldKind::Vec4: return Floats(&static_cast<const Vec4*>(v)->x, 4);
        case FieldKind::Quat: return EulerValue(*static_cast<const Quat*>(v));
        case FieldKind::Color: {
            // Read through the type's own accessor, so no colour layout is assumed here.
            float c[4];
            type.get_color(v, c);
            return Floats(c, 4);
        }
        case FieldKind::Enum: return type.get_int(v);
        case FieldKind::ObjectRef: {
            // Empty references become null here, so the callback always receives an object, and a
            // null component tells it that the reference is to the object itself.
            GameObject* target = static_cast<const Ref<GameObject>*>(v)->get();
            return target ? refer(target, nullptr) : json(nullptr);
        }
        case FieldKind::ComponentRef: {
            auto* c = static_cast<Component*>(type.get_ref(v));
            return c ? refer(&c->gameObject(), c) : json(nullptr);
        }
        case FieldKind::Asset: return *type.asset(const_cast<void*>(v)).path;
        case FieldKind::Prefab: return static_cast<const Prefab*>(v)->path();
        case FieldKind::SceneName: return static_cast<const SceneName*>(v)->name;
        case FieldKind::Array: {
            json out = json::array();
            // The element accessor takes a mutable pointer; the elements are only read.
            void* mv = const_cast<void*>(v);
            size_t n = type.size(v);
            for (size_t i = 0; i < n; ++i) out.push_back(FieldValueJson(*type.element, type.at(mv, i), refer));
            return out;
        }
        case FieldKind::Struct: {
            // A struct type that the registry does not find is written as an empty object.
            const TypeInfo* info = FindStructType(type.struct_type);
            return info ? StructJson(*info, v, refer) : json::object();
        }
    }
    return nullptr;
}

// A fresh Writer for each call, so ids start at 1 in every document.
SaveResult SaveObjects(const std::vector<GameObject*>& roots) { return Writer().Save(roots); }

SaveResult SaveScene(const Scene& scene) { return SaveObjects(scene.root_objects()); }

std::string DocumentText(const json& document) { return document.dump(2) + "\n"; }

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    return WriteFileAtomically(path, text, error);
}

}  // namespace ym
