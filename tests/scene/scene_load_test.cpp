/*
 * Loads the Main fixture and checks the values and references that arrive, the order of Awake and
 * Start, and that saving gives the same scene back. The round trip goes from a loaded world
 * through SaveScene and DocumentText into scenes/resaved.json, which a second world loads and
 * saves again. PathOf turns references into text, so ExpectSameMover and ExpectSameTree can
 * compare objects that live in different worlds. The expected values mirror scenes/main.json and
 * have to change together with it.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene_writer.h"
#include "scene_test_support.h"
#include "test_components.h"

namespace ym::test {
namespace {

// Looks at the roots of the active scene and not at their children. The first object with the name
// wins, and null means there is none.
GameObject* Root(World& world, const std::string& name) {
    for (GameObject* o : world.active_scene()->root_objects())
        if (o->name() == name) return o;
    return nullptr;
}

// "Manager/Body" for an object, "Hud:Label#1" for a component.
std::string PathOf(const GameObject* o) {
    // A null reference gets a text of its own, so two null references compare as equal.
    if (!o) return "(none)";
    const Transform* p = o->transform().parent();
    return p ? PathOf(&p->gameObject()) + "/" + o->name() : o->name();
}
std::string PathOf(const Component* c) {
    if (!c) return "(none)";
    // Counts the components of the same type that come before c. For the second Label on Hud the
    // loop passes one Label and then stops, which gives 'Hud:Label#1'.
    int index = 0;
    for (auto& other : c->gameObject().components()) {
        if (other.get() == c) break;
        if (std::string(other->type_name()) == c->type_name()) ++index;
    }
    return PathOf(&c->gameObject()) + ":" + c->type_name() + "#" + std::to_string(index);
}

// The two movers belong to different worlds, so their pointers never match. References are
// compared by the path of what they point to.
void ExpectSameMover(const Mover& a, const Mover& b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.plane, b.plane);
    // A rotation is saved as three numbers and rebuilt on load, so it is compared by angle with a
    // small tolerance, not bit for bit.
    EXPECT_LT(math::Angle(a.turn, b.turn), 0.01f);
    EXPECT_EQ(a.tint, b.tint);
    EXPECT_EQ(a.mood, b.mood);
    EXPECT_EQ(PathOf(a.target.get()), PathOf(b.target.get()));
    EXPECT_EQ(PathOf(a.label.get()), PathOf(b.label.get()));
    EXPECT_EQ(PathOf(a.any.get()), PathOf(b.any.get()));
    // ASSERT leaves this function on a mismatch, which keeps the loop from indexing past the
    // shorter list. The calling test carries on.
    ASSERT_EQ(a.waypoints.size(), b.waypoints.size());
    for (size_t i = 0; i < a.waypoints.size(); ++i)
        EXPECT_EQ(PathOf(a.waypoints[i].get()), PathOf(b.waypoints[i].get()));
    EXPECT_EQ(a.weights, b.weights);
    ASSERT_EQ(a.calls.size(), b.calls.size());
    for (size_t i = 0; i < a.calls.size(); ++i) {
        EXPECT_EQ(PathOf(a.calls[i].target.get()), PathOf(b.calls[i].target.get()));
        EXPECT_EQ(a.calls[i].method, b.calls[i].method);
        EXPECT_EQ(a.calls[i].int_arg, b.calls[i].int_arg);
    }
    EXPECT_EQ(a.clip, b.clip);
    EXPECT_EQ(a.spawn, b.spawn);
    EXPECT_EQ(a.next, b.next);
    EXPECT_EQ(a.secret(), b.secret());
}

// Walks both trees in step, children by position, so a changed order counts as a difference. The
// traces nest with the recursion and show the way down to the failing object.
void ExpectSameTree(const GameObject& a, const GameObject& b) {
    SCOPED_TRACE(PathOf(&a));
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.tag(), b.tag());
    EXPECT_EQ(a.active_self(), b.active_self());
    EXPECT_TRUE(math::Approximately(a.transform().local_position(), b.transform().local_position()));
    EXPECT_LT(math::Angle(a.transform().local_rotation(), b.transform().local_rotation()), 0.01f);
    EXPECT_TRUE(math::Approximately(a.transform().local_scale(), b.transform().local_scale()));
    ASSERT_EQ(a.components().size(), b.components().size());
    for (size_t i = 0; i < a.components().size(); ++i) {
        const Component& ca = *a.components()[i];
        const Component& cb = *b.components()[i];
        EXPECT_STREQ(ca.type_name(), cb.type_name());
        EXPECT_EQ(ca.enabled(), cb.enabled());
        // The type check above does not stop the test. If the types differ, the cast to a
        // reference throws std::bad_cast, which ends the test as a failure.
        if (auto* ma = dynamic_cast<const Mover*>(&ca)) ExpectSameMover(*ma, dynamic_cast<const Mover&>(cb));
        if (auto* la = dynamic_cast<const Label*>(&ca)) {
            EXPECT_EQ(la->text, dynamic_cast<const Label&>(cb).text);
            EXPECT_EQ(la->size, dynamic_cast<const Label&>(cb).size);
        }
    }
    ASSERT_EQ(a.transform().child_count(), b.transform().child_count());
    for (int i = 0; i < a.transform().child_count(); ++i)
        ExpectSameTree(a.transform().GetChild(i)->gameObject(), b.transform().GetChild(i)->gameObject());
}

class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override {
        content.WriteStandardBuildList();
        world = content.MakeWorld();
        // The log is one static list for the whole process, so entries of earlier tests have to go
        // first.
        LifecycleLog().clear();
    }
    TempContent content;
    std::unique_ptr<World> world;
};

TEST_F(SceneLoad, EveryFieldKindAndReferenceArrivesFromTheFile) {
    ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
    ASSERT_EQ(world->active_scene()->name(), "Main");
    ASSERT_EQ(world->active_scene()->root_objects().size(), 3u);

    GameObject* manager = Root(*world, "Manager");
    GameObject* hud = Root(*world, "Hud");
    ASSERT_TRUE(manager && hud);
    EXPECT_EQ(manager->tag(), "GameController");
    EXPECT_TRUE(math::Approximately(manager->transform().local_position(), {1, 2, 3}));
    EXPECT_NEAR(manager->transform().local_euler_angles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(math::Approximately(manager->transform().local_scale(), {2, 2, 2}));
    GameObject& body = manager->transform().GetChild(0)->gameObject();
    GameObject& wheel = body.transform().GetChild(0)->gameObject();
    EXPECT_EQ(wheel.name(), "Wheel");
    EXPECT_FALSE(wheel.active_self());

    auto* m = manager->GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->count, 7);
    EXPECT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->title, "Level \"One\"");
    EXPECT_EQ(m->size, Vec2(1, 2));
    EXPECT_EQ(m->offset, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(m->plane, Vec4(1, 2, 3, 4));
    EXPECT_LT(math::Angle(m->turn, math::Euler(10, 20, 30)), 1e-3f);
    EXPECT_EQ(m->tint, (Tint{1, 0.5f, 0.25f, 1}));  // alpha defaults to 1
    EXPECT_EQ(m->mood, Mood::Sleepy);
    EXPECT_EQ(m->secret(), 42);

    EXPECT_EQ(m->target.get(), hud);
    auto labels = hud->GetComponents<Label>();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(m->label.get(), labels[1]);  // "index": 1
    EXPECT_FALSE(labels[1]->enabled());
    EXPECT_EQ(m->any.get(), body.GetComponent<Box>());
    ASSERT_EQ(m->waypoints.size(), 3u);
    EXPECT_EQ(m->waypoints[0].get(), &body);
    // A null entry keeps its place in the list, which is why the size is 3 and the wheel stays at
    // index 2.
    EXPECT_FALSE(m->waypoints[1]);
    EXPECT_EQ(m->waypoints[2].get(), &wheel);
    EXPECT_EQ(m->weights, (std::vector<float>{0.5f, 1, 2}));

    EXPECT_EQ(m->clip.path, "scenes/assets/horn.wav");
    EXPECT_TRUE(fs::exists(m->clip.file));
    EXPECT_TRUE(m->spawn);
    EXPECT_EQ(m->spawn.path(), "prefabs/truck.json");
    EXPECT_EQ(m->next.name, "Second");

    // Calls resolved at load run the registered methods.
    ASSERT_EQ(m->calls.size(), 1u);
    // The AfterLoad hook of Call fills this pointer; it is not read from the file.
    ASSERT_NE(m->calls[0].resolved, nullptr);
    auto* clicker = manager->GetComponent<Clicker>();
    ASSERT_EQ(clicker->onClick.size(), 2u);
    // Changes speed and thickness, so it has to come after the checks of the loaded values above.
    clicker->Click();
    EXPECT_EQ(m->speed, 0.0f);                                   // Halt
    // Thicken is registered on Shape and reaches Box through Inherit. It doubles the value, so 0.6
    // means that the thickness was 0.3 before the click.
    EXPECT_FLOAT_EQ(body.GetComponent<Box>()->thickness, 0.6f);  // Thicken on the Box
}

TEST_F(SceneLoad, SceneWakesAfterItIsCompleteAndStartsOnTheNextFrame) {
    ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
    auto* m = Root(*world, "Manager")->GetComponent<Mover>();
    EXPECT_TRUE(m->target_set_at_awake);  // fields and references were in place before Awake
    // Awake has run by the time LoadSceneNow returns, while Start waits for the next Frame. Mover
    // is the one component type that writes to this log.
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake:Manager"}));
    world->Frame(1.0f / 60);
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake:Manager", "Start:Manager"}));

    // Loading another scene from its file replaces this one.
    ASSERT_TRUE(world->LoadSceneNow("Second")) << world->last_load_error();
    EXPECT_EQ(world->active_scene()->name(), "Second");
    EXPECT_EQ(Root(*world, "Manager"), nullptr);
    EXPECT_EQ(Root(*world, "Other")->GetComponent<Label>()->text, "second scene");
}

TEST_F(SceneLoad, SaveLoadSaveGivesTheSameTextAndTheSameObjects) {
    ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
    SaveResult first = SaveScene(*world->active_scene());
    EXPECT_TRUE(first.warnings.empty());
    std::string first_text = DocumentText(first.document);
    // Resaved has been in the build list since SetUp. Its file has to exist only by the time the
    // scene is loaded.
    content.Write("scenes/resaved.json", first_text);

    auto other = content.MakeWorld();
    ASSERT_TRUE(other->LoadSceneNow("Resaved")) << other->last_load_error();
    std::string second_text = DocumentText(SaveScene(*other->active_scene()).document);
    EXPECT_EQ(first_text, second_text);

    const auto& a = world->active_scene()->root_objects();
    const auto& b = other->active_scene()->root_objects();
    ASSERT_EQ(a.size(), b.size());
    // Equal texts alone prove too little: a field the writer left out would be absent from both.
    // Comparing the live objects catches that.
    for (size_t i = 0; i < a.size(); ++i) ExpectSameTree(*a[i], *b[i]);

    // What a saved file looks like: every field, readable references.
    auto doc = nlohmann::json::parse(first_text);
    const auto& mover = doc["objects"][0]["components"][0]["fields"];
    EXPECT_EQ(mover["label"], nlohmann::json::parse(R"({"object": 4, "component": "Label", "index": 1})"));
    // As a double, 0.1f is about 0.10000000149, which would not equal the parsed 0.1. The writer
    // therefore has to put out the short decimal form.
    EXPECT_EQ(mover["offset"], nlohmann::json::parse("[0.1, 0.2, 0.3]"));
    EXPECT_EQ(mover["turn"].size(), 3u);
    EXPECT_EQ(doc["objects"][2]["name"], "Plain");
}

// Saves one object out of two. References to the other one cannot be expressed in the file, and
// they become null with a warning instead of making the save fail.
TEST_F(SceneLoad, SavingWritesReferencesLeavingTheSavedObjectsAsNull) {
    GameObject* inside = world->CreateObject("Inside");
    GameObject* outside = world->CreateObject("Outside");
    auto* m = inside->AddComponent<Mover>();
    m->target.Reset(outside);
    m->label.Reset(outside->AddComponent<Label>());
    inside->AddComponent<Unlisted>();

    SaveResult saved = SaveObjects({inside});
    const auto& fields = saved.document["objects"][0]["components"][0]["fields"];
    EXPECT_TRUE(fields["target"].is_null());
    EXPECT_TRUE(fields["label"].is_null());
    EXPECT_EQ(saved.document["objects"][0]["components"].size(), 1u);  // Unlisted left out
    // Three things could not be written: target, label and the Unlisted component.
    EXPECT_EQ(saved.warnings.size(), 3u);
}

}  // namespace
}  // namespace ym::test
