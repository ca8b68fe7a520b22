// The registry's table. Types are recorded during static initialisation (in
// any order) and described on first lookup.
#include "platform/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace ym {
namespace {

struct Entry {
    explicit Entry(detail::Registration r) : registration(std::move(r)) {}
    detail::Registration registration;
    std::unique_ptr<TypeInfo> info;
    // True only while the describe callback runs, which is how Describe notices that it was
    // entered again for the same type.
    bool describing = false;
    std::string clash;  // another type registered under the same name
};

// by_type owns the entries, structs and components alike; components indexes the component types
// by name with plain pointers into it. An Entry sits behind a unique_ptr and none is erased here,
// so those pointers, and the TypeInfo pointers given to callers, survive a rehash. std::less<>
// lets a string_view be looked up without building a string.
struct Table {
    std::unordered_map<std::type_index, std::unique_ptr<Entry>> by_type;
    std::map<std::string, Entry*, std::less<>> components;
};

// A local static is built on the first call, so a registration that runs early in static
// initialisation still finds a constructed table.
Table& table() {
    static Table t;
    return t;
}

// Struct fields must name registered structs, at any depth.
void CheckFieldType(const FieldType& type, const std::string& field, std::string& problem) {
    // Only the first problem is kept, so once one is set the remaining fields are passed over.
    if (!problem.empty()) return;
    if (type.kind == FieldKind::Array) {
        CheckFieldType(*type.element, field, problem);
    } else if (type.kind == FieldKind::Struct) {
        const TypeInfo* s = FindStructType(type.struct_type);
        if (!s)
            problem = "field '" + field + "' has type " + type.name + ", which is not registered (YM_REGISTER_STRUCT)";
        else if (!s->problem.empty())
            problem = "field '" + field + "': " + s->problem;
    }
}

// Fills in the TypeInfo on the first call and returns the same pointer afterwards. A non-null
// result may still be unusable, so callers look at problem. A problem set by the describe callback
// wins over a name clash, and a clash wins over a bad field type.
const TypeInfo* Describe(Entry& e) {
    if (e.info) return e.info.get();
    if (e.describing) return nullptr;  // a type that inherits from itself, or structs nested in themselves
    e.describing = true;
    auto info = std::make_unique<TypeInfo>();
    info->name = e.registration.name;
    info->is_component = e.registration.is_component;
    info->cpp_type = e.registration.cpp_type;
    e.registration.describe(*info);
    e.describing = false;
    if (!e.clash.empty() && info->problem.empty()) info->problem = e.clash;
    // Stored before its fields are checked, so a struct may hold arrays of itself.
    TypeInfo* raw = info.get();
    e.info = std::move(info);
    for (auto& f : raw->fields) CheckFieldType(*f->type, f->name, raw->problem);
    return raw;
}

}  // namespace

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a string";
    }
    return "?";
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (auto& f : fields)
        if (f->name == field) return f.get();
    return nullptr;
}

// Among overloads the first in methods wins; the version taking an ArgKind picks a particular one.
const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method, ArgKind arg) const {
    for (auto& m : methods)
        if (m.name == method && m.arg == arg) return &m;
    return nullptr;
}

const TypeInfo* FindComponentType(std::string_view name) {
    auto& t = table();
    auto it = t.components.find(name);
    return it == t.components.end() ? nullptr : Describe(*it->second);
}

const TypeInfo* FindStructType(std::type_index type) {
    auto& t = table();
    auto it = t.by_type.find(type);
    // by_type holds components too, so they are turned away here: a component cannot serve as the
    // type of a struct field.
    if (it == t.by_type.end() || it->second->registration.is_component) return nullptr;
    return Describe(*it->second);
}

const TypeInfo* TypeOf(const Component& component) {
    const TypeInfo* info = FindComponentType(component.type_name());
    // A subclass that forgot YM_COMPONENT reports its base's name; it is not that type.
    if (!info || info->cpp_type != std::type_index(typeid(component))) return nullptr;
    return info;
}

const MethodInfo* FindMethod(std::string_view type, std::string_view method, ArgKind arg) {
    const TypeInfo* info = FindComponentType(type);
    return info ? info->FindMethod(method, arg) : nullptr;
}

const MethodInfo* FindMethod(std::string_view type, std::string_view method) {
    const TypeInfo* info = FindComponentType(type);
    return info ? info->FindMethod(method) : nullptr;
}

std::vector<std::string> RegisteredComponentNames() {
    std::vector<std::string> out;
    for (auto& [name, e] : table().components) out.push_back(name);
    return out;  // the map keeps them sorted
}

namespace detail {

// Drops the spaces, then keeps what follows the last "::", so "ym :: Text" becomes "ym::Text" and
// then "Text".
std::string ShortTypeName(const char* spelled) {
    std::string s(spelled);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    size_t colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

std::string CppTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is malloc'ed, hence free below. On failure the raw name is used instead,
    // and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return out;
}

// Returns false and changes nothing if the C++ type is already recorded. Names are compared for
// components only, because structs are found by type_index.
bool Register(Registration registration) {
    auto& t = table();
    if (t.by_type.count(registration.cpp_type)) return false;
    // Copied out first, because registration is moved from in the next statement.
    std::type_index key = registration.cpp_type;
    Entry* e = (t.by_type[key] = std::make_unique<Entry>(std::move(registration))).get();
    if (e->registration.is_component) {
        auto [slot, inserted] = t.components.try_emplace(e->registration.name, e);
        if (!inserted) {
            // Two C++ types under one name: neither can be told apart in a file.
            std::string clash = "component type '" + e->registration.name + "' is registered twice, by different C++ types";
            slot->second->clash = clash;
            // A type that was described earlier will not pass through the clash step of Describe
            // again, so its finished info is marked directly.
            if (slot->second->info && slot->second->info->problem.empty()) slot->second->info->problem = clash;
        }
    }
    return true;
}

// Unlike the Find functions, this accepts a component or a struct, and null means unrecorded or
// already being described.
const TypeInfo* DescribeNow(std::type_index type) {
    auto& t = table();
    auto it = t.by_type.find(type);
    return it == t.by_type.end() ? nullptr : Describe(*it->second);
}

}  // namespace detail
}  // namespace ym
