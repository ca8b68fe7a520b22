/*
 * Runs the loader's validation over a whole content folder without building a game from it, and
 * prints the problems with a closing count. CheckScenes goes from the build list to the scenes it
 * names, then to the scenes and prefabs folders, and last to the checks passed in by the caller.
 * All passes share one set of file names, so a file reached twice is checked and counted once, by
 * the pass that comes first. Each checked file gets its own Diagnostics, whose problems are
 * printed and added to the total.
 */
#include "engine/scene/scene_check.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "engine/scene/content_library.h"
#include "engine/scene/content_path.h"
#include "engine/scene/scene_format.h"

namespace ym {

namespace fs = std::filesystem;

namespace {

// Handed to each Diagnostics as its limit, so one badly broken file does not drown the others.
constexpr size_t kProblemsPerFile = 50;

// A *.json entry below `sub`, relative to the content folder, with why it
// cannot be read when it is no regular file (a FIFO, a link loop, a folder).
struct Found {
    std::string file;
    std::string unreadable;
};

// Every *.json below `sub`, sorted; folders that cannot be walked are reported as well.
std::vector<Found> JsonFiles(const fs::path& root, const char* sub) {
    std::vector<Found> out;
    std::error_code ec;
    fs::path base = root / sub;
    if (!fs::is_directory(base, ec)) return out;
    fs::recursive_directory_iterator it(base, ec), end;
    // increment() reports through `ec` instead of throwing; an error ends the loop and is turned
    // into an entry below, so files found before it are still checked.
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        Found f{it->path().lexically_relative(root).generic_string(), {}};
        std::error_code kind_ec;
        // status() follows links, so a link to a regular file counts as one, while a link loop
        // gives an error and lands in `unreadable`.
        const fs::file_status status = it->status(kind_ec);
        if (kind_ec)
            f.unreadable = "cannot be read (" + kind_ec.message() + ")";
        else if (!fs::is_regular_file(status))
            f.unreadable = fs::is_directory(status) ? "is a folder, not a file" : "is not a regular file";
        out.push_back(std::move(f));
    }
    if (ec) {
        // A failed iterator may already equal `end` and must not be dereferenced then; the
        // folder's own name stands in.
        std::string where = it == end ? std::string(sub) : it->path().lexically_relative(root).generic_string();
        out.push_back({where, "the folder cannot be read to the end (" + ec.message() + ")"});
    }
    // The order of a directory walk is unspecified; sorting keeps the output the same from run to
    // run.
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.file < b.file; });
    return out;
}

}  // namespace

int CheckScenes(const std::string& dir, std::ostream& out, const std::vector<ContentCheck>& more) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out << dir << ": not a content folder\n";
        return 1;
    }
    auto library = ContentLibrary::Create(dir);
    library->set_check_named_prefabs(true);  // a broken prefab is a problem of every file naming it
    size_t problems = 0;
    std::set<std::string> checked;
    auto report = [&](const Diagnostics& diag) {
        for (auto& p : diag.problems()) out << p.message() << "\n";
        problems += diag.problems().size();
    };
    auto check_file = [&](const std::string& file, bool prefab) {
        // Relative names are the key. With scenes/Level1.json in the build list, the folder walk
        // below finds the same name and returns here.
        if (!checked.insert(file).second) return;
        Diagnostics diag(file, kProblemsPerFile);
        nlohmann::json doc;
        if (library->ReadDocument(file, doc, diag)) library->Validate(doc, prefab, diag);
        report(diag);
    };

    // The build list first, and every scene file it names, wherever it lies in the folder.
    std::vector<std::string> listed;
    {
        Diagnostics diag(scene_format::kBuildListFile, kProblemsPerFile);
        checked.insert(scene_format::kBuildListFile);
        if (library->LoadBuildList(diag)) {
            for (size_t i = 0; i < library->scenes().size(); ++i) {
                const BuildListEntry& s = library->scenes()[i];
                std::string full, reason;
                // An entry whose path does not resolve is a problem of the build list, placed at
                // its index: the third scene is reported at /scenes/2. Only resolved entries go on
                // to be checked as files.
                if (!ResolveContentFile(dir, s.file, full, reason))
                    diag.AddAt("/scenes/" + std::to_string(i), "scene '" + s.name + "': " + reason);
                else
                    listed.push_back(s.file);
            }
        }
        report(diag);
    }
    for (const std::string& file : listed) check_file(file, false);

    for (const char* sub : {"scenes", "prefabs"}) {
        const bool prefab = std::string(sub) == "prefabs";
        for (const Found& f : JsonFiles(dir, sub)) {
            if (f.unreadable.empty()) {
                check_file(f.file, prefab);
            } else if (checked.insert(f.file).second) {
                // No Diagnostics exists for an entry that cannot be opened, so the line is written
                // directly and the total raised by hand.
                out << f.file << ": (document): " << f.unreadable << "\n";
                ++problems;
            }
        }
    }

    for (const ContentCheck& check : more) {
        if (!check.file.empty()) {
            // symlink_status looks at the link itself, so a dangling link is still checked, while
            // an absent file is skipped. The existence test comes first so that an absent file
            // never enters `checked` and is not counted.
            if (!fs::exists(fs::symlink_status(fs::path(dir) / check.file, ec)) || !checked.insert(check.file).second)
                continue;
            Diagnostics diag(check.file, kProblemsPerFile);
            check.check(*library, check.file, diag);
            report(diag);
            continue;
        }
        for (const Found& f : JsonFiles(dir, check.folder.c_str())) {
            // Files already checked as scenes or prefabs are not handed to another format's check.
            if (!checked.insert(f.file).second) continue;
            if (!f.unreadable.empty()) {
                out << f.file << ": (document): " << f.unreadable << "\n";
                ++problems;
                continue;
            }
            Diagnostics diag(f.file, kProblemsPerFile);
            check.check(*library, f.file, diag);
            report(diag);
        }
    }

    // The count is of distinct names in `checked`, the build list among them.
    const size_t files = checked.size();
    out << "check-scenes: " << files << " files, " << problems << (problems == 1 ? " problem" : " problems")
        << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace ym
