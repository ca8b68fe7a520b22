/*
 * Runs arbitrary bytes through each reader and on into the code that consumes its result. Input
 * that fails to parse stops there, so the later stages see only documents and scripts that parsed.
 * Problems are gathered in a local Diagnostics or string and then dropped. The scene and prefab
 * harnesses share one library that outlives the call, while the others build their state afresh
 * for every input.
 */
#include "harnesses.h"

#include <map>
#include <memory>

#include "engine/app/input_script.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/settings_file.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "engine/scene/json_reader.h"
#include "platform/animator.h"

namespace ym::fuzz {
namespace {

// A library over no folder: every prefab and asset path fails fast, without I/O.
ContentLibrary& Library() {
    // Built on the first call and kept for the life of the process, so inputs after the first
    // don't pay for creating it.
    static std::shared_ptr<ContentLibrary> library = ContentLibrary::Create("/nonexistent/ym-fuzz");
    return *library;
}

void Document(std::string_view input, bool prefab) {
    Diagnostics diag(prefab ? "prefabs/fuzz.json" : "scenes/fuzz.json", 50);
    nlohmann::json doc;
    if (ParseJson(input, doc, diag)) Library().Validate(doc, prefab, diag);
    // Builds the text of every problem as well, so that message formatting also runs on hostile
    // input; the result is discarded.
    for (const auto& p : diag.problems()) (void)p.message();
}

}  // namespace

void SceneFile(std::string_view input) { Document(input, false); }

void PrefabFile(std::string_view input) { Document(input, true); }

void BuildList(std::string_view input) {
    Diagnostics diag("build.json", 50);
    nlohmann::json doc;
    if (!ParseJson(input, doc, diag)) return;
    // Not the shared library: whatever SetBuildList stores here ends with this input and cannot
    // affect the next one.
    auto library = ContentLibrary::Create("/nonexistent/ym-fuzz");
    if (library->SetBuildList(doc, diag)) (void)library->MakeBuildEntries();
}

void SettingsFile(std::string_view input) {
    Diagnostics diag("settings.json");
    nlohmann::json doc;
    if (!ParseJson(input, doc, diag)) return;
    std::map<std::string, std::string> settings;
    app::ParseSettings(doc, settings, diag);
}

// Parsed, then played for a few frames on an empty scene.
void InputScriptFile(std::string_view input) {
    std::string error;
    auto script = app::ParseInputScript(std::string(input), "fuzz.txt", error);
    if (!script) return;
    World world;
    world.NewScene("Fuzz");
    // Stands in for the user interface by refusing each request with a reason, which sends the
    // player down its failure path.
    app::ScriptPlayer player(std::move(*script), [](const std::string&, std::string& why) {
        why = "no user interface";
        return false;
    });
    // At most 8 frames of 0.25 s, so 2 s of game time, however long the script is.
    for (int i = 0; i < 8 && !player.quit_requested(); ++i) {
        player.BeforeFrame(world);
        world.Frame(0.25f);
    }
}

// Parsed, then its state machine run on an object with every trigger set.
void AnimatorControllerFile(std::string_view input) {
    Diagnostics diag("anim/fuzz.json", 50);
    nlohmann::json doc;
    if (!ParseJson(input, doc, diag)) return;
    auto controller = ParseAnimatorController(doc, diag);
    if (!controller) return;
    World world;
    world.NewScene("Fuzz");
    GameObject* o = world.CreateObject("Animated");
    auto* animator = o->AddComponent<Animator>();
    AnimatorAccess::SetController(*animator, controller);
    // Set before the first frame, and for every parameter whatever its declared type.
    for (const auto& p : controller->parameters) animator->SetTrigger(p.name);
    for (int i = 0; i < 8; ++i) world.Frame(0.25f);
}

const std::vector<Harness>& Harnesses() {
    static const std::vector<Harness> all = {
        {"scene", &SceneFile},           {"prefab", &PrefabFile},
        {"build_list", &BuildList},      {"settings", &SettingsFile},
        {"input_script", &InputScriptFile}, {"animator_controller", &AnimatorControllerFile},
    };
    return all;
}

}  // namespace ym::fuzz
