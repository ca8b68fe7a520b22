#include "engine/prefs/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ym {

StoreLock StoreLock::Take(const std::filesystem::path& lock_file) {
    // The lock is on the open file, not its bytes: read-only will do where
    // the file exists but may not be written.
    int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fd = open(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return StoreLock(State::Unlockable, -1);
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return StoreLock(State::Held, fd);
    const int error = errno;
    close(fd);
    return StoreLock(error == EWOULDBLOCK ? State::HeldByOther : State::Unlockable, -1);
}

StoreLock::StoreLock(StoreLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace ym
