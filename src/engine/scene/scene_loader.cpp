/*
 * Turns a parsed scene or prefab document into live objects, with every problem recorded under its
 * JSON pointer. Build works in three passes: it creates objects and fills their fields, then
 * points references at their targets, then runs the AfterLoad checks. The first pass only notes
 * references in `fixups_` and checks in `checks_`, because a reference may name an object further
 * down the file and a check should see finished values. Both lists hold raw addresses of fields
 * and owners, so those must stay in place until Build returns. Reading goes on after a problem, to
 * report several at once, until the diagnostics are full.
 */
#include "engine/scene/scene_loader.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/scene/content_library.h"
#include "engine/scene/scene_format.h"

namespace ym {

using nlohmann::json;

namespace {

// An integer value: integer JSON numbers, and floats with no fraction.
bool GetInteger(const json& j, int64_t& out) {
    // Unsigned comes first because is_number_integer() is also true for unsigned numbers, and
    // get<int64_t>() would wrap one above the int64 maximum, such as 9223372036854775808, to a
    // negative value.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // 3.0 passes as 3 and 2.5 is refused. The bound lies just under 2^53 (about 9.007e15),
        // below which a double holds each integer exactly; it also keeps the cast defined and
        // stops infinity, which equals its own trunc().
        if (std::trunc(d) != d || std::fabs(d) > 9.0e15) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

// For ids and indexes: the refused number itself, else the kind of value.
std::string Refused(const json& j) { return j.is_number() ? j.dump() : JsonKindName(j); }

}  // namespace

// Words for the "got ..." half of the messages. Signed and unsigned numbers read the same to the
// file's author, and the default covers the library's binary and discarded values.
std::string JsonKindName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_float: return "a float";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        default: return "an unusable value";
    }
}

// The result is always false, so a bool function can record a problem and return in one statement;
// void callers ignore it.
bool SceneLoader::Fail(const JsonPath& path, std::string reason) {
    diag_.Add(path, std::move(reason));
    return false;
}

// Returns whether the diagnostics are free of problems. On false, objects already created stay in
// the world and their roots in `roots_`, so the caller has to destroy them. `parent` applies to
// the root objects and may be null.
bool SceneLoader::Build(const json& doc, Scene* scene, Transform* parent, bool prefab) {
    JsonPath root;
    if (!doc.is_object()) return Fail(root, "expected an object with \"objects\", got " + JsonKindName(doc));
    for (auto& [key, value] : doc.items()) {
        if (key == "format") {
            // Only an integer is accepted, so 1 passes and 1.0 does not. The problem is recorded
            // without returning, and the objects are still read for further ones.
            if (!value.is_number_integer() || value.get<int64_t>() != scene_format::kVersion)
                Fail(JsonPath(root, key), "unsupported format; this build reads format " +
                                              std::to_string(scene_format::kVersion));
        } else if (key != "objects") {
            Fail(JsonPath(root, key), "unknown key '" + key + "'");
        }
    }
    auto it = doc.find("objects");
    JsonPath objects(root, "objects");
    if (it == doc.end()) return Fail(root, "missing \"objects\"");
    if (!it->is_array()) return Fail(objects, "expected an array of objects, got " + JsonKindName(*it));
    // Checked before anything is created, so a prefab with no root or several leaves no objects
    // behind.
    if (prefab && it->size() != 1)
        return Fail(objects, "a prefab holds exactly one root object, this one has " + std::to_string(it->size()));

    for (size_t i = 0; i < it->size() && !diag_.full(); ++i)
        if (GameObject* o = BuildObject((*it)[i], JsonPath(objects, i), scene, parent)) roots_.push_back(o);
    // Runs even after other problems, so wrong references show up in the same report, but not once
    // the diagnostics are full: reading has then stopped early, and ids further down would look
    // missing.
    if (!diag_.full()) ResolveReferences();
    // Checks are held back unless everything before went well, so a hook does not complain about
    // values that were never read properly.
    if (diag_.ok()) RunChecks();
    return diag_.ok();
}

