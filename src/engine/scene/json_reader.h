#pragma once
// The one way the game reads JSON (scenes, prefabs, the build list, settings
// and every later format). Whatever the text holds, reading ends in a document
// or in one problem for the usual "file: /json/pointer: reason" line: syntax
// errors, numbers out of range and nesting too deep for the loaders, which
// walk documents recursively.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/diagnostics.h"

namespace ym {

inline constexpr size_t kMaxJsonDepth = 256;

// Parses `text` into `doc`. False with one problem added to `diag`.
bool ParseJson(std::string_view text, nlohmann::json& doc, Diagnostics& diag, size_t max_depth = kMaxJsonDepth);

// Reads a regular file of at most `max_bytes` at `path` and parses it; the
// problem names the file as `diag` does. `bytes`, when given, gets the file's size.
bool ReadJsonFile(const std::string& path, size_t max_bytes, nlohmann::json& doc, Diagnostics& diag,
                  size_t max_depth = kMaxJsonDepth, size_t* bytes = nullptr);

}  // namespace ym
