#pragma once
// content/settings.json: the settings of the build (web addresses, the ad
// service's game identifier), one object of strings, overridable with --set.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ym::app {

// Takes the settings from a parsed document; false with "file: /key: reason".
bool ParseSettings(const nlohmann::json& doc, const std::string& file, std::map<std::string, std::string>& out,
                   std::string& error);

// Reads `content_dir`/settings.json when present, then applies the overrides,
// each of which must name a setting the file defines.
bool LoadSettings(const std::string& content_dir, const std::vector<std::pair<std::string, std::string>>& overrides,
                  std::map<std::string, std::string>& out, std::string& error);

}  // namespace ym::app
