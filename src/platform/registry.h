#pragma once
// The component registry: each component type declares once, in its .cpp file,
// the fields that scene files set and the methods that buttons may call.
// Loading, saving, cloning and the scene checker all work from this table.
//
//   // level_manager.cpp
//   YM_REGISTER(LevelManager, [](auto& t) {
//       t.Field("timeLeft", &LevelManager::timeLeft);          // float
//       t.Field("TimerText", &LevelManager::TimerText);        // Ref<Text>: a component reference
//       t.Field("MissionPanel", &LevelManager::MissionPanel);  // Ref<GameObject>
//       t.Method("StartTimer", &LevelManager::StartTimer);     // void()
//       t.Method("SetSpeed", &LevelManager::SetSpeed);         // void(float)
//   });
//   YM_REGISTER(Image, [](auto& t) { Inherit<Graphic>(t); t.Field("fillAmount", &Image::fill_amount_); });
//
// The class needs `YM_COMPONENT(LevelManager)` (its type_name() must equal the
// registered name) and a default constructor. Private members can be
// registered when the class befriends the describer: `YM_REGISTRY_FRIEND`.
// Use YM_REGISTER at global scope or inside namespace ym.
//
// Field types: bool, int32_t, float, std::string, Vec2, Vec3, Vec4, Quat
// (written as Euler degrees), any colour struct with float members r, g, b, a
// (ym::Color in platform/ui.h), enums (written as their integer), Ref<GameObject>,
// Ref<T> for any component type T (base classes too), asset references
// (AudioClipRef, SpriteRef, MeshRef, MaterialRef, FontRef, TextureRef, AnimationRef), Prefab
// (platform/prefab.h), SceneName, std::vector of any of these, and plain structs
// declared with YM_REGISTER_STRUCT (for example a button's persistent calls).
//
// A type may add an AfterLoad check, run once all references of the file are
// resolved (at scene load, prefab instantiation, cloning and in the checker);
// returning false with a reason makes the file fail to load. This is how a
// button's calls resolve their method and report an unknown one as a scene error:
//
//   YM_REGISTER_STRUCT(PersistentCall, [](auto& s) {
//       s.Field("target", &PersistentCall::target);
//       s.Field("method", &PersistentCall::method);
//       s.AfterLoad([](PersistentCall& c, std::string& error) {
//           const MethodInfo* m = c.target ? FindMethod(c.target->type_name(), c.method, ArgKind::None) : nullptr;
//           if (!m) { error = "no method '" + c.method + "' on the target"; return false; }
//           c.invoke = [m](Component& target, const CallArgument&) { m->Invoke(target); };
//           return true;
//       });
//   });
//
// Struct checks run before the check of the component holding them.
// Methods: void() or void(int32_t / float / std::string, by value or const&),
// any return type; Invoke refuses (returns false) a target of another type.
//
// Registration and the linker: YM_REGISTER leaves a static object in the .cpp
// that records the type in a function-local table, so the order of static
// initialisation does not matter, and the field lists are only built on first
// use, after main has begun. A static library member that nothing references is
// not linked at all, though, and its types then go missing: link component
// libraries whole (`ym_use_components(target scope lib...)`, defined by the
// top-level CMakeLists). A type that is missing shows up
// as "unknown component type" in `yardmaster check-scenes`, which runs in the
// real binary, so a dropped registration cannot go unnoticed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/prefab.h"

