/*
 * Checks what the registry records about components and structs: fields in order with their kinds,
 * methods by name and argument, inherited members, and the reason a wrongly declared type cannot
 * be used. Types are looked up by name, by C++ type or from a live component, and the info
 * returned is then used to reach members of real objects. TreeNode, Misdeclared and Twice are
 * declared here and registered at the foot of the file, while Loose is left out on purpose. A bad
 * declaration does not stop the program; it leaves a text in the type's problem field, which the
 * last test reads.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/registry.h"
#include "test_components.h"

namespace ym::test {

// A struct holding arrays of itself, as a tree of states would.
struct TreeNode {
    std::string name;
    // A vector may be declared while its element type is still incomplete, which is what lets the
    // struct hold itself.
    std::vector<TreeNode> children;
};
struct Loose {  // never registered
    int32_t x = 0;
};
// Its one field has a type the registry does not know, and that must be reported by name.
class Misdeclared : public Component {
public:
    YM_COMPONENT(Misdeclared)
    Loose loose;
};
class Twice : public Component {
public:
    YM_COMPONENT(Twice)
    float a = 0, b = 0;
};

namespace {

TEST(SceneRegistry, DescribesFieldsInOrderWithTheirKinds) {
    const TypeInfo* mover = FindComponentType("Mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->problem.empty()) << mover->problem;
    EXPECT_TRUE(mover->create);
    EXPECT_EQ(mover->callbacks, 0);  // overrides no per-frame call

    struct Expect {
        const char* field;
        FieldKind kind;
    };
    // The order is part of the test: row i is compared with field i, so a field added to or moved
    // in Mover's registration needs the same change here.
    const Expect table[] = {
        {"flag", FieldKind::Bool},        {"count", FieldKind::Int},         {"speed", FieldKind::Float},
        {"title", FieldKind::String},     {"size", FieldKind::Vec2},         {"offset", FieldKind::Vec3},
        {"plane", FieldKind::Vec4},       {"turn", FieldKind::Quat},         {"tint", FieldKind::Color},
        {"mood", FieldKind::Enum},        {"target", FieldKind::ObjectRef},  {"label", FieldKind::ComponentRef},
        {"any", FieldKind::ComponentRef}, {"waypoints", FieldKind::Array},   {"weights", FieldKind::Array},
        {"calls", FieldKind::Array},      {"clip", FieldKind::Asset},        {"spawn", FieldKind::Prefab},
        {"next", FieldKind::SceneName},   {"secret", FieldKind::Int},
    };
    // Stops the test on a mismatch, since the loop below would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(mover->fields.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].field);
        EXPECT_EQ(mover->fields[i]->name, table[i].field);
        EXPECT_EQ(mover->fields[i]->type->kind, table[i].kind);
    }
    // "label" and "any" are both of kind ComponentRef; the type's name tells which component a
    // reference accepts.
    EXPECT_EQ(mover->FindField("label")->type->name, "Ref<Label>");
    EXPECT_EQ(mover->FindField("calls")->type->element->kind, FieldKind::Struct);
    // The limit comes from the enum's underlying type: 127 is the most an int8 holds.
    EXPECT_EQ(mover->FindField("mood")->type->int_max, 127);  // int8 underlying
}

TEST(SceneRegistry, FieldAccessReachesTheMemberIncludingPrivateOnes) {
    World world;
    GameObject* o = world.CreateObject("o");
    auto* m = o->AddComponent<Mover>();
    const TypeInfo* info = TypeOf(*m);
    // Field pointers come back untyped, so each cast below has to name the member's exact C++
    // type.
    ASSERT_NE(info, nullptr);
    *static_cast<int32_t*>(info->FindField("secret")->Of(*m)) = 9;
    EXPECT_EQ(m->secret(), 9);
    *static_cast<float*>(info->FindField("speed")->Of(*m)) = 3.0f;
    EXPECT_EQ(m->speed, 3.0f);
}

TEST(SceneRegistry, MethodsResolveByNameAndArgumentAndRefuseOtherTargets) {
    World world;
    GameObject* o = world.CreateObject("o");
    auto* m = o->AddComponent<Mover>();
    auto* label = o->AddComponent<Label>();

    const MethodInfo* add = FindMethod("Mover", "Add", ArgKind::Int);
    ASSERT_NE(add, nullptr);
    // A MethodArg has a separate member for each kind of value; only the one that the method takes
    // needs filling in.
    MethodArg five;
    five.int_value = 5;
    EXPECT_TRUE(add->Invoke(*m, five));
    EXPECT_EQ(m->count, 5);

    MethodArg name;
    name.string_value = "renamed";
    ASSERT_NE(FindMethod("Mover", "Rename", ArgKind::String), nullptr);
    EXPECT_TRUE(FindMethod("Mover", "Rename", ArgKind::String)->Invoke(*m, name));
    EXPECT_EQ(m->title, "renamed");
    MethodArg half;
    half.float_value = 0.5f;
    EXPECT_TRUE(FindMethod("Mover", "Scale", ArgKind::Float)->Invoke(*m, half));
    EXPECT_FLOAT_EQ(m->speed, 0.5f);

    // The wrong argument kind, an unknown name or type: no method.
    EXPECT_EQ(FindMethod("Mover", "Add", ArgKind::None), nullptr);
    // With the argument kind left out, a method of that name is found whatever it takes.
    EXPECT_NE(FindMethod("Mover", "Add"), nullptr);
    EXPECT_EQ(FindMethod("Mover", "Fly", ArgKind::None), nullptr);
    EXPECT_EQ(FindMethod("Nothing", "Halt", ArgKind::None), nullptr);
    // A method called on a component of another type does nothing.
    EXPECT_FALSE(add->Invoke(*label, five));
    // Still 5 and not 10, so the refused call did not reach the Mover either.
    EXPECT_EQ(m->count, 5);
}

TEST(SceneRegistry, InheritanceAbstractTypesAndMisdeclaredSubclasses) {
    const TypeInfo* box = FindComponentType("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->fields.size(), 2u);
    EXPECT_EQ(box->fields[0]->name, "thickness");  // the base's fields come first
    EXPECT_NE(box->FindMethod("Thicken", ArgKind::None), nullptr);

    World world;
    GameObject* o = world.CreateObject("o");
    auto* b = o->AddComponent<Box>();
    EXPECT_TRUE(FindMethod("Box", "Thicken", ArgKind::None)->Invoke(*b));
    EXPECT_FLOAT_EQ(b->thickness, 0.2f);

    const TypeInfo* shape = FindComponentType("Shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->create);  // abstract: referenced, never made

    // A subclass that reports its base's name is not taken for the base.
    auto* f = o->AddComponent<Forgetful>();
    EXPECT_EQ(TypeOf(*f), nullptr);
    // A component type that the registry does not list gives null as well. The Label after it
    // shows that a listed one on the same object is still found.
    EXPECT_EQ(TypeOf(*o->AddComponent<Unlisted>()), nullptr);
    EXPECT_NE(TypeOf(*o->AddComponent<Label>()), nullptr);
}

TEST(SceneRegistry, DeclarationMistakesMakeATypeUnusableWithAReason) {
    const TypeInfo* tree = FindStructType(typeid(TreeNode));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->problem.empty()) << tree->problem;
    // The element refers to its struct by C++ type instead of holding a full description, so a
    // type that contains itself does not need describing without end.
    EXPECT_EQ(tree->FindField("children")->type->element->struct_type, std::type_index(typeid(TreeNode)));

    const TypeInfo* misdeclared = FindComponentType("Misdeclared");
    ASSERT_NE(misdeclared, nullptr);
    // The message gives the type's full C++ name, namespaces included.
    EXPECT_NE(misdeclared->problem.find("field 'loose' has type ym::test::Loose, which is not registered"),
              std::string::npos)
        << misdeclared->problem;
    const TypeInfo* twice = FindComponentType("Twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->problem, "field 'a' is declared twice");
}

}  // namespace
}  // namespace ym::test

YM_REGISTER_STRUCT(ym::test::TreeNode, [](auto& s) {
    s.Field("name", &ym::test::TreeNode::name);
    s.Field("children", &ym::test::TreeNode::children);
});
YM_REGISTER(ym::test::Misdeclared, [](auto& t) { t.Field("loose", &ym::test::Misdeclared::loose); });
// Both members go in under the name "a", and the test above expects that clash. Naming the second
// one "b" would leave nothing to report.
YM_REGISTER(ym::test::Twice, [](auto& t) {
    t.Field("a", &ym::test::Twice::a);
    t.Field("a", &ym::test::Twice::b);
});
