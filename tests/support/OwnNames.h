#pragma once
// Names of a test process's own for the programs it starts and looks up: a short prefix, then the
// process id and a per-process counter in base 36 at fixed widths, so that cases run side by side,
// and two copies of the suite, never find each other's programs. With a prefix of up to
// cOwnNamePrefixMax characters a name fits Linux's 15-character command name.
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>

constexpr std::size_t cOwnNamePrefixMax = 8;

inline std::string OwnName(const std::string& prefix) {
    static std::atomic<unsigned> fCounter{0};
    if (prefix.size() > cOwnNamePrefixMax)
        throw std::invalid_argument("prefix too long for a command name: " + prefix);
    const auto base36 = [](unsigned long value, std::size_t width) {
        std::string digits(width, '0');
        for (std::size_t i = width; i-- > 0 && value != 0; value /= 36)
            digits[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        return digits;
    };
    // Ids reach 2^22 (5 digits); the counter wraps past 1296 names, more than any case starts.
    return prefix + base36(static_cast<unsigned long>(getpid()), 5) + base36(fCounter++ % 1296, 2);
}