namespace ym {

// ---------------------------------------------------------------- value types

enum class AssetKind : uint8_t { AudioClip, Sprite, Mesh, Material, Font, Texture, Animation };

// A file under the content folder, named by its path relative to it
// ("audio/horn.wav"). Names starting with "builtin:" are assets the engine
// makes itself (for example "builtin:cube"). The loader checks that the path
// stays inside the content folder and that the file exists, and fills `file`
// with the path to open.
template <AssetKind K>
struct Asset {
    std::string path;  // as written in the scene file; empty for none
    std::string file;  // filled at load: the file to open; empty for builtins and none
    bool empty() const { return path.empty(); }
    bool builtin() const { return path.rfind("builtin:", 0) == 0; }
    friend bool operator==(const Asset& a, const Asset& b) { return a.path == b.path; }
};
using AudioClipRef = Asset<AssetKind::AudioClip>;
using SpriteRef = Asset<AssetKind::Sprite>;
using MeshRef = Asset<AssetKind::Mesh>;
using MaterialRef = Asset<AssetKind::Material>;
using FontRef = Asset<AssetKind::Font>;
using TextureRef = Asset<AssetKind::Texture>;
using AnimationRef = Asset<AssetKind::Animation>;  // an animator controller file ("anim/gate.json")

// The name of a scene of the build list. Unlike a plain string field, the
// loader refuses a name that is not in the build list.
struct SceneName {
    std::string name;
    bool empty() const { return name.empty(); }
    operator const std::string&() const { return name; }
    friend bool operator==(const SceneName& a, const SceneName& b) { return a.name == b.name; }
};

// ---------------------------------------------------------------- descriptions

enum class FieldKind : uint8_t {
    Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Enum,
    ObjectRef, ComponentRef, Asset, Prefab, SceneName, Array, Struct,
};

struct AssetRefView {
    AssetKind kind;
    std::string* path;
    std::string* file;
};

// How one C++ field type is stored. Made once per type by FieldTypeOf<V>();
// the operations are filled only for the kinds that need them.
struct FieldType {
    FieldKind kind = FieldKind::Bool;
    std::string name;  // for messages: "float", "Ref<Text>", "array of Ref<Text>"
    // Color.
    void (*get_color)(const void* value, float out[4]) = nullptr;
    void (*set_color)(void* value, const float in[4]) = nullptr;
    // Enum (also carries the range of the underlying type).
    int64_t (*get_int)(const void* value) = nullptr;
    void (*set_int)(void* value, int64_t v) = nullptr;
    int64_t int_min = 0, int_max = 0;
    // ComponentRef: the target is checked against the referenced type.
    Object* (*get_ref)(const void* value) = nullptr;
    void (*set_ref)(void* value, Object* target) = nullptr;
    bool (*accepts)(const Component& c) = nullptr;
    std::string target_type;  // "Text", or the C++ type for unregistered bases
    // Asset.
    AssetRefView (*asset)(void* value) = nullptr;
    // Array.
    const FieldType* element = nullptr;
    size_t (*size)(const void* value) = nullptr;
    void (*resize)(void* value, size_t n) = nullptr;
    void* (*at)(void* value, size_t i) = nullptr;
    // Struct: found by C++ type, on first use.
    std::type_index struct_type{typeid(void)};
    // Any kind: copy a value of this type.
    void (*assign)(void* dst, const void* src) = nullptr;
};

// One declared field. `owner` is the Component* for component types and the
// struct itself for struct types.
struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    virtual ~FieldInfo() = default;
    virtual void* Get(void* owner) const = 0;
    const void* Get(const void* owner) const { return Get(const_cast<void*>(owner)); }
    void* Of(Component& component) const { return Get(static_cast<void*>(&component)); }
};

// Arguments of button-callable methods.
enum class ArgKind : uint8_t { None, Int, Float, String };
const char* ArgKindName(ArgKind kind);

struct MethodArg {
    int32_t int_value = 0;
    float float_value = 0.0f;
    std::string string_value;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Calls the method on `target`; false (and nothing called) when the target
    // is not of the declaring type.
    bool Invoke(Component& target, const MethodArg& argument = {}) const { return call(target, argument); }
    std::function<bool(Component&, const MethodArg&)> call;
};

// A registered component or struct type.
struct TypeInfo {
    std::string name;
    bool is_component = false;
    std::type_index cpp_type{typeid(void)};
    // Components: a fresh instance, its per-frame call bits and execution order.
    // Empty for abstract types, which can be referenced but not created.
    std::function<std::unique_ptr<Component>()> create;
    uint8_t callbacks = 0;
    int execution_order = 0;
    std::vector<std::shared_ptr<const FieldInfo>> fields;  // declaration order, bases first
    std::vector<MethodInfo> methods;
    std::vector<std::function<bool(void* owner, std::string& error)>> after_load;
    std::string problem;  // non-empty when the declaration is unusable (the loader refuses the type)

    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
    const MethodInfo* FindMethod(std::string_view method, ArgKind arg) const;
};

