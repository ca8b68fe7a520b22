#pragma once
// Writes live objects back to the scene format, through the registry.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "platform/game_object.h"

namespace ym {

struct SaveResult {
    nlohmann::ordered_json document;  // keys in a readable order: id, name, ..., children
    // What could not be written: components of unregistered types, references
    // to objects outside what was saved (written as null).
    std::vector<std::string> warnings;
};

SaveResult SaveObjects(const std::vector<GameObject*>& roots);
SaveResult SaveScene(const Scene& scene);

// The text of a saved document: two-space indents, a final newline.
std::string DocumentText(const nlohmann::ordered_json& document);
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace ym
