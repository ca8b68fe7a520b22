// Every input a fuzzer ever crashed on stays a test: each file under
// fuzz/regressions/<harness>/ goes through its harness here, in the normal
// and the sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harnesses.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsThroughItsHarness) {
    size_t inputs = 0;
    for (const auto& harness : ym::fuzz::Harnesses()) {
        const fs::path dir = fs::path(YM_FUZZ_DIR) / "regressions" / harness.name;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            harness.run(bytes);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0u);
}

// The seeds the fuzzers start from go through as well: the good files of the
// project must pass every harness without a sanitizer finding.
TEST(FuzzRegressions, SeedFilesRunThroughTheirHarnesses) {
    const fs::path root = fs::path(YM_FUZZ_DIR).parent_path();
    struct Seed {
        const char* harness;
        fs::path file;
    };
    const Seed seeds[] = {
        {"scene", root / "content/scenes/DriveDemo.json"},   {"scene", root / "tests/fixtures/scenes/main.json"},
        {"prefab", root / "tests/fixtures/prefabs/truck.json"}, {"build_list", root / "content/build.json"},
        {"settings", root / "content/settings.json"},        {"input_script", root / "tests/fixtures/scripts/drive_demo.txt"},
        {"animator_controller", root / "content/anim/gate.json"},
    };
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.file.string());
        std::ifstream in(s.file, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const auto& h : ym::fuzz::Harnesses())
            if (std::string(h.name) == s.harness) h.run(bytes);
    }
}

}  // namespace
