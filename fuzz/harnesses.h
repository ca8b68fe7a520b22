#pragma once
// The readers that take outside bytes, one entry per file format. Each runs
// the whole path a file of that format takes in the game, and must neither
// crash nor leak whatever it is given. libFuzzer drives them (fuzz_entry.cpp);
// the test suite replays the inputs kept under fuzz/regressions/.
#include <string>
#include <string_view>
#include <vector>

namespace ym::fuzz {

struct Harness {
    const char* name;  // also the folder of its regression inputs and the fuzzer's name suffix
    void (*run)(std::string_view input);
};

void SceneFile(std::string_view input);
void PrefabFile(std::string_view input);
void BuildList(std::string_view input);
void SettingsFile(std::string_view input);
void InputScriptFile(std::string_view input);
void AnimatorControllerFile(std::string_view input);

const std::vector<Harness>& Harnesses();

}  // namespace ym::fuzz
