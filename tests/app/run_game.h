#pragma once
// Runs the game binary the way a person or the CI would, for the app tests.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ym::app {

struct RunResult {
    int exit_code = -1;    // -1 when a signal ended it
    int signal = 0;        // the signal that ended it, if one did
    std::vector<std::string> lines;
};

// What the game's process is given besides its arguments.
struct RunLimits {
    unsigned timeout_seconds = 0;  // SIGALRM ends a run that hangs; 0 for none
    long long file_size_bytes = -1;  // the largest file it may write (as `ulimit -f`); -1 for no limit
};

// Starts the binary with arguments (no shell involved), its standard output
// and error on `out_fd`; returns its process id.
inline pid_t StartGame(const std::vector<std::string>& args, int out_fd, const RunLimits& limits = {},
                       int close_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, 1);
        dup2(out_fd, 2);
        close(out_fd);
        if (close_fd >= 0) close(close_fd);
        if (limits.file_size_bytes >= 0) {
            const rlimit size{static_cast<rlim_t>(limits.file_size_bytes), static_cast<rlim_t>(limits.file_size_bytes)};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        if (limits.timeout_seconds) alarm(limits.timeout_seconds);  // the timer outlives execv
        std::vector<char*> argv;
        std::string bin = YM_GAME_BINARY;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the binary with arguments and collects stdout and stderr lines.
inline RunResult RunGame(const std::vector<std::string>& args, const RunLimits& limits = {}) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = StartGame(args, out[1], limits, out[0]);
    close(out[1]);
    RunResult r;
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        r.lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return r;
}

// The lines of a run that start with `prefix`.
inline std::vector<std::string> WithPrefix(const RunResult& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// "pose: x y z qx qy qz qw" in hex floats.
inline std::vector<float> Pose(const std::string& line) {
    std::istringstream in(line.substr(6));
    std::vector<float> v;
    for (std::string word; in >> word;) v.push_back(std::strtof(word.c_str(), nullptr));
    return v;
}

}  // namespace ym::app
