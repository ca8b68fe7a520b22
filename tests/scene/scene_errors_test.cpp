/*
 * Checks that broken content, or content that points outside its folder, is refused with a message
 * naming the file and the place, and that a refused load leaves the running world as it was. The
 * fixture starts a world on a good scene; its tests then ask for bad scenes by name and read the
 * world's last error, or the debug log for a prefab that fails on use. The remaining tests need no
 * world: they call the build list and path functions directly on folders of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/scene/content_path.h"
#include "platform/debug.h"
#include "platform/prefab.h"
#include "scene_test_support.h"
#include "test_components.h"

namespace ym::test {
namespace {

struct BadScene {
    const char* stem;    // scenes/bad/<stem>.json, in the build list as Bad_<stem>
    const char* path;    // the JSON pointer the message names
    const char* reason;  // part of the reason
};

// The pointers count from zero and go as deep as the fault allows: a misspelt key is named itself,
// while values refused by the component name only the component. For a missing prefab the reason
// wraps a second full message, with the prefab's own file and place.
const BadScene kBadScenes[] = {
    {"malformed", "(document)", "malformed JSON: parse error at line 2, column 16"},
    {"unknown_key", "/objects/0/nmae", "unknown key 'nmae'"},
    {"unknown_type", "/objects/0/components/0/type", "unknown component type 'Rocket'"},
    {"abstract_type", "/objects/0/components/0/type", "'Shape' is abstract"},
    {"unknown_field", "/objects/0/components/0/fields/sped", "Mover has no field 'sped'"},
    {"wrong_type", "/objects/1/children/0/components/0/fields/speed", "expected a float, got a string"},
    {"wrong_arity", "/objects/0/components/0/fields/offset", "expected 3 numbers, got an array of 2"},
    {"not_an_int", "/objects/0/components/0/fields/count", "expected an int, got a float"},
    {"dangling_ref", "/objects/0/components/0/fields/target", "no object with id 99 in this file"},
    {"wrong_component", "/objects/0/components/1/fields/label", "component Box on object 1 ('A') is not a Label"},
    {"unknown_method", "/objects/0/components/1/fields/onClick/0", "Mover has no method 'Fly' taking no argument"},
    {"duplicate_id", "/objects/1/id", "id 5 is used by another object"},
    {"unknown_scene", "/objects/0/components/0/fields/next", "scene 'Level99' is not in the build list"},
    {"asset_escape", "/objects/0/components/0/fields/clip", "'../build.json' has an empty, '.' or '..' part"},
    {"missing_asset", "/objects/0/components/0/fields/clip", "file 'audio/none.wav' not found"},
    {"missing_prefab", "/objects/0/components/0/fields/spawn",
     "prefab 'prefabs/none.json' does not load: prefabs/none.json: (document): file 'prefabs/none.json' not found"},
    {"refused_values", "/objects/0/components/0", "speed must not be negative"},
};

class SceneErrors : public ::testing::Test {
protected:
    void SetUp() override {
        content.WriteStandardBuildList();
        world = content.MakeWorld();
        ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
        // Start runs in the first frame, not during the load, so a frame has to pass before the
        // log is cleared; otherwise the good scene's own entries would turn up in the tests.
        world->Frame(1.0f / 60);
        LifecycleLog().clear();
    }
    // Members are destroyed in reverse order, so the world goes before the content it was made
    // from.
    TempContent content;
    std::unique_ptr<World> world;
};

TEST_F(SceneErrors, EachBadFileIsRefusedWithOneMessageAndTheSceneStays) {
    // Taken once before the loop, so a single object left behind by one bad file would also fail
    // the cases after it.
    const size_t objects_before = world->object_count();
    for (const BadScene& bad : kBadScenes) {
        SCOPED_TRACE(bad.stem);
        const std::string file = std::string("scenes/bad/") + bad.stem + ".json";
        EXPECT_FALSE(world->LoadSceneNow(std::string("Bad_") + bad.stem));
        const std::string expected = file + ": " + bad.path + ": ";
        const std::string message = world->last_load_error();
        // A search backwards from position 0 can only match at the very start, so this means
        // "begins with". For the first row the message has to begin with
        // "scenes/bad/malformed.json: (document): ".
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        EXPECT_NE(message.find(bad.reason), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;

        // Nothing of the bad file remains, nothing of it woke, the scene is as it was.
        EXPECT_EQ(world->active_scene()->name(), "Main");
        EXPECT_EQ(world->scenes().size(), 1u);
        EXPECT_EQ(world->object_count(), objects_before);
        // An empty log shows that the file was refused before any Awake ran, not loaded and then
        // taken down.
        EXPECT_TRUE(LifecycleLog().empty());
    }
    // And the game goes on.
    world->RunFrames(3);
    EXPECT_NE(GameObject::Find("Manager"), nullptr);
}

// A prefab whose file is there is read and checked when it is first used, not
// when a scene names it: the scene loads, and the broken prefab is refused
// where it is used, told once, with its file, the reason and the place that named it.
TEST_F(SceneErrors, ABrokenPrefabIsRefusedWhereItIsUsedNamingTheFileAndThePlace) {
    std::vector<std::string> log;
    // The sink keeps each line in a local list, so both the number of messages and their exact
    // text can be checked.
    const int sink = Debug::AddSink([&log](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(world->LoadSceneNow("Bad_broken_prefab")) << world->last_load_error();
    const Prefab& spawn = GameObject::Find("A")->GetComponent<Mover>()->spawn;
    // The reference still knows its path although the file behind it does not load.
    EXPECT_EQ(spawn.path(), "prefabs/bad_unknown_type.json");
    // This is the first of three uses in a row: a test, an Instantiate and another test. All of
    // them must fail, but only one line may reach the log.
    EXPECT_FALSE(spawn);
    EXPECT_EQ(Instantiate(spawn), nullptr);
    EXPECT_FALSE(spawn);
    // The sink refers to a local variable that ends with this test, so lines logged during
    // teardown must no longer reach it.
    Debug::RemoveSink(sink);
    ASSERT_EQ(log.size(), 1u) << "told once";
    EXPECT_EQ(log[0],
              "prefab 'prefabs/bad_unknown_type.json' does not load: prefabs/bad_unknown_type.json: "
              "/objects/0/components/0/type: unknown component type 'RocketEngine' "
              "(named at scenes/bad/broken_prefab.json: /objects/0/components/0/fields/spawn)");
}

TEST_F(SceneErrors, NamesOutsideTheBuildListAndMissingFilesAreRefused) {
    EXPECT_FALSE(world->LoadSceneNow("Nowhere"));
    // The argument is looked up as a scene name and never followed as a path, so it is refused
    // although a file of that name exists.
    EXPECT_FALSE(world->RequestLoad("../scenes/main", false));
    EXPECT_EQ(world->active_scene()->name(), "Main");

    // A listed scene whose file has gone.
    fs::remove(content.path("scenes/second.json"));
    // The build list was made in SetUp while the file was still there, so it is the load itself
    // that has to notice the loss.
    EXPECT_FALSE(world->LoadSceneNow("Second"));
    EXPECT_EQ(world->last_load_error(), "scenes/second.json: (document): file 'scenes/second.json' not found in the content folder");
    EXPECT_EQ(world->active_scene()->name(), "Main");
}

TEST(SceneBuildList, UnsafeOrMalformedListsAreRefused) {
    struct Case {
        const char* text;
        const char* expected;  // part of the message
    };
    // An entry is either a bare name or an object with a name and a file, and both forms are
    // checked. The index in the message is that of the offending entry: for two scenes called A it
    // is 1, the repeat, not 0.
    const Case cases[] = {
        {R"({"scenes": ["../Main"]})", "build.json: /scenes/0: '../Main' is not a valid scene name"},
        {R"({"scenes": [{"name": "A", "file": "/etc/passwd"}]})", "build.json: /scenes/0: '/etc/passwd' is an absolute path"},
        {R"({"scenes": [{"name": "A", "file": "scenes/../../x.json"}]})", "/scenes/0: 'scenes/../../x.json' has an empty, '.' or '..' part"},
        {R"({"scenes": [{"name": "A", "file": "scenes\\a.json"}]})", "contains a character not allowed"},
        {R"({"scenes": ["A", "A"]})", "build.json: /scenes/1: scene 'A' is listed twice"},
        {R"({"scenes": []})", "build.json: /scenes: expected a non-empty array of scenes"},
        {R"({"scenes": [7]})", "build.json: /scenes/0: expected a scene name"},
        {R"({"scenes": ["A"], "extra": 1})", "build.json: /extra: unknown key 'extra'"},
        {R"({"scenes": ["A"])", "build.json: (document): malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new folder for each case, so no build list from an earlier one can be read by mistake.
        TempContent content;
        content.Write("build.json", c.text);
        std::string error;
        EXPECT_FALSE(MakeBuildList(content.dir(), error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // A new content folder has no build.json until a test writes one, which is the case wanted
    // here.
    TempContent none;
    std::string error;
    EXPECT_FALSE(MakeBuildList(none.dir(), error));
    EXPECT_NE(error.find("file 'build.json' not found"), std::string::npos) << error;
}

TEST(SceneContentPath, OnlyFilesInsideTheFolderResolve) {
    TempContent content;
    // This file lies beside the content folder, not in it. The process id in its name keeps test
    // processes running at the same time from touching each other's files.
    const fs::path outside = content.path("../ym_scene_outside_" + std::to_string(::getpid()) + ".json");
    std::ofstream(outside) << "{}";
    // The link's own name is inside the folder and only its target is not, so a check of the
    // spelling alone would accept it.
    fs::create_symlink(outside, content.path("scenes/link.json"));
    // Links that stay inside resolve; a folder link that leads out does not.
    fs::create_symlink("main.json", content.path("scenes/alias.json"));
    // A relative target is read from the folder that holds the link, so inner/main.json leads to
    // scenes/main.json and stays inside.
    fs::create_symlink("scenes", content.path("inner"));
    const fs::path outside_folder = content.path("../ym_scene_outside_dir_" + std::to_string(::getpid()));
    fs::create_directories(outside_folder);
    std::ofstream(outside_folder / "x.json") << "{}";
    // Here the last part, x.json, is an ordinary file and the link is a folder above it, so every
    // part of the path has to be followed, not just the last.
    fs::create_symlink(outside_folder, content.path("away"));

    struct Case {
        const char* path;
        bool ok;
    };
    // A path with an empty, '.' or '..' part is refused even when it would end inside:
    // scenes/../scenes/main.json names a good file and still fails.
    const Case cases[] = {
        {"scenes/main.json", true},  {"prefabs/truck.json", true}, {"scenes/link.json", false},
        {"scenes/nothing.json", false}, {"", false}, {"/etc/passwd", false}, {"scenes//main.json", false},
        {"./scenes/main.json", false}, {"scenes/../scenes/main.json", false}, {"C:/x.json", false},
        {"scenes", false},  // a folder, not a file
        {"scenes/alias.json", true}, {"inner/main.json", true}, {"away/x.json", false}, {"away", false},
        {"scenes/main.json/x.json", false},  // under a file
    };
    // The same rules through a library, which remembers the files it found:
    // asked twice, it answers the same, and never lets a refused name in.
    auto library = ContentLibrary::Create(content.dir());
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " round " + std::to_string(round));
            // Declared inside the loop, so both start empty for each case and a success can be
            // recognised by a reason that is still empty.
            std::string full, reason;
            EXPECT_EQ(ResolveContentFile(content.dir(), c.path, full, reason), c.ok) << reason;
            EXPECT_EQ(reason.empty(), c.ok);
            std::string through_library, library_reason;
            EXPECT_EQ(library->ResolveAsset(c.path, through_library, library_reason), c.ok) << library_reason;
            // The library must agree with the plain function in the text of the reason and in the
            // full path, on refusals as well as successes and in both rounds.
            EXPECT_EQ(library_reason, reason);
            EXPECT_EQ(through_library, full);
        }
    // These two lie outside the content folder, so removing that folder would leave them behind.
    fs::remove(outside);
    fs::remove_all(outside_folder);
}

}  // namespace
}  // namespace ym::test
