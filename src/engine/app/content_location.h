#pragma once
// Where a run finds the game's content folder: the one --content names; else
// the one an install put beside the program (<program dir>/../share/yardmaster
// by default); else the source tree's, for a program run from its build folder.
#include <filesystem>
#include <string>

#include "engine/app/options.h"

namespace ym::app {

// The installed content folder for a program in `program_dir`: the folder the
// install rules give it, when it holds a build list; empty otherwise.
std::string InstalledContentDir(const std::filesystem::path& program_dir);

// The folder a run uses when --content names none.
std::string DefaultContentDir();

// The content folder the options name, or the default one.
std::string ContentDir(const Options& options);

}  // namespace ym::app
