#pragma once
// Every file the game writes (screenshots, recorded runs, the kept last run,
// scene files, the window's size) is written whole or not at all: into a new
// file beside it, flushed to the disk, then renamed over the old one. A kill,
// a full disk or a file-size limit leaves the old file or the new one under
// the name asked for, never an empty or half file.
#include <string>
#include <string_view>

namespace ym {

// Writes `bytes` as the file at `path`. False with a reason ("/dev/full is a
// device, not a regular file", "cannot write ... (No space left on device)")
// when any step fails; the temporary file is removed then and whatever was at
// `path` stays as it was. Something at `path` that is no regular file (a
// device, a folder, a FIFO) is never replaced.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace ym
