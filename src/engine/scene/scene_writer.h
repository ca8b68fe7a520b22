#pragma once
// Writes live objects back to the scene format, through the registry.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "platform/game_object.h"
#include "platform/registry.h"

namespace ym {

struct SaveResult {
    nlohmann::ordered_json document;  // keys in a readable order: id, name, ..., children
    // What could not be written: components of unregistered types, references
    // to objects outside what was saved (written as null).
    std::vector<std::string> warnings;
};

SaveResult SaveObjects(const std::vector<GameObject*>& roots);

// How a reference is written; references mean something only inside one
// file, so each writer decides (ids when saving, object paths when watching).
// `component` is null for an object reference.
using ReferenceWriter = std::function<nlohmann::ordered_json(GameObject* object, Component* component)>;
// One registered field's value in the scene files' form.
nlohmann::ordered_json FieldValueJson(const FieldType& type, const void* value, const ReferenceWriter& refer);
nlohmann::ordered_json Vec3Json(const Vec3& v);
nlohmann::ordered_json EulerJson(const Quat& rotation);  // degrees, as transforms are written
SaveResult SaveScene(const Scene& scene);

// The text of a saved document: two-space indents, a final newline.
std::string DocumentText(const nlohmann::ordered_json& document);
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace ym
