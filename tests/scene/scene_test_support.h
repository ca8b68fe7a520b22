#pragma once
// A content folder for one test: the scene and prefab fixtures copied into a
// fresh temporary folder, with a build list naming every fixture scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "support/temp_dir.h"

namespace ym::test {

namespace fs = std::filesystem;

class TempContent {
public:
    TempContent() : folder_("ym-scene"), dir_(folder_.path()) {
        const fs::path fixtures = YM_FIXTURES_DIR;
        fs::copy(fixtures / "scenes", dir_ / "scenes", fs::copy_options::recursive);
        fs::copy(fixtures / "prefabs", dir_ / "prefabs", fs::copy_options::recursive);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    std::string dir() const { return dir_.string(); }
    fs::path path(const std::string& relative) const { return dir_ / relative; }

    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories(path(relative).parent_path());
        std::ofstream(path(relative), std::ios::binary | std::ios::trunc) << text;
    }

    // Main and Second, each bad fixture as "Bad_<stem>", and "Resaved" for round trips.
    void WriteStandardBuildList() const {
        std::string list = R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}, {"name": "Second", "file": "scenes/second.json"},
                                {"name": "Resaved", "file": "scenes/resaved.json"})";
        for (auto& e : fs::directory_iterator(dir_ / "scenes" / "bad"))
            list += R"(, {"name": "Bad_)" + e.path().stem().string() + R"(", "file": "scenes/bad/)" +
                    e.path().filename().string() + "\"}";
        Write("build.json", list + "]}");
    }

    // A world that loads this folder's build list.
    std::unique_ptr<World> MakeWorld() const {
        std::string error;
        auto entries = MakeBuildList(dir(), error);
        EXPECT_TRUE(entries) << error;
        auto world = std::make_unique<World>();
        if (entries) world->SetBuildList(std::move(*entries));
        return world;
    }

private:
    TempDir folder_;
    fs::path dir_;
};

}  // namespace ym::test
