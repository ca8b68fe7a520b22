#pragma once
// `yardmaster check-scenes [DIR]`: the loader's own checks over every scene
// and prefab file of a content folder, and over its build list.
#include <ostream>
#include <string>

namespace ym {

// Writes one line per problem ("file: /json/path: reason") and a summary.
// Returns 0 when everything is fine, 1 otherwise.
int CheckScenes(const std::string& dir, std::ostream& out);

}  // namespace ym
