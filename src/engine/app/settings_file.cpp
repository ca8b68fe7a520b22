/*
 * Builds the settings map from the content folder's settings.json and then lays the command line's
 * overrides over it; both functions stop at the first problem and describe it in `error`.
 */
#include "engine/app/settings_file.h"

#include <filesystem>
#include <system_error>

#include "engine/scene/diagnostics.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_loader.h"

namespace ym::app {

// Adds to `out` without clearing it, so entries read before a bad value remain there even when
// this returns false.
bool ParseSettings(const nlohmann::json& doc, const std::string& file, std::map<std::string, std::string>& out,
                   std::string& error) {
    Diagnostics diag(file);
    if (!doc.is_object()) {
        diag.Add(JsonPath(), "expected an object of settings, got " + JsonKindName(doc));
        error = diag.first_message();
        return false;
    }
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            diag.Add(JsonPath(JsonPath(), key), "expected a string, got " + JsonKindName(value));
            error = diag.first_message();
            return false;
        }
        out[key] = value.get<std::string>();
    }
    return true;
}

bool LoadSettings(const std::string& content_dir, const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::map<std::string, std::string>& out, std::string& error) {
    const std::string file = (std::filesystem::path(content_dir) / "settings.json").string();
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symlink still goes to the reader
    // and does not pass for a missing file. A missing file is no error, but then only names
    // already in `out` can be overridden.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        Diagnostics diag(file);
        nlohmann::json doc;
        if (!ReadJsonFile(file, kMaxSettingsFileBytes, doc, diag)) {
            error = diag.first_message();
            return false;
        }
        if (!ParseSettings(doc, file, out, error)) return false;
    }
    // Only settings the build defines may be overridden: a typo must not pass silently.
    for (auto& [key, value] : overrides) {
        if (!out.count(key)) {
            std::string known;
            for (auto& [name, unused] : out) known += (known.empty() ? "" : ", ") + name;
            error = "--set " + key + ": no such setting; " +
                    (known.empty() ? file + " defines none" : file + " defines " + known);
            return false;
        }
    }
    // Applied after every name has been checked, so one unknown name leaves all overrides out. For
    // a key given twice the last value wins.
    for (auto& [key, value] : overrides) out[key] = value;
    return true;
}

}  // namespace ym::app
