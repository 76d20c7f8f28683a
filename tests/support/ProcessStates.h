#pragma once
// Waits for what the kernel says of a thread or a process (its state in /proc), so that a test
// acts on an event, not after a set time:
// - a thread of this process sleeps in the kernel (state S): one that was started to wait for a
//   lock has then come to its wait, however late a busy machine ran it, and a check that it is
//   still kept out means something (call ThisThreadId() on the thread first);
// - a process has stopped (state T): a SIGCONT sent before a child's own raise(SIGSTOP) is lost,
//   and the child then stays stopped for good.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

inline pid_t ThisThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The state letter of /proc/.../stat ("pid (name) S ...", the name may hold spaces and
// parentheses); 0 when it cannot be read (the process is gone).
inline char StateIn(std::string const& statPath) {
    std::ifstream in(statPath);
    std::string stat;
    if (!std::getline(in, stat))
        return 0;
    std::string::size_type const close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// False only when the state did not come within the bound (or the process is gone).
inline bool AwaitState(std::string const& statPath, char state, std::chrono::seconds bound) {
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        char const now = StateIn(statPath);
        if (now == state)
            return true;
        if (now == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline bool AwaitThreadAsleep(pid_t thread, std::chrono::seconds bound = std::chrono::seconds(60)) {
    return AwaitState("/proc/self/task/" + std::to_string(thread) + "/stat", 'S', bound);
}

inline bool AwaitProcessStopped(pid_t process, std::chrono::seconds bound = std::chrono::seconds(60)) {
    return AwaitState("/proc/" + std::to_string(process) + "/stat", 'T', bound);
}
