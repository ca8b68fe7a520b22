#include "engine/scene/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ym {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

// Whole mebibytes are shortened, so 16777216 gives "16 MiB" while 1572864 stays "1572864 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on each of the early returns; a failed open leaves -1, which is skipped.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool ReadRegularFile(const std::string& path, size_t max_bytes, std::string& text, std::string& reason) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting.
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        const int err = errno;
        reason = err == ENOENT ? "file not found" : std::string("cannot open the file (") + std::strerror(err) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        reason = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = KindOf(st.st_mode);
        return false;
    }
    const auto too_large = [&] {
        reason = "is larger than the limit of " + SizeText(max_bytes);
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) return too_large();
    // One byte more than the file holds, so that the read that finds its end
    // needs no second buffer: the text is allocated and filled once.
    text.clear();
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // The file may grow while we read: one byte past the limit proves it too large.
        if (got == text.size()) {
            if (got > max_bytes) return too_large();
            text.resize(std::min(max_bytes + 1, got + 65536));
        }
        const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::string("cannot read the file (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > max_bytes) return too_large();
    text.resize(got);
    return true;
}

}  // namespace ym
