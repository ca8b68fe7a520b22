/*
 * Starts one child process for each address and remembers its pid in a process-wide list. Opening
 * an address first collects the children that have finished, without blocking, and the final wait
 * blocks until the rest are gone.
 */
#include "engine/app/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace ym::app {
namespace {

std::vector<pid_t>& Running() {
    static std::vector<pid_t> pids;
    return pids;
}

void Reap(bool wait) {
    auto& pids = Running();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        // With WNOHANG a result of 0 means still running, so the pid stays listed.
        pid_t r = waitpid(*it, &status, wait ? 0 : WNOHANG);
        if (r == 0) {
            ++it;
        } else {
            it = pids.erase(it);  // finished, or not ours any more
        }
    }
}

}  // namespace

bool OpenWithDesktop(const std::string& url, std::string& error) {
    Reap(false);
    const char* custom = std::getenv("YM_URL_OPENER");
    // A variable set to empty text counts as unset.
    std::string opener = custom && *custom ? custom : "xdg-open";
    std::vector<char*> argv{opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot start " + opener + ": " + std::strerror(rc);
        return false;
    }
    Running().push_back(pid);
    return true;
}

void WaitForOpeners() { Reap(true); }

}  // namespace ym::app
