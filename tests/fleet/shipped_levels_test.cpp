// Every shipped level is finished by the autopilot with every tractor that the
// spawner offers, inside the level's time limit: the fleet's handling keeps
// every level playable whichever tractor the player picks. One sweep per
// tractor, so ctest can run them side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "app/run_game.h"
#include "fleet_table.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;
using ym::app::TempDir;

// The level scenes of the build list, "Level1" .. (their environment scenes left out).
std::vector<std::string> LevelsOfTheBuild() {
    std::ifstream in(std::filesystem::path(YM_CONTENT_DIR) / "build.json");
    const nlohmann::json build = nlohmann::json::parse(in);
    std::vector<std::string> out;
    const std::regex level(R"(Level[0-9]+)");
    for (const auto& scene : build["scenes"])
        if (std::regex_match(scene.get<std::string>(), level)) out.push_back(scene.get<std::string>());
    return out;
}

class ShippedLevels : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevels, TheAutopilotCompletesEveryLevelWithThisTractor) {
    const std::vector<std::string> levels = LevelsOfTheBuild();
    ASSERT_FALSE(levels.empty());
    const std::string data = TempDir(("ym_fleet_sweep" + std::to_string(GetParam())).c_str());
    RunResult r = RunGame({"--autopilot", "--all-levels", "--content", YM_CONTENT_DIR, "--data-dir", data,
                           "--vehicle", std::to_string(GetParam())});
    std::filesystem::remove_all(data);
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> outcomes;
    for (const std::string& l : r.lines)
        if (std::regex_match(l, std::regex(R"(Level[0-9]+: .*)"))) outcomes.push_back(l);
    ASSERT_EQ(outcomes.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_TRUE(std::regex_match(outcomes[i], std::regex(levels[i] + R"(: complete, [0-9]+\.[0-9] s left)")))
            << outcomes[i];
}

INSTANTIATE_TEST_SUITE_P(EveryTractor, ShippedLevels, ::testing::Range(0, static_cast<int>(std::size(fleet::kTractors))),
                         [](const auto& info) { return fleet::kTractors[info.param].file; });

}  // namespace
}  // namespace ym::test
