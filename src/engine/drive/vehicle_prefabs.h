#pragma once
// The vehicle prefabs of the content folder, for code that makes vehicles
// without a scene file: tests, tools and the benchmark. Scene files name them
// by path ("prefabs/Truck.json") in a Prefab field.
#include <string>

#include "platform/prefab.h"

namespace ym {

inline constexpr const char* kTruckPrefab = "prefabs/Truck.json";
inline constexpr const char* kTractorPrefab = "prefabs/Tractor.json";

// The checked prefab at `path` (relative to `content_dir`); empty with the reason in `error`.
Prefab LoadPrefab(const std::string& content_dir, const std::string& path, std::string& error);

}  // namespace ym
