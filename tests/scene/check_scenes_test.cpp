/*
 * Runs the scene checker over a temporary content folder that holds good files beside deliberately
 * broken ones, and reads its text report. One test edits the same folder in three stages: as
 * supplied, with one more file that has two faults, and with the broken files gone. Each stage
 * builds on what the one before left behind, so their order matters. The return value tells
 * whether problems were found, and the report tells where.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/scene/scene_check.h"
#include "scene_test_support.h"

namespace ym::test {
namespace {

TEST(SceneCheck, ReportsEveryBadFileWithItsPathAndPassesAGoodFolder) {
    TempContent content;
    content.WriteStandardBuildList();
    std::ostringstream out;
    // The result is a yes or no, like an exit status, and not a count: the list below already
    // expects nine problems.
    EXPECT_EQ(CheckScenes(content.dir(), out), 1);
    const std::string report = out.str();

    const char* expected[] = {
        "scenes/bad/malformed.json: (document): malformed JSON",
        "scenes/bad/unknown_type.json: /objects/0/components/0/type: unknown component type 'Rocket'",
        "scenes/bad/unknown_method.json: /objects/0/components/1/fields/onClick/0: Mover has no method 'Fly'",
        "scenes/bad/duplicate_id.json: /objects/1/id: id 5 is used",
        "scenes/bad/broken_prefab.json: /objects/0/components/0/fields/spawn: prefab 'prefabs/bad_unknown_type.json'",
        "scenes/bad/missing_prefab.json: /objects/0/components/0/fields/spawn: prefab 'prefabs/none.json'",
        "prefabs/bad_unknown_type.json: /objects/0/components/0/type: unknown component type 'RocketEngine'",
        "prefabs/bad_two_roots.json: /objects: a prefab holds exactly one root object, this one has 2",
        // A listed scene whose file does not exist.
        "build.json: /scenes/2: scene 'Resaved': file 'scenes/resaved.json' not found",
    };
    // Each entry is searched for anywhere in the report, so neither the order of the files nor the
    // rest of a message is fixed here.
    for (const char* line : expected) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // Good files raise nothing.
    for (const char* good : {"scenes/main.json", "scenes/second.json", "prefabs/truck.json", "prefabs/wheel.json"})
        EXPECT_EQ(report.find(good), std::string::npos) << good << "\n" << report;
    // Every problem is one line, and the summary counts them.
    size_t lines = std::count(report.begin(), report.end(), '\n');
    // The summary is itself a line, hence the minus one: a report of 10 lines announces 9
    // problems.
    EXPECT_NE(report.find("check-scenes: 25 files, " + std::to_string(lines - 1) + " problems"), std::string::npos)
        << report;

    // The checker goes on past the first problem of a file.
    content.Write("scenes/two_problems.json", R"({"objects": [{"name": 3, "components": [{"type": "Nope"}]}]})");
    // A new stream, so that nothing in the first report can satisfy these searches.
    std::ostringstream again;
    CheckScenes(content.dir(), again);
    EXPECT_NE(again.str().find("scenes/two_problems.json: /objects/0/name: expected a string"), std::string::npos);
    EXPECT_NE(again.str().find("scenes/two_problems.json: /objects/0/components/0/type: unknown component type"),
              std::string::npos);

    // Without the bad files, the folder passes.
    fs::remove_all(content.path("scenes/bad"));
    fs::remove(content.path("scenes/two_problems.json"));
    fs::remove(content.path("prefabs/bad_unknown_type.json"));
    fs::remove(content.path("prefabs/bad_two_roots.json"));
    // The standard list names scenes that are now deleted, and each would be reported as not
    // found, so the list is cut down to the two good ones.
    content.Write("build.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}, {"name": "Second", "file": "scenes/second.json"}]})");
    std::ostringstream clean;
    EXPECT_EQ(CheckScenes(content.dir(), clean), 0) << clean.str();
    // The five are the build list itself, two scenes and two prefabs.
    EXPECT_EQ(clean.str(), "check-scenes: 5 files, 0 problems\n");
}

}  // namespace
}  // namespace ym::test
