#pragma once
// Turns a scene or prefab document into objects, through the registry.
// Objects and components are made first (nothing wakes: the caller holds a
// batch), then references are resolved, then the types' AfterLoad checks run.
// Every problem goes to the diagnostics with its JSON path; on any problem the
// caller throws the new objects away.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/diagnostics.h"
#include "engine/scene/json_path.h"
#include "platform/registry.h"

namespace ym {

class ContentLibrary;

class SceneLoader {
public:
    // Without a library, prefab fields cannot be set and asset paths go unchecked.
    SceneLoader(World& world, ContentLibrary* library, Diagnostics& diag)
        : world_(world), library_(library), diag_(diag) {}

    // Roots go under `parent`, else into `scene`, else the world's default scene.
    // A prefab document holds exactly one root. True when no problem was found.
    bool Build(const nlohmann::json& doc, Scene* scene, Transform* parent, bool prefab);

    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    struct RefFixup {
        const FieldType* type;
        void* storage;
        int64_t id;
        std::string component;  // empty for object references
        size_t index;
        std::string path;
    };
    struct Check {
        const TypeInfo* type;
        void* owner;
        std::string path;
    };

    GameObject* BuildObject(const nlohmann::json& j, const JsonPath& path, Scene* scene, Transform* parent);
    void ReadTransform(const nlohmann::json& j, const JsonPath& path, Transform& t);
    void ReadComponent(const nlohmann::json& j, const JsonPath& path, GameObject& owner);
    void ReadFields(const TypeInfo& type, void* owner, const nlohmann::json& j, const JsonPath& path);
    void ReadValue(const FieldType& type, void* value, const nlohmann::json& j, const JsonPath& path);
    void ReadReference(const FieldType& type, void* value, const nlohmann::json& j, const JsonPath& path);
    bool ReadFloats(const nlohmann::json& j, const JsonPath& path, size_t min, size_t max, float* out,
                    const char* what);
    void ResolveReferences();
    void RunChecks();
    bool Fail(const JsonPath& path, std::string reason);

    World& world_;
    ContentLibrary* library_;
    Diagnostics& diag_;
    std::vector<GameObject*> roots_;
    std::unordered_map<int64_t, GameObject*> ids_;
    std::vector<RefFixup> fixups_;
    std::vector<Check> checks_;
};

// "a string", "an array": the JSON kind of a value, for messages.
std::string JsonKindName(const nlohmann::json& j);

}  // namespace ym