// Creates one object with its components and then its children, recursing as deep as the document
// nests. Null comes back only when `j` is not an object; any other problem is recorded and the
// object is still made, so the rest of its subtree gets checked too.
GameObject* SceneLoader::BuildObject(const json& j, const JsonPath& path, Scene* scene, Transform* parent) {
    if (!j.is_object()) {
        Fail(path, "expected an object, got " + JsonKindName(j));
        return nullptr;
    }
    const json* id = nullptr;
    const json* name = nullptr;
    const json* tag = nullptr;
    const json* active = nullptr;
    const json* transform = nullptr;
    const json* components = nullptr;
    const json* children = nullptr;
    // Keys are gathered first and used afterwards in a fixed order, because the JSON library
    // iterates them sorted by name: "children" would come before "components" and "name", though
    // the object needs its name on creation.
    for (auto& [key, value] : j.items()) {
        if (key == "id") id = &value;
        else if (key == "name") name = &value;
        else if (key == "tag") tag = &value;
        else if (key == "active") active = &value;
        else if (key == "transform") transform = &value;
        else if (key == "components") components = &value;
        else if (key == "children") children = &value;
        else Fail(JsonPath(path, key), "unknown key '" + key + "' in an object");
    }

    // Pointing at either this string or the one in the document avoids copying the name; it is
    // static so that the pointer outlives the branch below.
    static const std::string kDefaultName = "GameObject";
    const std::string* object_name = &kDefaultName;
    if (name) {
        if (name->is_string())
            object_name = &name->get_ref<const std::string&>();
        else
            Fail(JsonPath(path, "name"), "expected a string, got " + JsonKindName(*name));
    }
    GameObject* o = world_.CreateObject(*object_name, parent, scene);

    if (id) {
        int64_t v = 0;
        if (!GetInteger(*id, v) || v < 0) {
            // The object stays without an entry in `ids_`, so references to it fail as well.
            Fail(JsonPath(path, "id"), "expected an id (an integer, 0 or more), got " + Refused(*id));
        } else if (!ids_.emplace(v, o).second) {
            // emplace does not overwrite, so the first object with an id keeps it and later
            // references resolve to that one.
            Fail(JsonPath(path, "id"), "id " + std::to_string(v) + " is used by another object of this file");
        }
    }
    if (tag) {
        if (tag->is_string())
            o->set_tag(tag->get<std::string>());
        else
            Fail(JsonPath(path, "tag"), "expected a string, got " + JsonKindName(*tag));
    }
    if (active) {
        if (active->is_boolean()) {
            // Only false needs a call, as active is the default. It is applied before any
            // component is added.
            if (!active->get<bool>()) o->SetActive(false);
        } else {
            Fail(JsonPath(path, "active"), "expected a bool, got " + JsonKindName(*active));
        }
    }
    if (transform) ReadTransform(*transform, JsonPath(path, "transform"), o->transform());

    if (components) {
        JsonPath cpath(path, "components");
        if (!components->is_array()) {
            Fail(cpath, "expected an array of components, got " + JsonKindName(*components));
        } else {
            for (size_t i = 0; i < components->size() && !diag_.full(); ++i)
                ReadComponent((*components)[i], JsonPath(cpath, i), *o);
        }
    }
    if (children) {
        JsonPath chpath(path, "children");
        if (!children->is_array()) {
            Fail(chpath, "expected an array of objects, got " + JsonKindName(*children));
        } else {
            // A child gets no scene, only its parent, and is left out of `roots_`; whoever
            // destroys the roots reaches it through the parent.
            for (size_t i = 0; i < children->size() && !diag_.full(); ++i)
                BuildObject((*children)[i], JsonPath(chpath, i), nullptr, &o->transform());
        }
    }
    return o;
}

