// Every level of the build list completed by the autopilot inside its time
// limit, with each tractor the tractor page offers and each truck the truck
// page offers, on the shipped content. The sweep's speed figures go to the
// test's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;

// The level numbers of the shipped build list, in the order the sweep plays them.
std::vector<int> BuildListLevels() {
    std::ifstream in(std::filesystem::path(YM_CONTENT_DIR) / "build.json");
    const nlohmann::json build = nlohmann::json::parse(in);
    std::vector<int> levels;
    const std::regex level(R"(Level([0-9]+))");
    for (const std::string scene : build.at("scenes")) {
        std::smatch m;
        if (std::regex_match(scene, m, level)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// A vehicle of the garage: the option that chooses it and its index on its page.
struct Garage {
    const char* option;  // "--vehicle" (a tractor) or "--truck"
    int index;
};

std::string NameOf(const testing::TestParamInfo<Garage>& info) {
    return std::string(info.param.option == std::string("--truck") ? "Truck" : "Tractor") + std::to_string(info.param.index);
}

std::vector<Garage> WholeGarage() {
    std::vector<Garage> all;
    for (int i = 0; i < 6; ++i) all.push_back({"--vehicle", i});
    for (int i = 0; i < 10; ++i) all.push_back({"--truck", i});
    return all;
}

class AutopilotSweep : public testing::TestWithParam<Garage> {};

TEST_P(AutopilotSweep, EveryLevelIsCompletedInItsTime) {
    const std::string tractor = std::string(GetParam().option) + " " + std::to_string(GetParam().index);
    const std::vector<int> levels = BuildListLevels();
    ASSERT_FALSE(levels.empty());

    RunResult r = RunGame({"--autopilot", "--all-levels", "--content", YM_CONTENT_DIR, GetParam().option,
                           std::to_string(GetParam().index)});
    // One line a level, in the build list's order, then the two figures.
    ASSERT_EQ(r.lines.size(), levels.size() + 2) << (r.lines.empty() ? "" : r.lines.front());
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::regex complete("Level" + std::to_string(levels[i]) + R"(: complete, [0-9]+\.[0-9] s left, [123] stars?)");
        EXPECT_TRUE(std::regex_match(r.lines[i], complete)) << tractor << ": " << r.lines[i];
    }
    const std::string& sweep = r.lines[levels.size()];
    const std::string& slowest = r.lines[levels.size() + 1];
    EXPECT_TRUE(std::regex_match(sweep, std::regex(R"(autopilot_sweep: [0-9]+ \(target 1000\))"))) << sweep;
    EXPECT_TRUE(std::regex_match(slowest, std::regex(R"(autopilot_sweep slowest: Level[0-9]+ [0-9]+, [0-9]\.[0-9]{2} of the median level's [0-9]+)"))) << slowest;
    EXPECT_EQ(r.exit_code, 0);
    std::printf("%s: %s; %s\n", tractor.c_str(), sweep.c_str(), slowest.c_str());
}

INSTANTIATE_TEST_SUITE_P(Garage, AutopilotSweep, testing::ValuesIn(WholeGarage()), NameOf);

// The same by fingers on each scheme's drawn controls, with the smallest and the biggest tractor.
class TouchSweep : public testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(TouchSweep, EveryLevelIsCompletedByFingersOnTheControls) {
    const std::string scheme = std::get<0>(GetParam());
    const std::string tractor = std::to_string(std::get<1>(GetParam()));
    const std::vector<int> levels = BuildListLevels();
    RunResult r = RunGame({"--autopilot", "--all-levels", "--content", YM_CONTENT_DIR, "--vehicle", tractor,
                           "--controls", scheme});
    ASSERT_EQ(r.lines.size(), levels.size() + 2) << (r.lines.empty() ? "" : r.lines.front());
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::regex complete("Level" + std::to_string(levels[i]) + R"(: complete, [0-9]+\.[0-9] s left, [123] stars?)");
        EXPECT_TRUE(std::regex_match(r.lines[i], complete)) << scheme << ", tractor " << tractor << ": " << r.lines[i];
    }
    const std::string& sweep = r.lines[levels.size()];
    EXPECT_TRUE(std::regex_match(sweep, std::regex(R"(autopilot_sweep: [0-9]+ \(target 1000\), driven by the )" + scheme +
                                                   " controls")))
        << sweep;
    EXPECT_EQ(r.exit_code, 0);
    std::printf("%s, tractor %s: %s\n", scheme.c_str(), tractor.c_str(), sweep.c_str());
}

INSTANTIATE_TEST_SUITE_P(Schemes, TouchSweep,
                         testing::Combine(testing::Values("buttons", "tilt", "wheel", "joystick"), testing::Values(0, 5)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_tractor" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace ym::test
