/*
 * Forms the POSIX names of the shared-memory objects and finds existing ones. GetPrefix reads and
 * checks the environment prefix on every call, Make joins "/", prefix and ID, and ListIDs matches
 * the system's object names against prefix plus a start so that only IDs come back.
 */
#include "mac/ipc/PIPCObjectName.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/GException.h"
#include "mac/ipc/PShmCalls.h"

namespace {

constexpr int cMaxPrefix = 64;

bool IsIDCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

GBuffer PIPCObjectName::GetPrefix() {
    char const* text = std::getenv("TROVEL_SHM_PREFIX");
    if (text == nullptr || text[0] == 0)
        return GBuffer();
    const std::size_t n = std::strlen(text);
    // The length is checked before the characters, so an overlong prefix throws whatever it holds.
    if (n > static_cast<std::size_t>(cMaxPrefix))
        throw GSimpleException(GException::cShMemInvalidID);
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsIDCharacter(text[i]))
            throw GSimpleException(GException::cShMemInvalidID);
    }
    return GBuffer(reinterpret_cast<unsigned char const*>(text), static_cast<int>(n));
}

GBuffer PIPCObjectName::Make(GBuffer const& id) {
    GBuffer name("/");
    name += GetPrefix();
    name += id;
    return name;
}

std::vector<GBuffer> PIPCObjectName::ListIDs(GBuffer const& start) {
    std::vector<GBuffer> ids;
    GBuffer prefix;
    // An unusable prefix lists nothing instead of throwing, so a scan never fails on the
    // environment.
    try {
        prefix = GetPrefix();
    } catch (GException const&) {
        return ids;
    }
    // Listed names carry no leading "/", so the match is against prefix then start: prefix "T1"
    // and start "ab" give "T1ab", and object "T1abc" yields ID "abc". With no prefix every object
    // beginning with start is listed.
    const std::string head = std::string(CString(prefix), static_cast<std::size_t>(prefix.GetLength())) +
                             std::string(CString(start), static_cast<std::size_t>(start.GetLength()));
    for (const std::string& name : PShmCalls::ListNames()) {
        if (name.size() < head.size() || name.compare(0, head.size(), head) != 0)
            continue;
        const std::size_t at = static_cast<std::size_t>(prefix.GetLength());
        ids.emplace_back(reinterpret_cast<unsigned char const*>(name.data() + at), static_cast<int>(name.size() - at));
    }
    return ids;
}

char const* PIPCObjectName::CString(GBuffer const& name) {
    return reinterpret_cast<char const*>(name.GetPtr());
}
