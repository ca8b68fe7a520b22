// A level driven with a game controller, recorded and replayed in another run:
// the sticks, triggers and buttons go into the recording and bring the
// vehicle to the same pose, bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_game.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;

std::string PoseLine(const RunResult& r) {
    for (const std::string& l : r.lines)
        if (l.rfind("pose: ", 0) == 0) return l;
    return "";
}

TEST(PadRecording, AControllerDrivenRunReplaysToTheSamePose) {
    const test::TempDir dir_folder("ym-pad-record");
    const std::string dir = dir_folder.str();
    std::filesystem::create_directories(dir);
    const std::string drive = dir + "/drive.txt", record = dir + "/run.txt";
    std::ofstream(drive) << "real 0.5 click Canvas/MissionPanel/StartButton\n"
                            "real 2.0 pad TriggerRight 1\n"
                            "real 3.0 pad LeftX 0.6\n"
                            "real 4.0 pad LeftX 0\n"
                            "real 4.5 pad TriggerRight 0\n"
                            "real 4.5 padpress B\n"
                            "real 5.5 padrelease B\n";
    const std::string content = YM_FIXTURES_DIR "/autopilot";
    RunResult drove = RunGame({"--headless", "--content", content, "--level", "1", "--vehicle", "1", "--script", drive,
                               "--seconds", "7", "--record", record, "--dump-pose", "--data-dir", dir + "/a"});
    // (The level is not finished in 7 s; the run says so and ends with code 1.)
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* event : {"pad TriggerRight 1", "pad LeftX 0.6", "padpress B", "padrelease B"})
        EXPECT_NE(text.str().find(event), std::string::npos) << event << " in\n" << text.str();

    RunResult replayed = RunGame({"--headless", "--content", content, "--level", "1", "--vehicle", "1", "--script",
                                  record, "--seconds", "7", "--dump-pose", "--data-dir", dir + "/b"});
    EXPECT_EQ(replayed.exit_code, drove.exit_code);
    ASSERT_FALSE(PoseLine(drove).empty());
    EXPECT_EQ(PoseLine(replayed), PoseLine(drove));

    RunResult still = RunGame({"--headless", "--content", content, "--level", "1", "--vehicle", "1", "--seconds", "7",
                               "--dump-pose", "--data-dir", dir + "/c"});
    EXPECT_NE(PoseLine(still), PoseLine(drove)) << "the controller moved the vehicle";
}

}  // namespace
}  // namespace ym::test
