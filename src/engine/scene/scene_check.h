#pragma once
// `yardmaster check-scenes [DIR]`: the loader's own checks over every scene
// and prefab file of a content folder, over its build list, and over the
// files of other formats that engine parts add (animator controllers).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/diagnostics.h"

namespace ym {

class ContentLibrary;

// Checks every *.json below `folder` of the content folder ("anim"), or the
// one `file` at its top ("settings.json") when the folder has it.
struct ContentCheck {
    std::string folder;
    std::function<void(ContentLibrary& library, const std::string& file, Diagnostics& diag)> check;
    std::string file;
};

// Writes one line per problem ("file: /json/path: reason") and a summary.
// Returns 0 when everything is fine, 1 otherwise.
int CheckScenes(const std::string& dir, std::ostream& out, const std::vector<ContentCheck>& more = {});

}  // namespace ym
