// Level scene names read back to their numbers: only "Level" and decimal digits.
#include "foundation/scene_names.h"

#include <gtest/gtest.h>

namespace ym::scenes {
namespace {

TEST(SceneNames, LevelNumberReadsOnlyLevelScenes) {
    const struct {
        const char* scene;
        std::optional<int> number;
    } cases[] = {
        {"Level1", 1},           {"Level30", 30},       {"Level007", 7},
        {"Level", std::nullopt}, {"LevelX", std::nullopt}, {"Level3b", std::nullopt},
        {"Level-3", std::nullopt}, {"Level+3", std::nullopt}, {"level3", std::nullopt},
        {"LevelComplete", std::nullopt}, {"LevelFail", std::nullopt}, {"LevelSelection", std::nullopt},
        {"Level99999999999", std::nullopt},  // past int: no level, and no throw
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelNumber(c.scene), c.number) << c.scene;
    for (int n : {1, 12, 30}) EXPECT_EQ(LevelNumber(Level(n)), n);
}

}  // namespace
}  // namespace ym::scenes
