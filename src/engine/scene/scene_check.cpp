#include "engine/scene/scene_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/scene/content_library.h"
#include "engine/scene/content_path.h"
#include "engine/scene/scene_format.h"

namespace ym {

namespace fs = std::filesystem;

namespace {

constexpr size_t kProblemsPerFile = 50;

// Every *.json below `sub`, as paths relative to the content folder, sorted.
std::vector<std::string> JsonFiles(const fs::path& root, const char* sub) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path base = root / sub;
    if (!fs::is_directory(base, ec)) return out;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        out.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(out.begin(), out.end());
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
    size_t problems = 0;
    size_t files = 0;
    auto report = [&](const Diagnostics& diag) {
        for (auto& p : diag.problems()) out << p.message() << "\n";
        problems += diag.problems().size();
    };

    {
        Diagnostics diag(scene_format::kBuildListFile, kProblemsPerFile);
        ++files;
        if (library->LoadBuildList(diag)) {
            for (size_t i = 0; i < library->scenes().size(); ++i) {
                const BuildListEntry& s = library->scenes()[i];
                std::string full, reason;
                if (!ResolveContentFile(dir, s.file, full, reason))
                    diag.AddAt("/scenes/" + std::to_string(i), "scene '" + s.name + "': " + reason);
            }
        }
        report(diag);
    }

    for (const char* sub : {"scenes", "prefabs"}) {
        const bool prefab = std::string(sub) == "prefabs";
        for (const std::string& file : JsonFiles(dir, sub)) {
            ++files;
            Diagnostics diag(file, kProblemsPerFile);
            nlohmann::json doc;
            if (library->ReadDocument(file, doc, diag)) library->Validate(doc, prefab, diag);
            report(diag);
        }
    }

    for (const ContentCheck& check : more) {
        for (const std::string& file : JsonFiles(dir, check.folder.c_str())) {
            ++files;
            Diagnostics diag(file, kProblemsPerFile);
            check.check(*library, file, diag);
            report(diag);
        }
    }

    out << "check-scenes: " << files << " files, " << problems << (problems == 1 ? " problem" : " problems")
        << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace ym
