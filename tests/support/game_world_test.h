#pragma once
// The base of the game-logic fixtures: a world of the test's own with the
// in-memory store, the scripted ad services and the recording sound package
// installed, and every log line kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/adsim/scripted_ads.h"
#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"
#include "platform/engine.h"

namespace ym::test {

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Install<PrefsStore>(prefs);
        world.Install<AdMediator>(mediator);
        world.Install<VideoAdService>(video);
        world.Install<VolumeManager>(sound);
        log_sink_ = Debug::AddSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        Debug::RemoveSink(log_sink_);
    }

    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // What the sound package was asked, as "sound BtnClick" or "music Menu".
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (auto& c : sound.calls()) out.push_back(c.what + " " + c.object);
        return out;
    }

    MemoryPrefsStore prefs;
    ScriptedAdMediator mediator;
    ScriptedVideoAdService video;
    SilentVolumeManager sound;
    World world;
    float frame = 1.0f / 60.0f;
    std::vector<std::string> log;

private:
    int log_sink_ = 0;
};

}  // namespace ym::test
