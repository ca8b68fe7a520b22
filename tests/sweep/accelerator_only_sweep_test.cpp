// Holding only the accelerator from the start click, without steering or
// braking, finishes none of the levels that ask for driving (Level 4 on), with
// any tractor. The same input does finish the straight first level, so the
// script is seen to drive.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/run_game.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;

constexpr int kFirstDrivingLevel = 4;
constexpr int kLastLevel = 30;

// The line the run printed for the level: "LevelN: ...".
std::string EndLine(const RunResult& r, int level) {
    const std::string head = "Level" + std::to_string(level) + ": ";
    for (const std::string& line : r.lines)
        if (line.rfind(head, 0) == 0) return line;
    return "";
}

RunResult HoldAccelerator(int level, int tractor) {
    return RunGame({"--level", std::to_string(level), "--vehicle", std::to_string(tractor), "--content", YM_CONTENT_DIR,
                    "--script", YM_FIXTURES_DIR "/scripts/accelerator_only.txt"});
}

class AcceleratorOnly : public testing::TestWithParam<int> {};

TEST_P(AcceleratorOnly, FinishesTheStraightFirstLevelAndNoneThatAsksForDriving) {
    const int tractor = GetParam();
    const RunResult first = HoldAccelerator(1, tractor);
    EXPECT_TRUE(std::regex_match(EndLine(first, 1), std::regex(R"(Level1: complete, [0-9]+\.[0-9] s left)")))
        << EndLine(first, 1);
    for (int level = kFirstDrivingLevel; level <= kLastLevel; ++level) {
        const RunResult r = HoldAccelerator(level, tractor);
        const std::string line = EndLine(r, level);
        ASSERT_FALSE(line.empty()) << "Level" << level << ": no end line";
        EXPECT_EQ(line.find("complete"), std::string::npos) << "tractor " << tractor << ": " << line;
        EXPECT_EQ(r.exit_code, 1) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Tractors, AcceleratorOnly, testing::Range(0, 6));

}  // namespace
}  // namespace ym::test
