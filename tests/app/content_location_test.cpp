#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/content_location.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An installed program finds the content its install put beside it; a program
// without one (a build folder's) gets none and falls back to the source tree's.
TEST(ContentLocation, InstalledContentIsTheShareFolderBesideTheProgramWhenItHoldsABuildList) {
    const ym::test::TempDir folder("ym-content-location");
    const fs::path prefix = folder.path();
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/yardmaster/scenes");
    EXPECT_EQ(ym::app::InstalledContentDir(prefix / "bin"), "") << "no build list yet";

    fs::create_directory(prefix / "share/yardmaster/build.json");
    EXPECT_EQ(ym::app::InstalledContentDir(prefix / "bin"), "") << "a folder named like the build list";

    fs::remove(prefix / "share/yardmaster/build.json");
    std::ofstream(prefix / "share/yardmaster/build.json") << "{}";
    EXPECT_EQ(ym::app::InstalledContentDir(prefix / "bin"), (prefix / "share/yardmaster").string());
    EXPECT_EQ(ym::app::InstalledContentDir(prefix / "bin/"), (prefix / "share/yardmaster").string())
        << "the program's folder as SDL names it, with a slash";
    EXPECT_EQ(ym::app::InstalledContentDir(prefix / "bin/tools"), "") << "a program deeper in the tree";
}

TEST(ContentLocation, TheContentOptionOverridesTheDefault) {
    ym::app::Options options;
    EXPECT_EQ(ym::app::ContentDir(options), ym::app::DefaultContentDir());
    options.content_dir = "/somewhere/else";
    EXPECT_EQ(ym::app::ContentDir(options), "/somewhere/else");
}

// The test program is no installed game: its default is the source tree's folder.
TEST(ContentLocation, ABuildFolderProgramUsesTheSourceTreesContent) {
    EXPECT_EQ(fs::canonical(ym::app::DefaultContentDir()), fs::canonical(YM_CONTENT_DIR));
}

}  // namespace