// Reads `min` to `max` numbers into `out`, which must have room for `max`. A shorter array leaves
// the remaining slots as the caller set them. After a false result `out` may be partly written, so
// callers use it only on true. `what` completes the message: "expected 3 numbers, got an array of
// 2".
bool SceneLoader::ReadFloats(const json& j, const JsonPath& path, size_t min, size_t max, float* out,
                             const char* what) {
    if (!j.is_array() || j.size() < min || j.size() > max)
        return Fail(path, std::string("expected ") + what + ", got " + JsonKindName(j) +
                              (j.is_array() ? " of " + std::to_string(j.size()) : std::string()));
    for (size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        if (!e.is_number()) return Fail(JsonPath(path, i), "expected a number, got " + JsonKindName(e));
        double d = e.get<double>();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too. A number like 1e39 fits a double but exceeds FLT_MAX (about 3.4e38), and
        // converting it would be undefined.
        if (!(std::fabs(d) <= FLT_MAX)) return Fail(JsonPath(path, i), "number out of range for a float");
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Each key is applied by itself: a missing or refused one leaves that part of the transform as it
// was, while the others still take effect.
void SceneLoader::ReadTransform(const json& j, const JsonPath& path, Transform& t) {
    if (!j.is_object()) {
        Fail(path, "expected an object, got " + JsonKindName(j));
        return;
    }
    for (auto& [key, value] : j.items()) {
        JsonPath p(path, key);
        float v[3];
        if (key == "position") {
            if (ReadFloats(value, p, 3, 3, v, "3 numbers")) t.set_local_position({v[0], v[1], v[2]});
        } else if (key == "rotation") {
            if (ReadFloats(value, p, 3, 3, v, "3 Euler angles in degrees"))
                t.set_local_rotation(math::Euler(v[0], v[1], v[2]));
        } else if (key == "scale") {
            if (ReadFloats(value, p, 3, 3, v, "3 numbers")) t.set_local_scale({v[0], v[1], v[2]});
        } else {
            Fail(p, "unknown key '" + key + "' in a transform");
        }
    }
}

// Creates one component, adds it to `owner` and fills its fields. Until the type is proven usable
// nothing is added, so a failure up to that point leaves the object without this component.
void SceneLoader::ReadComponent(const json& j, const JsonPath& path, GameObject& owner) {
    if (!j.is_object()) {
        Fail(path, "expected a component object, got " + JsonKindName(j));
        return;
    }
    const json* type = nullptr;
    const json* enabled = nullptr;
    const json* fields = nullptr;
    for (auto& [key, value] : j.items()) {
        if (key == "type") type = &value;
        else if (key == "enabled") enabled = &value;
        else if (key == "fields") fields = &value;
        else Fail(JsonPath(path, key), "unknown key '" + key + "' in a component");
    }
    if (!type || !type->is_string()) {
        Fail(JsonPath(path, "type"), "expected the component's type name");
        return;
    }
    // A reference into the document, valid because the document is const and outlives this call.
    const std::string& type_name = type->get_ref<const std::string&>();
    const TypeInfo* info = FindComponentType(type_name);
    if (!info) {
        Fail(JsonPath(path, "type"), "unknown component type '" + type_name + "'");
        return;
    }
    if (!info->problem.empty()) {
        Fail(JsonPath(path, "type"), "component type '" + type_name + "' is unusable: " + info->problem);
        return;
    }
    if (!info->create) {
        Fail(JsonPath(path, "type"), "component type '" + type_name + "' is abstract and cannot be created");
        return;
    }
    std::unique_ptr<Component> made = info->create();
    // The instance must report the name it was registered under, since ResolveReferences finds
    // components by type_name(). A class that inherits its base's name would be missed, or taken
    // for the base.
    if (type_name != made->type_name()) {
        Fail(JsonPath(path, "type"), "component type '" + type_name + "' reports its name as '" +
                                         made->type_name() + "' (missing YM_COMPONENT?)");
        return;
    }
    // The object takes ownership here; `c` is only a borrowed pointer, used below and kept in
    // `checks_`.
    Component* c = owner.AddComponent(std::move(made), info->callbacks, info->execution_order);
    if (enabled) {
        if (!enabled->is_boolean())
            Fail(JsonPath(path, "enabled"), "expected a bool, got " + JsonKindName(*enabled));
        else if (!enabled->get<bool>())
            c->set_enabled(false);
    }
    if (fields) ReadFields(*info, c, *fields, JsonPath(path, "fields"));
    // Added after ReadFields, which queues the checks of nested structs, so a struct's hooks run
    // before those of the component holding it. The path is stored as text because the JsonPath
    // chain lives on the stack and is gone when the checks run.
    if (!info->after_load.empty()) checks_.push_back({info, c, path.str()});
}

// Serves components and structs alike: `owner` is the address of the instance that `type`
// describes, and Get() turns it into the address of one field. Fields the file does not mention
// are not touched and keep their defaults; an unknown one is reported and the rest are still read.
void SceneLoader::ReadFields(const TypeInfo& type, void* owner, const json& j, const JsonPath& path) {
    if (!j.is_object()) {
        Fail(path, "expected an object of fields, got " + JsonKindName(j));
        return;
    }
    for (auto& [key, value] : j.items()) {
        JsonPath p(path, key);
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            Fail(p, type.name + " has no field '" + key + "'");
            continue;
        }
        ReadValue(*f->type, f->Get(owner), value, p);
        if (diag_.full()) return;
    }
}

// Writes one JSON value into the field at `value`, whose real type must be the one `type.kind`
// stands for, as the casts rely on it. Plain numbers, strings and vectors keep their old value
// when refused, whereas references, assets and prefabs are cleared first and end up empty.
void SceneLoader::ReadValue(const FieldType& type, void* value, const json& j, const JsonPath& path) {
    auto wrong = [&](const char* expected) { Fail(path, std::string("expected ") + expected + ", got " + JsonKindName(j)); };
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return wrong("a bool");
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case FieldKind::Int: {
            int64_t v = 0;
            if (!GetInteger(j, v)) return wrong("an int");
            // Tested on the 64-bit value before narrowing: 2147483648 passes GetInteger but is one
            // above the int32 maximum.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                Fail(path, "integer " + std::to_string(v) + " out of range for an int");
                return;
            }
            *static_cast<int32_t*>(value) = static_cast<int32_t>(v);
            return;
        }
        case FieldKind::Float: {
            // Any JSON number will do, so 90 is read as 90.0.
            if (!j.is_number()) return wrong("a float");
            double d = j.get<double>();
            if (!(std::fabs(d) <= FLT_MAX)) {
                Fail(path, "number out of range for a float");
                return;
            }
            *static_cast<float*>(value) = static_cast<float>(d);
            return;
        }
        case FieldKind::String:
            if (!j.is_string()) return wrong("a string");
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case FieldKind::Vec2: {
            float v[2];
            if (ReadFloats(j, path, 2, 2, v, "2 numbers")) *static_cast<Vec2*>(value) = {v[0], v[1]};
            return;
        }
        case FieldKind::Vec3: {
            float v[3];
            if (ReadFloats(j, path, 3, 3, v, "3 numbers")) *static_cast<Vec3*>(value) = {v[0], v[1], v[2]};
            return;
        }
        case FieldKind::Vec4: {
            float v[4];
            if (ReadFloats(j, path, 4, 4, v, "4 numbers")) *static_cast<Vec4*>(value) = {v[0], v[1], v[2], v[3]};
            return;
        }
        case FieldKind::Quat: {
            float v[3];
            if (ReadFloats(j, path, 3, 3, v, "3 Euler angles in degrees"))
                *static_cast<Quat*>(value) = math::Euler(v[0], v[1], v[2]);
            return;
        }
        case FieldKind::Color: {
            // Alpha starts at 1, so [1, 0, 0] gives an opaque red: ReadFloats fills three slots
            // and leaves the fourth.
            float v[4] = {1, 1, 1, 1};
            if (ReadFloats(j, path, 3, 4, v, "a colour [r, g, b] or [r, g, b, a]")) type.set_color(value, v);
            return;
        }
        case FieldKind::Enum: {
            int64_t v = 0;
            if (!GetInteger(j, v)) return wrong("an integer (enum)");
            // The bounds come from the field's type, and the test must precede set_int, which
            // takes the full 64-bit value.
            if (v < type.int_min || v > type.int_max) {
                Fail(path, "integer " + std::to_string(v) + " out of range for " + type.name);
                return;
            }
            type.set_int(value, v);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            ReadReference(type, value, j, path);
            return;
        case FieldKind::Asset: {
            AssetRefView a = type.asset(value);
            a.path->clear();
            a.file->clear();
            if (j.is_null()) return;
            if (!j.is_string()) return wrong("an asset path");
            const std::string& p = j.get_ref<const std::string&>();
            if (p.empty()) return;
            std::string full, reason;
            // Without a library there is no folder to resolve against: the path is accepted as
            // written and `file` stays empty. With one, `path` keeps the text from the document
            // and `file` gets the resolved path.
            if (library_ && !library_->ResolveAsset(p, full, reason)) {
                Fail(path, reason);
                return;
            }
            *a.path = p;
            *a.file = library_ ? full : std::string();
            return;
        }
        case FieldKind::Prefab: {
            Prefab& prefab = *static_cast<Prefab*>(value);
            prefab = Prefab();
            if (j.is_null()) return;
            if (!j.is_string()) return wrong("a prefab path");
            const std::string& p = j.get_ref<const std::string&>();
            if (p.empty()) return;
            if (!library_) {
                Fail(path, "prefab '" + p + "' cannot be loaded outside a content folder");
                return;
            }
            std::string reason;
            // Only names the prefab; its content is loaded when the Prefab is first tested or
            // instantiated. A name that is refused fails here, while the pointer to the value is
            // still known.
            auto t = library_->NamePrefab(p, reason);
            if (!t) {
                Fail(path, reason);
                return;
            }
            // The last argument records the place that names the prefab, such as
            // "scenes/Level3.json: /objects/3/components/1/fields/truck", for a message that may
            // come long after loading.
            prefab = Prefab(p, std::move(t), diag_.file() + ": " + path.str());
            return;
        }
        case FieldKind::SceneName: {
            SceneName& s = *static_cast<SceneName*>(value);
            if (j.is_null()) {
                s.name.clear();
                return;
            }
            if (!j.is_string()) return wrong("a scene name");
            const std::string& n = j.get_ref<const std::string&>();
            // The name can only be checked against a build list. An empty name means no scene and
            // always passes, as does any name when there is no library or no list.
            if (!n.empty() && library_ && library_->has_build_list() && !library_->HasScene(n)) {
                Fail(path, "scene '" + n + "' is not in the build list");
                return;
            }
            s.name = n;
            return;
        }
        case FieldKind::Array: {
            if (!j.is_array()) return wrong("an array");
            // The array gets its final length before any element is read. Elements may queue their
            // own addresses in `fixups_` and `checks_`, and a later resize could move them and
            // leave those pointers dangling.
            type.resize(value, j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                ReadValue(*type.element, type.at(value, i), j[i], JsonPath(path, i));
                if (diag_.full()) return;
            }
            return;
        }
        case FieldKind::Struct: {
            const TypeInfo* info = FindStructType(type.struct_type);
            if (!info) {
                Fail(path, "struct type " + type.name + " is not registered");
                return;
            }
            ReadFields(*info, value, j, path);
            // `value` points into the component or array that holds the struct, which is why the
            // holder must not move before RunChecks.
            if (!info->after_load.empty()) checks_.push_back({info, value, path.str()});
            return;
        }
    }
}

