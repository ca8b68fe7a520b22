// Whatever a content file holds, reading it ends in a document or in one
// "file: /json/pointer: reason" line; nothing throws and nothing overflows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "engine/scene/json_reader.h"
#include "engine/scene/scene_check.h"
#include "scene_test_support.h"

namespace ym::test {
namespace {

// Wraps the inner text in exactly that many arrays: Nested(2) is "[[1]]". This lets a test stand
// right at the depth limit or one past it.
std::string Nested(size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonReader, EveryParserFailureBecomesOneProblemAtItsPointer) {
    struct Case {
        std::string text;
        std::string message;  // the whole "file: pointer: reason" or its start
    };
    // A double ends near 1.8e308, so 1e400 and 2e308 are valid JSON that cannot be stored. Lines
    // and columns count from 1 and name the number's first character. In a pointer "~" is written
    // "~0" and "/" is written "~1", so the key "a/b~c" becomes "a~1b~0c".
    const Case cases[] = {
        {R"({"objects": [{"transform": {"position": [1e400, 0, 0]}}]})",
         "f.json: /objects/0/transform/position/0: number '1e400' is out of range (line 1, column 42)"},
        {"{\"scenes\": [\"A\",\n  -1e999]}", "f.json: /scenes/1: number '-1e999' is out of range (line 2, column 3)"},
        {"1e400", "f.json: (document): number '1e400' is out of range"},
        {R"({"a/b~c": [2e308]})", "f.json: /a~1b~0c/0: number '2e308' is out of range"},
        {"{\"objects\": [\n", "f.json: (document): malformed JSON: parse error at line 2, column 1"},
        {"{\"name\": \"\xff\"}", "f.json: (document): malformed JSON: parse error"},
        {"{} {}", "f.json: (document): malformed JSON: parse error"},
        {"", "f.json: (document): malformed JSON: parse error"},
        {Nested(257), ("f.json: /" + [] {
                           // The outermost array is level 1 with an empty pointer, and each level
                           // inside adds one "0". Level 257 is thus 256 zeros deep: 255 from this
                           // loop and the one that follows it.
                           std::string p;
                           for (int i = 0; i < 255; ++i) p += "0/";
                           return p;
                       }() + "0: nested deeper than 256 levels")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Diagnostics diag("f.json");
        nlohmann::json doc;
        EXPECT_FALSE(ParseJson(c.text, doc, diag));
        ASSERT_EQ(diag.problems().size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this means
        // "begins with". Parser details after the expected part may vary.
        EXPECT_EQ(diag.first_message().rfind(c.message, 0), 0u) << diag.first_message();
        EXPECT_EQ(diag.first_message().find('\n'), std::string::npos);
    }
    Diagnostics diag("f.json");
    nlohmann::json doc;
    // Exactly at the limit: 256 levels are accepted, where 257 were refused above.
    EXPECT_TRUE(ParseJson(Nested(256), doc, diag)) << diag.first_message();
    EXPECT_TRUE(ParseJson(R"({"a": [1, 2.5, "x", null, true, {"b": {}}], "a": 3})", doc, diag));
    // The array first stored under "a" has to go completely, nested object included, when the
    // second "a" arrives.
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"a": 3})"));  // the last of a repeated key, as before
}

// Files that the game loads and the checker reads: a number out of range, a
// scene nested past the limit, ids that are refused with their value.
TEST(JsonReader, ScenesWithBadNumbersOrDeepNestingAreRefusedAndTheGameGoesOn) {
    // The text is balanced and well formed, so depth is the one reason to refuse it. Each child
    // adds an array and an object, two levels, so the limit of 256 is passed at about the 127th
    // child, long before the 16000th.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 16000; ++i) deep += R"({"children": [)";
    for (int i = 0; i < 16000; ++i) deep += "]}";
    deep += "]}";
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"scenes/huge.json", R"({"objects": [{"transform": {"position": [0, 1e400, 0]}}]})",
         "scenes/huge.json: /objects/0/transform/position/1: number '1e400' is out of range"},
        {"scenes/deep.json", deep, "scenes/deep.json: /objects/0/children/0/children/0/children/0/"},
        {"scenes/negative_ref.json",
         R"({"objects": [{"id": 1, "components": [{"type": "Mover", "fields": {"target": {"object": -1}}}]}]})",
         "scenes/negative_ref.json: /objects/0/components/0/fields/target/object: expected an object id (an "
         "integer, 0 or more), got -1"},
        {"scenes/negative_id.json", R"({"objects": [{"id": -3}]})",
         "scenes/negative_id.json: /objects/0/id: expected an id (an integer, 0 or more), got -3"},
        {"scenes/float_index.json",
         R"({"objects": [{"id": 1, "components": [{"type": "Mover", "fields": {"label": {"object": 1, "component": "Label", "index": 0.5}}}]}]})",
         "scenes/float_index.json: /objects/0/components/0/fields/label/index: expected an index (an integer, 0 or "
         "more), got 0.5"},
    };
    TempContent content;
    // Left without its closing brackets so that the loop can append one entry for each case; they
    // are added when the file is written.
    std::string list = R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}, {"name": "Second", "file": "scenes/second.json"})";
    for (const Case& c : cases) {
        content.Write(c.file, c.text);
        // The scene is named after its file without folder or ending, "scenes/huge.json" as
        // "huge". The loads further down build the name the same way.
        list += R"(, {"name": ")" + fs::path(c.file).stem().string() + R"(", "file": ")" + c.file + "\"}";
    }
    content.Write("build.json", list + "]}");
    auto world = content.MakeWorld();
    // A good scene has to be active first, to show that a refused load leaves it in place.
    ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
    std::ostringstream check;
    EXPECT_EQ(CheckScenes(content.dir(), check), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(world->LoadSceneNow(fs::path(c.file).stem().string()));
        EXPECT_EQ(world->last_load_error().rfind(c.message, 0), 0u) << world->last_load_error();
        if (std::string(c.file) == "scenes/deep.json") {
            // The table holds only the start of the long pointer for this file, so the reason at
            // its end is looked for separately.
            EXPECT_NE(world->last_load_error().find(": nested deeper than 256 levels"), std::string::npos);
        }
        EXPECT_EQ(world->active_scene()->name(), "Main");
        // Game and checker must give the same message for the same file.
        EXPECT_NE(check.str().find(c.message), std::string::npos) << check.str();
    }
    // After all the refusals the world must still be able to run frames.
    world->RunFrames(2);
}

