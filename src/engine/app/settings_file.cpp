/*
 * Reads a build's settings, a flat JSON object of strings, into a map and lays command line
 * overrides over it. LoadSettings goes through ReadSettingsFile and ParseSettings and reports the
 * first problem as one message; the content check uses the same reading path but keeps only the
 * diagnostics.
 */
#include "engine/app/settings_file.h"

#include <filesystem>
#include <system_error>

#include "engine/scene/content_library.h"
#include "engine/scene/content_path.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_loader.h"

namespace ym::app {

// Entries go into `out` as they are met, so a failure midway leaves the earlier ones there. A
// number or boolean is refused, not converted: 5 must be written "5".
bool ParseSettings(const nlohmann::json& doc, std::map<std::string, std::string>& out, Diagnostics& diag) {
    if (!doc.is_object()) {
        diag.Add(JsonPath(), "expected an object of settings, got " + JsonKindName(doc));
        return false;
    }
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            diag.Add(JsonPath(JsonPath(), key), "expected a string, got " + JsonKindName(value));
            return false;
        }
        out[key] = value.get<std::string>();
    }
    return true;
}

bool ReadSettingsFile(const std::string& content_dir, std::map<std::string, std::string>& out, Diagnostics& diag) {
    std::error_code ec;
    // Looks at the entry itself without following a link, so a dangling link is not mistaken for a
    // build without settings and goes on to ResolveContentFile.
    const auto status = std::filesystem::symlink_status(std::filesystem::path(content_dir) / kSettingsFile, ec);
    if (!std::filesystem::exists(status)) return true;  // a build without settings
    std::string full, reason;
    if (!ResolveContentFile(content_dir, kSettingsFile, full, reason)) {
        diag.AddAt("", reason);
        return false;
    }
    nlohmann::json doc;
    return ReadJsonFile(full, kMaxSettingsFileBytes, doc, diag) && ParseSettings(doc, out, diag);
}

bool LoadSettings(const std::string& content_dir, const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::map<std::string, std::string>& out, std::string& error) {
    const std::string file = (std::filesystem::path(content_dir) / kSettingsFile).string();
    Diagnostics diag(file);
    if (!ReadSettingsFile(content_dir, out, diag)) {
        error = diag.first_message();
        return false;
    }
    // Only settings the build defines may be overridden: a typo must not pass silently.
    for (auto& [key, value] : overrides) {
        // All names are checked before any value is written, so an unknown one leaves the file's
        // values unchanged.
        if (!out.count(key)) {
            std::string known;
            for (auto& [name, unused] : out) known += (known.empty() ? "" : ", ") + name;
            error = "--set " + key + ": no such setting; " +
                    (known.empty() ? file + " defines none" : file + " defines " + known);
            return false;
        }
    }
    // Applied in order: when a key is given twice, the last value wins.
    for (auto& [key, value] : overrides) out[key] = value;
    return true;
}

ContentCheck SettingsFileCheck() {
    ContentCheck check;
    check.file = kSettingsFile;
    check.check = [](ContentLibrary& library, const std::string&, Diagnostics& diag) {
        std::map<std::string, std::string> settings;
        // The result can be ignored because problems are already in `diag`; the map is thrown
        // away.
        ReadSettingsFile(library.dir(), settings, diag);
    };
    return check;
}

}  // namespace ym::app