// Clears the field, checks the shape of the reference and queues it; the target is looked up later
// by ResolveReferences. Null and refused references therefore both leave the field empty.
void SceneLoader::ReadReference(const FieldType& type, void* value, const json& j, const JsonPath& path) {
    const bool to_component = type.kind == FieldKind::ComponentRef;
    if (to_component)
        type.set_ref(value, nullptr);
    else
        static_cast<Ref<GameObject>*>(value)->Reset();
    if (j.is_null()) return;
    const char* shape = to_component ? "a component reference {\"object\": id, \"component\": \"Type\"} or null"
                                     : "an object reference {\"object\": id} or null";
    if (!j.is_object()) {
        Fail(path, std::string("expected ") + shape + ", got " + JsonKindName(j));
        return;
    }
    // The id starts at -1, which no accepted reference can have, since negative ids are refused
    // below.
    RefFixup fix{&type, value, -1, {}, 0, {}};
    bool have_id = false;
    for (auto& [key, v] : j.items()) {
        JsonPath p(path, key);
        if (key == "object") {
            if (!GetInteger(v, fix.id) || fix.id < 0) {
                Fail(p, "expected an object id (an integer, 0 or more), got " + Refused(v));
                return;
            }
            // Tracked apart from the id so that a reference such as {"component": "Text"} is
            // reported as lacking its object.
            have_id = true;
        } else if (to_component && key == "component") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                Fail(p, "expected a component type name, got " + JsonKindName(v));
                return;
            }
            fix.component = v.get<std::string>();
        } else if (to_component && key == "index") {
            int64_t i = 0;
            if (!GetInteger(v, i) || i < 0) {
                Fail(p, "expected an index (an integer, 0 or more), got " + Refused(v));
                return;
            }
            fix.index = static_cast<size_t>(i);
        } else {
            Fail(p, "unknown key '" + key + "' in a reference; expected " + shape);
            return;
        }
    }
    if (!have_id) {
        Fail(path, std::string("missing \"object\"; expected ") + shape);
        return;
    }
    // ResolveReferences takes an empty component name to mean an object reference, so a component
    // reference without one must not get into the queue.
    if (to_component && fix.component.empty()) {
        Fail(path, "missing \"component\": which component of the object (the field wants a " + type.target_type +
                       ")");
        return;
    }
    fix.path = path.str();
    fixups_.push_back(std::move(fix));
}