// Every file the build list names is checked wherever it lies, and entries
// that cannot be read are reported rather than skipped.
TEST(JsonReader, CheckerReadsEveryListedFileAndReportsUnreadableOnes) {
    TempContent content;
    // Lies outside scenes/ and prefabs/, so the build list is what leads the checker to it.
    content.Write("levels/L1.json", R"({"objects": [{"nmae": "typo"}]})");
    content.Write("build.json",
                  R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}, {"name": "Second", "file": "scenes/second.json"},
                       {"name": "L1", "file": "levels/L1.json"}]})");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A checker
    // that opened it before looking at its kind would hang instead of failing.
    ASSERT_EQ(mkfifo(content.path("scenes/pipe.json").c_str(), 0644), 0);
    // The target is relative to the link's own folder, so the link points at itself and cannot be
    // followed to a file.
    fs::create_symlink("loop.json", content.path("scenes/loop.json"));
    fs::create_directories(content.path("prefabs/folder.json"));
    // The standard broken files go, so that the four problems counted below are exactly the ones
    // set up here.
    fs::remove_all(content.path("scenes/bad"));
    fs::remove(content.path("prefabs/bad_unknown_type.json"));
    fs::remove(content.path("prefabs/bad_two_roots.json"));
    std::ostringstream out;
    EXPECT_EQ(CheckScenes(content.dir(), out), 1);
    const std::string report = out.str();
    for (const char* line : {"levels/L1.json: /objects/0/nmae: unknown key 'nmae'",
                             "scenes/pipe.json: (document): is not a regular file",
                             "scenes/loop.json: (document): cannot be read (Too many levels of symbolic links)",
                             "prefabs/folder.json: (document): is a folder, not a file"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The leading space keeps 14 or 24 problems from matching.
    EXPECT_NE(report.find(" 4 problems"), std::string::npos) << report;

    // A file where the content folder should be.
    std::string error;
    EXPECT_FALSE(MakeBuildList(content.path("build.json").string(), error));
    EXPECT_NE(error.find("is a file, not a folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace ym::test