// ---------------------------------------------------------------- lookups

// By registered name; nullptr when unknown. Describes the type on first use.
const TypeInfo* FindComponentType(std::string_view name);
const TypeInfo* FindStructType(std::type_index type);
// The registered type of a live component (by its type_name()).
const TypeInfo* TypeOf(const Component& component);
// A button-callable method: by type name, method name and argument kind.
// nullptr when there is no such method with that argument. The pointers
// returned by these lookups stay valid for the whole run.
const MethodInfo* FindMethod(std::string_view type, std::string_view method, ArgKind arg);
// Any overload of the name, for messages ("takes a float").
const MethodInfo* FindMethod(std::string_view type, std::string_view method);
std::vector<std::string> RegisteredComponentNames();  // sorted

// ---------------------------------------------------------------- builders

template <class T>
class TypeBuilder;

// YM_REGISTER defines Run for its type; befriend the template with YM_REGISTRY_FRIEND.
template <class T>
struct TypeDescriber {
    static void Run(TypeBuilder<T>& t);
};

#define YM_REGISTRY_FRIEND \
    template <class> friend struct ::ym::TypeDescriber;

// How each C++ type is stored; the supported types are the specialisations below.
template <class V, class = void>
struct FieldTypeFor {
    static FieldType Make() {
        static_assert(sizeof(V) == 0,
                      "unsupported field type: use bool, int32_t, float, std::string, Vec2/3/4, Quat, a colour, "
                      "an enum, Ref<...>, an asset reference, Prefab, SceneName, a registered struct or a "
                      "std::vector of these");
        return {};
    }
};

template <class V>
const FieldType& FieldTypeOf() {
    static const FieldType type = FieldTypeFor<V>::Make();
    return type;
}

