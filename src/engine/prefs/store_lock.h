#pragma once
// One game at a time per save store: an advisory lock on a file beside the
// store, held for as long as the store is open. The system drops it when the
// process ends, however it ends, so a killed game never leaves it behind.
#include <filesystem>

namespace ym {

class StoreLock {
public:
    enum class State {
        Held,         // ours until destroyed
        HeldByOther,  // another process has the store open
        Unlockable,   // no lock file can be opened here (a read-only folder): nobody can hold one
    };

    // Takes the lock of `lock_file` without waiting, creating the file when missing.
    static StoreLock Take(const std::filesystem::path& lock_file);

    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

    State state() const { return state_; }

private:
    StoreLock(State state, int fd) : state_(state), fd_(fd) {}

    State state_;
    int fd_;
};

}  // namespace ym
