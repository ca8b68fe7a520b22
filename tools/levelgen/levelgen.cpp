// Writes the level scenes from their descriptions:
//
//   levelgen CONTENT_DIR OUT_DIR [TEMPLATE]
//
// reads CONTENT_DIR/levels/Level<N>.json and CONTENT_DIR/levels/fleet.json and
// writes OUT_DIR/Level<N>.json and OUT_DIR/Level<N>Env.json for each, through
// the engine's scene writer. The same descriptions give the same bytes, so the
// committed scenes are checked against a fresh run (regenerate with
// `levelgen content content/scenes`). Problems are printed as
// "file: /json/pointer: reason" and make the run fail, writing nothing.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "engine/scene/content_library.h"
#include "engine/scene/scene_writer.h"
#include "level_builder.h"
#include "level_description.h"

namespace fs = std::filesystem;
using namespace ym;

namespace {

// Reads and parses one file. `shown` is the name used in messages, so callers can print a short
// path such as "levels/fleet.json" wherever the content directory lies. An empty file counts as
// malformed, and `out` is assigned only after a successful parse.
bool ReadJson(const fs::path& file, const std::string& shown, nlohmann::json& out) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << shown << ": cannot be read\n";
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        std::cerr << shown << ": (document): malformed JSON: " << e.what() << "\n";
        return false;
    }
    return true;
}

// One finished scene held as text: `name` becomes the file name without ".json".
struct Output {
    std::string name, text;
};

// Turns one scene's roots into text and queues it in `out`. A single warning from the scene writer
// counts as failure and queues nothing.
bool Save(const std::vector<GameObject*>& roots, const std::string& name, std::vector<Output>& out) {
    SaveResult saved = SaveObjects(roots);
    for (const auto& w : saved.warnings) std::cerr << name << ": " << w << "\n";
    if (!saved.warnings.empty()) return false;
    out.push_back({name, DocumentText(saved.document)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: levelgen CONTENT_DIR OUT_DIR [TEMPLATE]\n";
        // Wrong usage exits with 2, a failed run with 1.
        return 2;
    }
    const fs::path content = argv[1], out_dir = argv[2];
    const fs::path template_file = argc == 4 ? fs::path(argv[3]) : fs::path(YM_LEVEL_TEMPLATE);

    levelgen::BuildInputs in;
    auto library = ContentLibrary::Create(content.string());
    // `in` borrows a raw pointer, so `library` has to outlive every BuildLevel call below.
    in.library = library.get();
    if (!ReadJson(template_file, template_file.string(), in.level_template)) return 1;

    nlohmann::json fleet;
    if (!ReadJson(content / "levels/fleet.json", "levels/fleet.json", fleet)) return 1;
    // The order of the tests matters: looking up a key in a document that is an array or a number
    // would throw, and on a missing key it would insert a null.
    if (!fleet.is_object() || !fleet.contains("vehicles") || !fleet["vehicles"].is_array() || fleet["vehicles"].empty()) {
        std::cerr << "levels/fleet.json: /vehicles: expected a non-empty array of prefab paths\n";
        return 1;
    }
    for (size_t i = 0; i < fleet["vehicles"].size(); ++i) {
        if (!fleet["vehicles"][i].is_string()) {
            std::cerr << "levels/fleet.json: /vehicles/" << i << ": expected a prefab path\n";
            return 1;
        }
        in.fleet.push_back(fleet["vehicles"][i].get<std::string>());
    }
    // Unlike the vehicles, the trucks may be an empty array.
    if (!fleet.contains("trucks") || !fleet["trucks"].is_array()) {
        std::cerr << "levels/fleet.json: /trucks: expected an array of prefab paths\n";
        return 1;
    }
    for (size_t i = 0; i < fleet["trucks"].size(); ++i) {
        if (!fleet["trucks"][i].is_string()) {
            std::cerr << "levels/fleet.json: /trucks/" << i << ": expected a prefab path\n";
            return 1;
        }
        in.trucks.push_back(fleet["trucks"][i].get<std::string>());
    }

    // The descriptions, in level order.
    std::vector<std::pair<int, fs::path>> files;
    // The whole file name has to match, so fleet.json and a name like Level3Env.json are passed
    // over.
    const std::regex name(R"(Level([0-9]+)\.json)");
    for (const auto& e : fs::directory_iterator(content / "levels")) {
        std::smatch m;
        const std::string file = e.path().filename().string();
        if (std::regex_match(file, m, name)) files.emplace_back(std::stoi(m[1]), e.path());
    }
    // Directory order is unspecified. Sorting on the number puts Level2 before Level10, which
    // sorting by name would not.
    std::sort(files.begin(), files.end());

    std::vector<Output> outputs;
    bool ok = true;
    for (const auto& [number, path] : files) {
        const std::string shown = "levels/" + path.filename().string();
        nlohmann::json doc;
        if (!ReadJson(path, shown, doc)) {
            ok = false;
            // Going on to the next file lets one run report the problems of all levels.
            continue;
        }
        Diagnostics diag(shown, 50);
        auto level = levelgen::ReadLevelDescription(doc, diag);
        // A Level3.json whose own number is 4 is reported as "is 4 in the file of level 3". The
        // reader leaves `level` empty when it found problems, hence the test before the
        // dereference; the diag check below then keeps an empty one from reaching BuildLevel.
        if (level && level->level != number) diag.AddAt("/level", "is " + std::to_string(level->level) + " in the file of level " + std::to_string(number));
        if (!diag.ok()) {
            for (const auto& p : diag.problems()) std::cerr << p.message() << "\n";
            ok = false;
            continue;
        }
        // A world of its own per level; a batch that never ends keeps every
        // component asleep, so nothing of the game runs while building.
        World world;
        world.BeginBatch();
        levelgen::LevelScenes scenes;
        std::string error;
        if (!levelgen::BuildLevel(world, *level, in, scenes, error)) {
            std::cerr << shown << ": " << error << "\n";
            ok = false;
            continue;
        }
        // Save stands left of && so that it runs even when `ok` is already false; the other way
        // round, an earlier failure would hide this scene's warnings. Both scenes become text
        // while this level's world still exists.
        ok = Save(scenes.level_roots, scenes.level_name, outputs) && ok;
        ok = Save(scenes.environment_roots, scenes.environment_name, outputs) && ok;
    }
    // The output directory is first touched after this check, so a problem in the last level also
    // keeps the earlier ones from being written.
    if (!ok) return 1;
    // With no descriptions the loop never ran and `ok` is still true, so this case needs its own
    // failure.
    if (files.empty()) {
        std::cerr << "levels/: no Level<N>.json descriptions\n";
        return 1;
    }
    fs::create_directories(out_dir);
    for (const auto& o : outputs) {
        std::string error;
        if (!WriteTextFile((out_dir / (o.name + ".json")).string(), o.text, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    // Each level gives two scenes, so 12 levels report 24.
    std::cout << "levelgen: " << outputs.size() << " scenes from " << files.size() << " levels\n";
    return 0;
}