namespace detail {

std::string ShortTypeName(const char* spelled);  // "ym::Text" -> "Text"
std::string CppTypeName(const std::type_info& type);  // demangled, for messages

struct Registration {
    std::string name;
    bool is_component;
    std::type_index cpp_type;
    void (*describe)(TypeInfo& out);
};
bool Register(Registration registration);
const TypeInfo* DescribeNow(std::type_index type);  // for Inherit

template <class Owner, class T, class M, class B>
struct MemberField final : FieldInfo {
    M B::*member;
    explicit MemberField(M B::*m) : member(m) {}
    void* Get(void* owner) const override {
        if constexpr (std::is_base_of_v<Component, Owner>)
            return &(static_cast<B&>(static_cast<T&>(*static_cast<Component*>(owner))).*member);
        else
            return &(static_cast<B&>(*static_cast<T*>(owner)).*member);
    }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using element = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <AssetKind K>
struct IsAsset<Asset<K>> : std::true_type {
    static constexpr AssetKind kind = K;
};

// A wrapper that hears of its writes (a collider's ShapeField) names the value
// it holds, `using registry_value = V;`, and keeps it as its first member.
template <class V>
concept ValueWrapper = requires { typename V::registry_value; };

template <class V>
concept ColorLike = !std::is_same_v<V, Vec4> && requires(V v) {
    requires std::is_same_v<decltype(v.r), float>;
    requires std::is_same_v<decltype(v.g), float>;
    requires std::is_same_v<decltype(v.b), float>;
    requires std::is_same_v<decltype(v.a), float>;
};

template <class V>
void Assign(void* dst, const void* src) {
    *static_cast<V*>(dst) = *static_cast<const V*>(src);
}

template <class V>
FieldType Plain(FieldKind kind, std::string name) {
    FieldType t;
    t.kind = kind;
    t.name = std::move(name);
    t.assign = &Assign<V>;
    return t;
}

template <class F>
struct MethodTraits {
    static constexpr bool valid = false;
    static constexpr size_t arity = 0;
    using Class = void;
    using Arg = void;
};
template <class C, class R, class... A>
struct MethodTraitsOf {
    static constexpr bool valid = true;
    static constexpr size_t arity = sizeof...(A);
    using Class = C;
    using Arg = std::tuple_element_t<0, std::tuple<A..., void>>;
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> : MethodTraitsOf<C, R, A...> {};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraitsOf<C, R, A...> {};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraitsOf<C, R, A...> {};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraitsOf<C, R, A...> {};

template <class A>
ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int32_t>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else static_assert(sizeof(D) == 0, "a button-callable method takes nothing, an int, a float or a string");
}

}  // namespace detail

template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, bool>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Bool, "bool"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, int32_t>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Int, "int"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, float>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Float, "float"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, std::string>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::String, "string"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, Vec2>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Vec2, "Vec2"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, Vec3>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Vec3, "Vec3"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, Vec4>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Vec4, "Vec4"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, Quat>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Quat, "rotation"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, SceneName>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::SceneName, "scene name"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_same_v<V, Prefab>>> {
    static FieldType Make() { return detail::Plain<V>(FieldKind::Prefab, "prefab"); }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_enum_v<V>>> {
    static FieldType Make() {
        using U = std::underlying_type_t<V>;
        FieldType t = detail::Plain<V>(FieldKind::Enum, "enum " + detail::CppTypeName(typeid(V)));
        t.get_int = [](const void* v) { return static_cast<int64_t>(static_cast<U>(*static_cast<const V*>(v))); };
        t.set_int = [](void* v, int64_t i) { *static_cast<V*>(v) = static_cast<V>(static_cast<U>(i)); };
        t.int_min = static_cast<int64_t>(std::numeric_limits<U>::min());
        if constexpr (sizeof(U) >= sizeof(int64_t) && std::is_unsigned_v<U>)
            t.int_max = std::numeric_limits<int64_t>::max();
        else
            t.int_max = static_cast<int64_t>(std::numeric_limits<U>::max());
        return t;
    }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<detail::ColorLike<V> && !std::is_enum_v<V>>> {
    static FieldType Make() {
        FieldType t = detail::Plain<V>(FieldKind::Color, "colour");
        t.get_color = [](const void* v, float out[4]) {
            const V& c = *static_cast<const V*>(v);
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        };
        t.set_color = [](void* v, const float in[4]) {
            V& c = *static_cast<V*>(v);
            c.r = in[0], c.g = in[1], c.b = in[2], c.a = in[3];
        };
        return t;
    }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<detail::IsAsset<V>::value>> {
    static FieldType Make() {
        FieldType t = detail::Plain<V>(FieldKind::Asset, "asset");
        t.asset = [](void* v) {
            V& a = *static_cast<V*>(v);
            return AssetRefView{detail::IsAsset<V>::kind, &a.path, &a.file};
        };
        return t;
    }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<detail::IsRef<V>::value>> {
    using Target = typename detail::IsRef<V>::target;
    static FieldType Make() {
        if constexpr (std::is_same_v<Target, GameObject>) {
            return detail::Plain<V>(FieldKind::ObjectRef, "Ref<GameObject>");
        } else {
            static_assert(std::is_base_of_v<Component, Target>, "Ref fields point at a GameObject or a component");
            FieldType t = detail::Plain<V>(FieldKind::ComponentRef, "");
            t.target_type = detail::ShortTypeName(detail::CppTypeName(typeid(Target)).c_str());
            t.name = "Ref<" + t.target_type + ">";
            t.get_ref = [](const void* v) -> Object* { return static_cast<const V*>(v)->get(); };
            t.set_ref = [](void* v, Object* o) {
                static_cast<V*>(v)->Reset(o ? dynamic_cast<Target*>(static_cast<Component*>(o)) : nullptr);
            };
            if constexpr (std::is_same_v<Target, Component>)
                t.accepts = [](const Component&) { return true; };
            else
                t.accepts = [](const Component& c) { return dynamic_cast<const Target*>(&c) != nullptr; };
            return t;
        }
    }
};
template <class V>
struct FieldTypeFor<V, std::enable_if_t<detail::IsVector<V>::value>> {
    using E = typename detail::IsVector<V>::element;
    static FieldType Make() {
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no addressable elements; use a vector of int32_t");
        const FieldType& element = FieldTypeOf<E>();
        FieldType t = detail::Plain<V>(FieldKind::Array, "array of " + element.name);
        t.element = &element;
        t.size = [](const void* v) { return static_cast<const V*>(v)->size(); };
        t.resize = [](void* v, size_t n) { static_cast<V*>(v)->resize(n); };
        t.at = [](void* v, size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
        return t;
    }
};
// A wrapper is stored as its value, read and written in place; a copy (cloning)
// assigns through the wrapper, so the write is heard. In place it is only
// written to components just made (reading a file), before anything listens.
template <class V>
struct FieldTypeFor<V, std::enable_if_t<detail::ValueWrapper<V>>> {
    using Value = typename V::registry_value;
    static_assert(std::is_standard_layout_v<V>, "a wrapper's value is read in place at the wrapper's address");
    static FieldType Make() {
        FieldType t = FieldTypeOf<Value>();
        t.assign = &detail::Assign<V>;
        return t;
    }
};
// Any other class is a struct, declared with YM_REGISTER_STRUCT.
template <class V>
struct FieldTypeFor<V, std::enable_if_t<std::is_class_v<V> && !detail::ValueWrapper<V> && !detail::IsRef<V>::value &&
                                        !detail::IsVector<V>::value && !detail::IsAsset<V>::value &&
                                        !detail::ColorLike<V> && !std::is_same_v<V, std::string> &&
                                        !std::is_same_v<V, Vec2> && !std::is_same_v<V, Vec3> &&
                                        !std::is_same_v<V, Vec4> && !std::is_same_v<V, Quat> &&
                                        !std::is_same_v<V, SceneName> && !std::is_same_v<V, Prefab>>> {
    static FieldType Make() {
        static_assert(!std::is_base_of_v<Object, V>, "objects and components are referenced with Ref<T>");
        static_assert(std::is_default_constructible_v<V> && std::is_copy_assignable_v<V>,
                      "struct fields need a default constructor and copy assignment");
        FieldType t = detail::Plain<V>(FieldKind::Struct, detail::CppTypeName(typeid(V)));
        t.struct_type = std::type_index(typeid(V));
        return t;
    }
};

// Given to the function of YM_REGISTER / YM_REGISTER_STRUCT.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A field: `member` may belong to a base class of T.
    template <class M, class B>
    TypeBuilder& Field(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the member must belong to the registered type or a base of it");
        static_assert(!std::is_function_v<M>, "Field takes a data member; use Method for member functions");
        auto f = std::make_shared<detail::MemberField<T, T, M, B>>(member);
        f->name = name;
        f->type = &FieldTypeOf<M>();
        Add(std::move(f));
        return *this;
    }

    // A button-callable method: void() or one int, float or string argument.
    template <class F>
    TypeBuilder& Method(const char* name, F method) {
        static_assert(std::is_base_of_v<Component, T>, "only components have button-callable methods");
        using Traits = detail::MethodTraits<F>;
        static_assert(Traits::valid, "Method takes a member function");
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "the method must belong to the type or a base");
        static_assert(Traits::arity <= 1, "a button-callable method takes at most one argument");
        ArgKind kind = ArgKind::None;
        if constexpr (Traits::arity == 1) kind = detail::ArgKindOf<typename Traits::Arg>();
        AddMethod(name, kind, [method](Component& c, const MethodArg& a) {
            auto* self = dynamic_cast<T*>(&c);
            if (!self) return false;
            if constexpr (Traits::arity == 0) {
                std::invoke(method, *self);
            } else {
                using D = std::remove_cvref_t<typename Traits::Arg>;
                if constexpr (std::is_same_v<D, int32_t>) std::invoke(method, *self, a.int_value);
                else if constexpr (std::is_same_v<D, float>) std::invoke(method, *self, a.float_value);
                else std::invoke(method, *self, a.string_value);
            }
            return true;
        });
        return *this;
    }

    // Runs after the references of the file are resolved; false with a reason
    // refuses the file. Also runs on clones and prefab instances.
    TypeBuilder& AfterLoad(std::function<bool(T& value, std::string& error)> check) {
        info_.after_load.push_back([check = std::move(check)](void* owner, std::string& error) {
            if constexpr (std::is_base_of_v<Component, T>)
                return check(static_cast<T&>(*static_cast<Component*>(owner)), error);
            else
                return check(*static_cast<T*>(owner), error);
        });
        return *this;
    }

    // Takes over the fields, methods and checks of a registered base component
    // type. In a generic lambda call it as `Inherit<Base>(t)`.
    template <class Base>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<Component, Base>);
        const TypeInfo* base = detail::DescribeNow(std::type_index(typeid(Base)));
        if (!base) {
            Problem("base type " + detail::CppTypeName(typeid(Base)) + " is not registered");
            return *this;
        }
        if (!base->problem.empty()) Problem(base->problem);
        for (auto& f : base->fields) Add(f);
        for (auto& m : base->methods) info_.methods.push_back(m);
        for (auto& h : base->after_load) info_.after_load.push_back(h);
        return *this;
    }

private:
    void Add(std::shared_ptr<const FieldInfo> f) {
        if (info_.FindField(f->name)) Problem("field '" + f->name + "' is declared twice");
        info_.fields.push_back(std::move(f));
    }
    void AddMethod(const char* name, ArgKind kind, std::function<bool(Component&, const MethodArg&)> call) {
        if (info_.FindMethod(name, kind)) Problem(std::string("method '") + name + "' is declared twice");
        info_.methods.push_back(MethodInfo{name, kind, std::move(call)});
    }
    void Problem(const std::string& p) {
        if (info_.problem.empty()) info_.problem = p;
    }
    TypeInfo& info_;
};

template <class Base, class T>
TypeBuilder<T>& Inherit(TypeBuilder<T>& t) {
    return t.template Inherit<Base>();
}

namespace detail {

template <class T>
void Describe(TypeInfo& info) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.callbacks = Component::CallbacksOf<T>();
        info.execution_order = T::kExecutionOrder;
    }
    TypeBuilder<T> builder(info);
    TypeDescriber<T>::Run(builder);
}

}  // namespace detail

