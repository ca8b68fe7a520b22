#pragma once
// content/settings.json: the settings of the build (web addresses, the ad
// service's game identifier), one object of strings, overridable with --set.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/diagnostics.h"
#include "engine/scene/scene_check.h"

namespace ym::app {

inline constexpr const char* kSettingsFile = "settings.json";

// Takes the settings from a parsed document; false with the problem in `diag`.
bool ParseSettings(const nlohmann::json& doc, std::map<std::string, std::string>& out, Diagnostics& diag);

// Reads the settings file of `content_dir` when the folder has one. It obeys
// the rules of scene files: inside the folder once links are followed, a
// regular file, at most 1 MiB. False with the problem in `diag`.
bool ReadSettingsFile(const std::string& content_dir, std::map<std::string, std::string>& out, Diagnostics& diag);

// Reads `content_dir`/settings.json when present, then applies the overrides,
// each of which must name a setting the file defines.
bool LoadSettings(const std::string& content_dir, const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::map<std::string, std::string>& out, std::string& error);

// check-scenes: the settings file, read as a run reads it.
ContentCheck SettingsFileCheck();

}  // namespace ym::app
