#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace ym {

namespace {

std::string ErrnoText(int err) { return std::string(" (") + std::strerror(err) + ")"; }

// Why something that exists at `path` must not be replaced; empty when it may.
std::string Unreplaceable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // nothing there yet (or a dangling link)
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return path + " is a folder, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return path + " is a device, not a regular file";
    return path + " is not a regular file";
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The new file of a write killed before its rename stays behind; the next
// write of the same name removes it once it is old enough not to be another
// game's write still under way.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    namespace fs = std::filesystem;
    constexpr auto kStale = std::chrono::minutes(1);
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec) || entry_ec) continue;
        const auto written = it->last_write_time(entry_ec);
        if (!entry_ec && now - written > kStale) fs::remove(it->path(), entry_ec);
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "no file name to write";
        return false;
    }
    if (std::string why = Unreplaceable(path); !why.empty()) {
        error = why + "; not written";
        return false;
    }
    // The new file lies in the same folder, so the rename is one step on one file system.
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const std::string prefix = "." + target.filename().string() + ".";
    std::string pattern = (std::filesystem::path(folder) / (prefix + "XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ErrnoText(errno);
        return false;
    }
    const std::string temp_path(temp.data());
    int err = 0;
    bool ok = WriteAll(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    // Files the game writes are read by the player and other tools: 0644, not mkstemp's 0600.
    if (ok) ::fchmod(fd, 0644);
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp_path.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp_path.c_str());
        error = "cannot write " + path + ErrnoText(err);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    RemoveStaleTemporaries(folder, prefix);
    return true;
}

}  // namespace ym