#define YM_REGISTRY_CAT2(a, b) a##b
#define YM_REGISTRY_CAT(a, b) YM_REGISTRY_CAT2(a, b)

#define YM_REGISTER_IMPL(Type, is_component, ...)                                                    \
    template <>                                                                                     \
    void ::ym::TypeDescriber<Type>::Run(::ym::TypeBuilder<Type>& t) {                               \
        (__VA_ARGS__)(t);                                                                           \
    }                                                                                               \
    namespace {                                                                                     \
    [[maybe_unused]] const bool YM_REGISTRY_CAT(ym_registered_, __LINE__) = ::ym::detail::Register( \
        {::ym::detail::ShortTypeName(#Type), is_component, std::type_index(typeid(Type)),           \
         &::ym::detail::Describe<Type>});                                                           \
    }

// Registers a component type: YM_REGISTER(Type, [](auto& t) { t.Field(...); t.Method(...); });
#define YM_REGISTER(Type, ...)                                                                   \
    static_assert(std::is_base_of_v<::ym::Component, Type>, "YM_REGISTER is for components"); \
    YM_REGISTER_IMPL(Type, true, __VA_ARGS__)

// Registers a plain struct used as a field type: YM_REGISTER_STRUCT(Type, [](auto& s) { s.Field(...); });
#define YM_REGISTER_STRUCT(Type, ...)                                                                 \
    static_assert(!std::is_base_of_v<::ym::Object, Type>, "YM_REGISTER_STRUCT is for plain structs"); \
    YM_REGISTER_IMPL(Type, false, __VA_ARGS__)

}  // namespace ym
