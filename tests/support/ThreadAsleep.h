#pragma once
// Waits until a thread of this process sleeps in the kernel (state S in /proc): one that was
// started to wait for a lock has then come to its wait, however late a busy machine ran it, and a
// check that it is still kept out means something. Call ThisThreadId() on the thread first.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

inline pid_t ThisThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// False only when the thread has not slept within the bound (it ran on, or is gone).
inline bool AwaitThreadAsleep(pid_t thread, std::chrono::seconds bound = std::chrono::seconds(60)) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::string stat;
        if (!std::getline(in, stat))
            return false;
        // "tid (name) S ...": the name may hold spaces and parentheses.
        const std::string::size_type close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
