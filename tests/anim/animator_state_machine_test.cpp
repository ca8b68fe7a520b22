/*
 * Plays animator controllers inside a World and checks the state name, the triggers and the angles
 * or positions that the clips give to child objects. Controllers come from a private copy of the
 * fixture folder, from shipped prefabs or from JSON text in the test. Parameters are set between
 * frames and acted on when a frame runs, so Frame or RunSeconds has to come before the result is
 * read. The last tests turn to bad controllers and pin the error texts of the parser, the scene
 * load and the scene checker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "engine/scene/scene_check.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/prefab.h"
#include "support/temp_dir.h"

using namespace ym;
namespace fs = std::filesystem;

namespace {

// The animation fixtures (a gate and a person) copied into a folder of its own.
class AnimContent {
public:
    // Copies the contents of the fixture folder into the existing temporary one, so a test can
    // overwrite or break files while the originals stay as they are.
    AnimContent() : folder_("ym-anim"), dir_(folder_.path()) {
        fs::copy(fs::path(YM_FIXTURES_DIR) / "anim", dir_, fs::copy_options::recursive);
    }
    std::string dir() const { return dir_.string(); }
    // The stream is a temporary that closes at the end of its statement, so the text is written
    // out before the next load reads it. An existing file is replaced whole.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::trunc) << text;
    }
    // A world on the folder's build list, with the yard scene loaded.
    std::unique_ptr<World> LoadYard(std::string* error = nullptr) const {
        std::string why;
        auto list = MakeBuildList(dir(), why);
        EXPECT_TRUE(list) << why;
        auto world = std::make_unique<World>();
        world->SetBuildList(std::move(*list));
        bool ok = world->LoadSceneNow("Yard");
        // A caller that passes error is ready for a failure: it gets the reason and the test is
        // not failed here. Without it a failed load fails the test. Both get null when the load
        // did not succeed.
        if (error) *error = world->last_load_error();
        else EXPECT_TRUE(ok) << world->last_load_error();
        return ok ? std::move(world) : nullptr;
    }

private:
    ym::test::TempDir folder_;
    fs::path dir_;
};

// Turns the upper half of the circle into negative angles: 330 becomes -30 and 270 becomes -90.
// Without that a swing to either side of 0 would jump between values near 0 and near 360.
float AngleZ(const Transform& t) {
    float z = t.local_euler_angles().z;
    return z > 180.0f ? z - 360.0f : z;
}
float AngleX(const Transform& t) {
    float x = t.local_euler_angles().x;
    return x > 180.0f ? x - 360.0f : x;
}

constexpr float kFrame = 1.0f / 60.0f;

TEST(AnimatorStates, GateSwingsOpenOnIsOpenHoldsAndClosesOnIsClose) {
    AnimContent content;
    auto world = content.LoadYard();
    ASSERT_TRUE(world);
    Animator* gate = world->FindRoot("Gate")->GetComponent<Animator>();
    Transform& arm = world->FindPath("Gate/Arm")->transform();
    world->Frame(kFrame);
    EXPECT_EQ(gate->current_state(), "Closed");
    EXPECT_NEAR(AngleZ(arm), 0.0f, 1e-3f);

    gate->SetTrigger("isOpen");
    world->RunSeconds(0.5);
    EXPECT_EQ(gate->current_state(), "Opening");
    EXPECT_FALSE(gate->IsTriggerSet("isOpen"));  // the transition took it
    // Half a second of the swing gives 45 degrees, about 1.5 degrees a frame, so the tolerance of
    // 3 allows a shift of about two frames.
    EXPECT_NEAR(AngleZ(arm), 45.0f, 3.0f);
    world->RunSeconds(1.0);
    EXPECT_NEAR(AngleZ(arm), 90.0f, 1e-2f);  // held at the clip's end
    world->RunSeconds(2.0);
    EXPECT_NEAR(AngleZ(arm), 90.0f, 1e-2f);

    gate->SetTrigger("isClose");
    world->RunSeconds(1.5);
    EXPECT_EQ(gate->current_state(), "Closing");
    EXPECT_NEAR(AngleZ(arm), 0.0f, 1e-2f);

    // Frozen at time scale 0: the trigger waits, the pose and the state stand still.
    world->set_time_scale(0.0f);
    gate->SetTrigger("isOpen");
    world->RunSeconds(1.0);
    EXPECT_EQ(gate->current_state(), "Closing");
    EXPECT_TRUE(gate->IsTriggerSet("isOpen"));
    EXPECT_NEAR(AngleZ(arm), 0.0f, 1e-2f);
    world->set_time_scale(0.5f);  // half speed: half the swing in the same real time
    // 1 s of real time at half speed is 0.5 s for the animator, hence 45 degrees again. The
    // trigger set while frozen starts the swing; it is not set a second time.
    world->RunSeconds(1.0);
    EXPECT_EQ(gate->current_state(), "Opening");
    EXPECT_NEAR(AngleZ(arm), 45.0f, 3.0f);
}

TEST(AnimatorStates, PersonWalksInALoopAndFallsFromAnyState) {
    AnimContent content;
    auto world = content.LoadYard();
    ASSERT_TRUE(world);
    Animator* person = world->FindRoot("Person")->GetComponent<Animator>();
    Transform& leg = world->FindPath("Person/Body/Leg")->transform();
    Transform& body = world->FindPath("Person/Body")->transform();
    world->Frame(kFrame);
    EXPECT_EQ(person->current_state(), "Idle");

    person->SetBool("isWalk", true);
    world->Frame(kFrame);
    ASSERT_EQ(person->current_state(), "Walk");
    // Sample the leg at the same clip phase in three cycles: the loop repeats.
    std::vector<float> at_quarter;
    float min_angle = 1e9f, max_angle = -1e9f;
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Sixty frames are one second, taken as one cycle of the walk. Frame index 14 is the
        // fifteenth of each cycle, a quarter of the way, so the three samples lie exactly one
        // cycle apart.
        for (int f = 0; f < 60; ++f) {
            world->Frame(kFrame);
            min_angle = std::min(min_angle, AngleX(leg));
            max_angle = std::max(max_angle, AngleX(leg));
            if (f == 14) at_quarter.push_back(AngleX(leg));
        }
    }
    EXPECT_EQ(person->current_state(), "Walk");
    EXPECT_NEAR(min_angle, -30.0f, 1.5f);
    EXPECT_NEAR(max_angle, 30.0f, 1.5f);
    ASSERT_EQ(at_quarter.size(), 3u);
    EXPECT_NEAR(at_quarter[0], at_quarter[1], 0.5f);
    EXPECT_NEAR(at_quarter[1], at_quarter[2], 0.5f);
    EXPECT_GT(body.local_position().y, 0.99f);  // the bob of the walk clip

    person->SetBool("IsDead", true);
    world->RunSeconds(0.1);
    // The state's name changes before the pose has arrived: after 0.1 s it is already Dead, while
    // the body is still somewhere between 0 and -90 degrees.
    EXPECT_EQ(person->current_state(), "Dead");
    EXPECT_LT(AngleX(body), 0.0f);
    EXPECT_GT(AngleX(body), -90.0f);  // blending into the fall
    world->RunSeconds(1.0);
    EXPECT_NEAR(AngleX(body), -90.0f, 0.5f);
    person->SetBool("isWalk", false);  // no way out of Dead in this controller
    world->RunSeconds(0.5);
    EXPECT_EQ(person->current_state(), "Dead");
}

TEST(AnimatorStates, ATriggerFiresOneTransitionAndOnlyATransitionTakesIt) {
    World world;
    world.NewScene("S");
    GameObject* o = world.CreateObject("Lamp");
    auto* a = o->AddComponent<Animator>();
    Diagnostics diag("anim/lamp.json");
    auto def = ParseAnimatorController(nlohmann::json::parse(R"({
        "parameters": [ { "name": "flip", "type": "trigger" }, { "name": "unused", "type": "trigger" },
                        { "name": "level", "type": "int", "default": 2 } ],
        "states": [ { "name": "Off" }, { "name": "On" }, { "name": "Bright" } ],
        "transitions": [
          { "from": "Off", "to": "On", "conditions": [ { "parameter": "flip" } ] },
          { "from": "On", "to": "Off", "conditions": [ { "parameter": "flip" } ] },
          { "from": "On", "to": "Bright", "conditions": [ { "parameter": "level" , "greater": 2 } ], "exitTime": 0.5 }
        ] })"), diag);
    ASSERT_TRUE(def) << diag.first_message();
    AnimatorAccess::SetController(*a, def);
    world.Frame(kFrame);
    EXPECT_EQ(a->GetInteger("level"), 2);  // the declared default
    a->SetTrigger("flip");
    a->SetTrigger("unused");
    // Both transitions between Off and On ask for flip. If the first did not use it up, the state
    // would go back to Off on a following frame. Bright stays out of reach, as level is 2 and the
    // condition asks for more than 2.
    world.RunFrames(30);
    EXPECT_EQ(a->current_state(), "On");  // one flip, not On then Off again
    EXPECT_FALSE(a->IsTriggerSet("flip"));
    EXPECT_TRUE(a->IsTriggerSet("unused"));  // no transition asks for it
    a->SetTrigger("flip");
    world.Frame(kFrame);
    EXPECT_EQ(a->current_state(), "Off");

    // Exit time (in seconds for a state without a clip) holds a transition whose condition holds.
    a->SetTrigger("flip");
    a->SetInteger("level", 3);
    world.Frame(kFrame);
    EXPECT_EQ(a->current_state(), "On");
    // 0.3 s is short of the exit time of 0.5 s, though level is 3 and the condition already holds;
    // the second 0.3 s makes about 0.6 s, past it.
    world.RunSeconds(0.3);
    EXPECT_EQ(a->current_state(), "On");
    world.RunSeconds(0.3);
    EXPECT_EQ(a->current_state(), "Bright");
}

TEST(AnimatorStates, ShippedGateAndPedestrianPrefabsAnimateEachCopyOnItsOwn) {
    auto library = ContentLibrary::Create(YM_CONTENT_DIR);
    World world;
    world.NewScene("S");
    std::string reason;
    auto person = library->GetPrefab("prefabs/Pedestrian.json", reason);
    ASSERT_TRUE(person) << reason;
    auto gate = library->GetPrefab("prefabs/Gate.json", reason);
    ASSERT_TRUE(gate) << reason;
    // Both people are made from the same loaded prefab, so state kept in something they share,
    // instead of in each copy, would show up as the idler walking too.
    GameObject* walker = Instantiate(Prefab("prefabs/Pedestrian.json", person));
    GameObject* idler = Instantiate(Prefab("prefabs/Pedestrian.json", person));
    GameObject* barrier = Instantiate(Prefab("prefabs/Gate.json", gate));
    world.Frame(kFrame);
    walker->GetComponent<Animator>()->SetBool("isWalk", true);
    barrier->GetComponent<Animator>()->SetTrigger("isOpen");
    world.RunSeconds(2.0);
    EXPECT_EQ(walker->GetComponent<Animator>()->current_state(), "Walk");
    EXPECT_EQ(idler->GetComponent<Animator>()->current_state(), "Idle");
    EXPECT_EQ(barrier->GetComponent<Animator>()->current_state(), "Opening");
    EXPECT_GT(AngleZ(barrier->transform().Find("Arm")->gameObject().transform()), 45.0f);
    walker->GetComponent<Animator>()->SetBool("IsDead", true);
    world.RunSeconds(1.0);
    EXPECT_EQ(walker->GetComponent<Animator>()->current_state(), "Dead");
    EXPECT_LT(AngleX(walker->transform().Find("Body")->gameObject().transform()), -60.0f);
}

// Each message is the file name, a JSON pointer to the offending place and the reason, compared in
// full, so a change of wording has to be made here too. Indexes count from 0: keys/2 is the third
// key, whose time 0.5 follows 1. An absent "states" has no place of its own and is reported at
// (document).
TEST(AnimatorFiles, BadControllersNameTheFileThePointerAndTheReason) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"states": [{"name": "A", "clip": "Opn"}], "clips": {"Open": {"curves": []}}})",
         "anim/bad.json: /states/0/clip: no clip 'Opn' in \"clips\""},
        {R"({"states": [{"name": "A"}], "clips": {"Open": {"curves": [{"path": "Arm", "property": "rotation",
            "keys": [[0, 0, 0, 0], [1, 0, 0, 9], [0.5, 0, 0, 1]]}]}}})",
         "anim/bad.json: /clips/Open/curves/0/keys/2: keys must be in rising time"},
        {R"({"states": [{"name": "A"}], "clips": {"Open": {"curves": [{"property": "rotation", "keys": [[0, 1, 2]]}]}}})",
         "anim/bad.json: /clips/Open/curves/0/keys/0: expected a key [time, x, y, z] of four numbers"},
        {R"({"states": [{"name": "A"}], "clips": {"Open": {"curves": [{"property": "colour", "keys": [[0, 1, 2, 3]]}]}}})",
         "anim/bad.json: /clips/Open/curves/0/property: unknown property 'colour' (position, rotation or scale)"},
        {R"({"parameters": [{"name": "isWalk", "type": "bool"}], "states": [{"name": "A"}, {"name": "B"}],
            "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "isWalk", "greater": 1}]}]})",
         "anim/bad.json: /transitions/0/conditions/0/greater: 'isWalk' is a bool: test it with \"is\": true or false"},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "isOpen"}]}]})",
         "anim/bad.json: /transitions/0/conditions/0/parameter: no parameter 'isOpen' in \"parameters\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})",
         "anim/bad.json: /transitions/0/to: no state 'C' in \"states\""},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
         "anim/bad.json: /transitions/0: a transition without conditions needs an \"exitTime\""},
        {R"({"states": [{"name": "A", "looping": true}]})", "anim/bad.json: /states/0/looping: unknown key 'looping'"},
        {R"({"states": []})", "anim/bad.json: /states: expected a non-empty array of states"},
        {R"({"clips": {}})", "anim/bad.json: (document): missing \"states\""},
    };
    for (const Case& c : cases) {
        Diagnostics diag("anim/bad.json", 10);
        EXPECT_FALSE(ParseAnimatorController(nlohmann::json::parse(c.text), diag)) << c.text;
        ASSERT_FALSE(diag.ok()) << c.text;
        EXPECT_EQ(diag.first_message(), c.message);
    }
}

TEST(AnimatorFiles, SceneLoadAndCheckScenesReportABadControllerFile) {
    AnimContent content;
    // This file is well-formed but names a clip it does not define; the next one breaks off in the
    // middle. The load gives only the gate's error, while the checker below reports both.
    content.Write("anim/gate.json", R"({"states": [{"name": "Closed", "clip": "Shut"}]})");
    content.Write("anim/broken.json", R"({"states": [)");
    std::string error;
    EXPECT_FALSE(content.LoadYard(&error));
    EXPECT_EQ(error, "scenes/Yard.json: /objects/0/components/0: anim/gate.json: /states/0/clip: no clip 'Shut' in "
                     "\"clips\"");

    std::ostringstream out;
    // The result is 1 here, with problems found, and 0 for the good folder at the end. The gate's
    // error is expected twice: once for the controller file itself and once under the scene that
    // uses it.
    EXPECT_EQ(CheckScenes(content.dir(), out, {AnimatorControllerCheck()}), 1);
    const std::string report = out.str();
    EXPECT_NE(report.find("anim/gate.json: /states/0/clip: no clip 'Shut' in \"clips\"\n"), std::string::npos) << report;
    EXPECT_NE(report.find("anim/broken.json: (document): malformed JSON"), std::string::npos) << report;
    EXPECT_NE(report.find("scenes/Yard.json: /objects/0/components/0: anim/gate.json"), std::string::npos) << report;

    // A clip that moves a child the object does not have is a scene error too.
    AnimContent fresh;
    // This gate has no child and its controller is the intact fixture, so the error appears only
    // when the clip's paths are looked up on the object. A second folder is used because the first
    // still holds the two bad files.
    fresh.Write("scenes/Yard.json", R"({"objects": [{"id": 1, "name": "Gate",
        "components": [{"type": "Animator", "fields": {"controller": "anim/gate.json"}}]}]})");
    EXPECT_FALSE(fresh.LoadYard(&error));
    EXPECT_NE(error.find("anim/gate.json: clip 'Close' animates 'Arm', which is not under 'Gate'"), std::string::npos)
        << error;
    std::ostringstream good;
    fresh.Write("scenes/Yard.json", R"({"objects": []})");
    EXPECT_EQ(CheckScenes(fresh.dir(), good, {AnimatorControllerCheck()}), 0) << good.str();
}

}  // namespace