// Runs after all objects exist, so the order of objects in the file does not matter. A reference
// that fails is reported at its own path and stays empty, and the loop goes on to the next.
void SceneLoader::ResolveReferences() {
    for (auto& fix : fixups_) {
        auto it = ids_.find(fix.id);
        if (it == ids_.end()) {
            diag_.AddAt(fix.path, "no object with id " + std::to_string(fix.id) + " in this file");
            continue;
        }
        GameObject* target = it->second;
        if (fix.component.empty()) {
            static_cast<Ref<GameObject>*>(fix.storage)->Reset(target);
            continue;
        }
        Component* found = nullptr;
        size_t seen = 0;
        for (auto& c : target->components()) {
            if (fix.component != c->type_name()) continue;
            // `seen` counts only components of the named type. On an object with Text, Image and
            // Text, index 1 skips the first Text (seen 0), passes over Image and stops at the
            // second Text (seen 1).
            if (seen++ == fix.index) {
                found = c.get();
                break;
            }
        }
        std::string on = " on object " + std::to_string(fix.id) + " ('" + target->name() + "')";
        if (!found) {
            diag_.AddAt(fix.path, "no component " + fix.component +
                                      (fix.index ? " #" + std::to_string(fix.index) : std::string()) + on);
            continue;
        }
        // The component exists under the name given, but the field may want another type; set_ref
        // must not be reached with one it does not accept.
        if (!fix.type->accepts(*found)) {
            diag_.AddAt(fix.path, "component " + fix.component + on + " is not a " + fix.type->target_type);
            continue;
        }
        fix.type->set_ref(fix.storage, found);
    }
}

// Runs the hooks in the order the checks were queued: nested structs before their component, an
// object's components before those of its children. The first hook to refuse ends that owner's
// check, as later hooks may build on earlier ones, and the next owner is still checked.
void SceneLoader::RunChecks() {
    for (auto& check : checks_) {
        for (auto& hook : check.type->after_load) {
            std::string error;
            if (!hook(check.owner, error)) {
                // A hook that refuses without an explanation still yields a readable problem,
                // built from the type's name.
                diag_.AddAt(check.path, error.empty() ? check.type->name + " refused its values" : error);
                break;
            }
        }
        if (diag_.full()) return;
    }
}

}  // namespace ym
