#pragma once
// Names from files and build lists become paths only through here: relative,
// '/'-separated, no '.', '..' or empty parts, and the file found must lie
// inside the content folder once links are followed.
#include <string>

namespace ym {

// Checks the spelling only. False with a reason when `relative` is unfit.
bool IsSafeRelativePath(const std::string& relative, std::string& reason);

// The existing regular file `relative` names under `content_dir`, in `full`.
// False with a reason when the name is unsafe, the file is missing or it
// leads outside the folder.
bool ResolveContentFile(const std::string& content_dir, const std::string& relative, std::string& full,
                        std::string& reason);

// The two halves of ResolveContentFile, for callers that resolve many files
// of one folder: the folder made canonical once, then each file under it.
bool CanonicalContentDir(const std::string& content_dir, std::string& root, std::string& reason);
bool ResolveUnderContentRoot(const std::string& root, const std::string& relative, std::string& full,
                             std::string& reason);

}  // namespace ym
