/*
 * Provides the macOS-side system services the portable core relies on: path separators and path
 * conversion, user and host names, preferred languages, processor and network-card details, OS
 * codes and sleeping. Initialize fills a shared separator table and registers this file's
 * comparison and Ethernet-address callbacks with the core's string and unique-ID support. Finalize
 * clears those callbacks. The separator table and the bundle identifier live in mutex-guarded
 * function-local statics, so any thread may read them. Bundle, language, address and version
 * answers come through standin helpers, and user names come from the re-entrant password look-up.
 */
#include "mac/system/PSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/support/GStringSupport.h"
#include "core/text/GTextEscapes.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/values/GUniqueID.h"
#include "mac/filesystem/PMacFileSystemImpCocoa.h"
#include "mac/paths/PMacColonPath.h"
#include "mac/paths/PMacNativePath.h"
#include "standin/StandinBundle.h"
#include "standin/StandinEthernetAddresses.h"
#include "standin/StandinStringCompare.h"
#include "standin/StandinSystemVersion.h"
#include "standin/StandinUserLanguages.h"

namespace {

// Get returns a copy taken under the lock, so a reader never sees a value half-written by Set.
struct SharedText {
    std::mutex mutex;
    std::string text;

    std::string Get() {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }
    void Set(const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex);
        text = value;
    }
};

// Holds the table Initialize fills; until then it is empty and every separator reads as 0.
SharedText& PathSeparators() {
    static SharedText fSeparators;
    return fSeparators;
}

// Empty until SetASCIIBundleIdentifier is called.
SharedText& BundleIdentifier() {
    static SharedText fIdentifier;
    return fIdentifier;
}

// The first two characters of a language, lower-cased; empty for a shorter one.
std::string LanguagePrefix(const std::string& language) {
    if (language.size() < 2)
        return std::string();
    // For example, "fr-CA" gives "fr" and "EN" gives "en"; only ASCII upper case is folded.
    std::string prefix = language.substr(0, 2);
    for (char& c : prefix) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return prefix;
}

// The framework's comparison: non-literal and localized, case-insensitive on request.
int LocalizedCompare(char16_t const* a, std::size_t na, char16_t const* b, std::size_t nb, bool caseSensitive) {
    // Registered with GStringSupport by Initialize; the options go to
    // StandinStringCompare::Compare unchanged.
    unsigned options = StandinStringCompare::cCompareNonliteral | StandinStringCompare::cCompareLocalized;
    if (!caseSensitive)
        options |= StandinStringCompare::cCompareCaseInsensitive;
    return StandinStringCompare::Compare(a, na, b, nb, options);
}

// The separator at index in the table; 0 before it is filled.
char16_t Separator(std::size_t index) {
    // The table is copied under the lock on each call. With ":.:", indexes 0 and 2 give ':' and
    // index 1 gives '.'.
    const std::string table = PathSeparators().Get();
    return index < table.size() ? static_cast<char16_t>(table[index]) : u'\0';
}

// Paths the platform's 1024-byte buffer would not hold are not converted.
GString WithinPathBuffer(const GString& path) {
    constexpr std::size_t cPathBuffer = 1024;
    std::string utf8;
    // A path that fails to convert, or whose UTF-8 form takes 1024 bytes or more, gives an empty
    // string; 1023 bytes still pass.
    if (!PMacNativePath::ToUTF8(path, utf8) || utf8.size() >= cPathBuffer)
        return GString();
    return path;
}

// The lower-cased extension of a folder's leaf.
bool HasFolderExtension(const std::string& folder, const char* extension) {
    // With no '/' in folder, npos + 1 wraps to 0 and the whole string is the leaf.
    const std::string leaf = folder.substr(folder.find_last_of('/') + 1);
    const std::size_t dot = leaf.find_last_of('.');
    // A leaf whose only dot comes first, such as ".framework", has no extension here.
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string found = leaf.substr(dot + 1);
    for (char& c : found)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return found == extension;
}

// The nearest folder at or above path that passes test; empty when the walk reaches the root
// or a volume's folder first.
std::string FindRootAbove(std::string path, bool (*test)(const std::string&)) {
    // Each folder is tested before stepping up, so path itself can match. For
    // "/Volumes/Disk/A.app/Contents", the walk tests that path, then "/Volumes/Disk/A.app", then
    // "/Volumes/Disk", and stops at "/Volumes" without testing it.
    while (!path.empty() && path != "/" && path != "/Volumes") {
        if (test(path))
            return path;
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            break;
        // Stepping up from "/Applications" gives "/", which ends the loop; a relative path with no
        // slash left breaks out instead.
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return std::string();
}

// Test for FindRootAbove: a folder the Cocoa file-system layer reports as a package. A path that
// fails to convert counts as not one.
bool IsPackageFolder(const std::string& folder) {
    GString text;
    return PMacNativePath::FromUTF8(folder, text) && PMacFileSystemImpCocoa::IsMacPackage(text);
}

bool IsFrameworkFolder(const std::string& folder) { return HasFolderExtension(folder, "framework"); }

}  // namespace

// Must run before the separator getters are used: until the table is set they return 0 and
// IsPathSeparator matches nothing. It also pushes the platform line ending into the text escapes,
// and it always returns true.
bool PSystem::Initialize() {
    PathSeparators().Set(":.:");
    GTextEscapes::SetLineEnding(GetLineEndingNeedsCR(), GetLineEndingNeedsLF());
    GStringSupport::SetCompareFunction(&LocalizedCompare);
    // The bool result of GetEtherAddress is dropped; only the filled table reaches the core.
    GUniqueID::SetEtherAddressFunction([](GTable<GBuffer>& out) { PSystem::GetEtherAddress(out); });
    return true;
}

// Unregisters both callbacks; the separator table and the line ending keep their values.
void PSystem::Finalize() {
    GStringSupport::SetCompareFunction(nullptr);
    GUniqueID::SetEtherAddressFunction(nullptr);
}

std::string PSystem::GetPathSeparators() { return PathSeparators().Get(); }

char16_t PSystem::GetVolumeSeparator() { return Separator(0); }

char16_t PSystem::GetExtensionSeparator() { return Separator(1); }

char16_t PSystem::GetPathSeparator() { return Separator(2); }

int PSystem::IsPathSeparator(uint16_t c) {
    const char16_t separator = GetPathSeparator();
    // Before Initialize the separator is 0, and this check keeps a zero character from matching
    // it.
    return separator != u'\0' && c == separator ? 1 : 0;
}

GString PSystem::GetBundleFromID(const GBuffer& identifier) {
    const std::string id(reinterpret_cast<const char*>(identifier.GetPtr()), static_cast<std::size_t>(identifier.GetLength()));
    // An empty identifier means the main program's bundle; otherwise it is the first loaded image
    // whose bundle declares that identifier.
    const std::string bundle = id.empty() ? StandinBundle::MainBundle() : StandinBundle::FindLoaded(id);
    if (bundle.empty())
        return GString();
    // The nearest package at or above the bundle path wins over a framework folder; with neither,
    // the bundle path itself is converted.
    std::string root = FindRootAbove(bundle, &IsPackageFolder);
    if (root.empty())
        root = FindRootAbove(bundle, &IsFrameworkFolder);
    GString text;
    PMacNativePath::FromUTF8(root.empty() ? bundle : root, text);
    return text;
}

GString PSystem::GetPosixFromMacPath(const GString& colonPath) {
    // Both directions return an empty string when the converted path cannot be put in UTF-8 or
    // would not fit the buffer.
    return WithinPathBuffer(PMacColonPath::ToPortable(colonPath));
}

GString PSystem::GetMacFromPosixPath(const GString& posixPath) {
    return WithinPathBuffer(PMacColonPath::FromPortable(posixPath));
}

// Runs nothing; the arguments are ignored and the answer is always false.
bool PSystem::TryToRunAsRoot(const GString&, const GTable<GString>&, const GString&) { return false; }

void PSystem::MilliSleep(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // Splits into seconds and nanoseconds: 1500 ms gives {1, 500000000}.
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short; sleep on for the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::string PSystem::GetPreferredLanguageCode(const std::vector<std::string>& supported) {
    // Languages are tried in the user's order, and for each one the supported codes in the
    // caller's order, so the first hit wins. User languages "fr-CA" then "en" with supported
    // {"enUS", "frFR"} give "frFR".
    for (const std::string& language : StandinUserLanguages::GetAppleLanguages()) {
        const std::string prefix = LanguagePrefix(language);
        if (prefix.empty())
            continue;
        for (const std::string& code : supported) {
            // Compares the code's first two characters with the lower-case prefix,
            // case-sensitively, so a code must start in lower case to match.
            if (code.compare(0, 2, prefix) == 0)
                return code;
        }
    }
    // Returned even when "enUS" is not among the supported codes, and for an empty list.
    return "enUS";
}

bool PSystem::IsJapaneseUIEnabled() {
    const std::vector<std::string> languages = StandinUserLanguages::GetAppleLanguages();
    // Only the first preferred language counts: "ja-JP" first gives true, but "en" then "ja" gives
    // false.
    return !languages.empty() && LanguagePrefix(languages.front()) == "ja";
}

std::vector<std::array<unsigned char, 6>> PSystem::GetEtherAddresses() {
    return StandinEthernetAddresses::GetAddresses();
}

std::string PSystem::GetASCIIBundleIdentifierString() { return BundleIdentifier().Get(); }

void PSystem::SetASCIIBundleIdentifier(const GBuffer& identifier) {
    BundleIdentifier().Set(std::string(reinterpret_cast<const char*>(identifier.GetPtr()),
                                       static_cast<std::size_t>(identifier.GetLength())));
}

void PSystem::GetPreferredLanguage(const GTable<GBuffer>& supported, GBuffer& out) {
    std::vector<std::string> codes;
    // Each buffer's bytes become one code, kept in table order so the first-match rule above
    // holds.
    codes.reserve(static_cast<std::size_t>(supported.GetCount()));
    for (int i = 0; i < supported.GetCount(); ++i)
        codes.emplace_back(reinterpret_cast<const char*>(supported[i].GetPtr()),
                           static_cast<std::size_t>(supported[i].GetLength()));
    const std::string code = GetPreferredLanguageCode(codes);
    out.Set(reinterpret_cast<const unsigned char*>(code.data()), static_cast<int>(code.size()));
}

bool PSystem::GetEtherAddress(GTable<GBuffer>& out) {
    // Cleared first, so the table holds only the current addresses; the result is false when none
    // are found.
    out.Resize(0);
    for (const auto& address : GetEtherAddresses())
        out.AddItem(GBuffer(address.data(), static_cast<int>(address.size())));
    return out.GetCount() > 0;
}

void PSystem::GetASCIIBundleIdentifier(GBuffer& out) {
    const std::string id = GetASCIIBundleIdentifierString();
    out.Set(reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
}

void PSystem::Sleep(int seconds) {
    if (seconds > 0)
        MilliSleep(seconds > 2000000 ? 2000000000 : seconds * 1000);
}

int PSystem::GetOSCodeFor(int major, int minor) {
    if (major == 10) {
        // 10.2 to 10.15 map to 6001 + minor, so 10.14 gives 6015. 10.16 gives 7001, like 11.0, and
        // any other 10.x gives 6000.
        if (minor >= 2 && minor <= 15)
            return 6001 + minor;
        return minor == 16 ? 7001 : 6000;
    }
    if (major == 11)
        return minor == 0 ? 7001 : 7000;
    // Any other major version gives 0.
    return 0;
}

int PSystem::GetOSCode() {
    // Caches the first nonzero code; relaxed order is enough because racing threads compute and
    // store the same plain int.
    static std::atomic<int> fCode{0};
    const int cached = fCode.load(std::memory_order_relaxed);
    if (cached != 0)
        return cached;
    const StandinSystemVersion::Version version = StandinSystemVersion::GetVersion();
    const int code = GetOSCodeFor(version.major, version.minor);
    // A zero code is not cached, so each later call asks the system again.
    if (code != 0)
        fCode.store(code, std::memory_order_relaxed);
    return code;
}

namespace {

// The password entry of the real user, through the re-entrant call; the buffer grows a bounded
// number of times when an entry does not fit.
template <class F>
bool WithPasswordEntry(F&& use) {
    // sysconf returns -1 when it has no limit, and any value below 1024 starts at 1024. Eight
    // attempts then go from 1024 up to 131072 bytes before giving up.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size < 1024)
        size = 1024;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        passwd entry{};
        passwd* found = nullptr;
        // Cleared first: a stale errno must not read as a failure of this look-up.
        errno = 0;
        const int result = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small, so the loop retries with twice the size.
        if (result == ERANGE)
            continue;
        // A nonzero error, or no entry for this user id, ends the search without calling use.
        if (result != 0 || found == nullptr)
            return false;
        // The result of use becomes the answer, so an entry with an unusable field still reports
        // false.
        return use(*found);
    }
    return false;
}

// Wraps a NUL-terminated byte string as UTF-8 text; text must not be null.
GString FromUTF8(char const* text) {
    return GString(reinterpret_cast<unsigned char const*>(text), static_cast<int>(std::strlen(text)),
                   GEncodingFallback::Get<GUTF8Encoding>(), false);
}

}  // namespace

bool PSystem::GetLogonName(GString& name) {
    return WithPasswordEntry([&](passwd const& entry) {
        // An empty account name counts as a failure.
        if (entry.pw_name == nullptr || entry.pw_name[0] == '\0')
            return false;
        name = FromUTF8(entry.pw_name);
        return true;
    });
}

bool PSystem::GetDisplayName(GString& name) {
    return WithPasswordEntry([&](passwd const& entry) {
        if (entry.pw_gecos == nullptr)
            return false;
        // Keeps the gecos field up to its first comma: "Full Name,Office,Phone" gives "Full Name".
        const std::string full(entry.pw_gecos, std::strcspn(entry.pw_gecos, ","));
        if (full.empty())
            return false;
        name = FromUTF8(full.c_str());
        return true;
    });
}

bool PSystem::GetNetworkName(GString& name) {
    char host[256] = {};
    // Passing one byte less than the buffer keeps its last zero byte, so the name stays terminated
    // even if gethostname truncates it.
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    name = FromUTF8(host);
    return true;
}

void PSystem::GetUserLanguage(GString& language) {
    const std::vector<std::string> languages = StandinUserLanguages::GetAppleLanguages();
    // Empty when the user has no preferred languages.
    language = languages.empty() ? GString() : FromUTF8(languages.front().c_str());
}

int PSystem::GetNumberOfProcessors() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // Falls back to 1 when sysconf fails or reports no processors.
    return n > 0 ? static_cast<int>(n) : 1;
}

GString PSystem::GetProcessorName() {
    // A file that cannot be opened gives an empty name.
    std::FILE* info = std::fopen("/proc/cpuinfo", "re");
    if (info == nullptr)
        return GString();
    char line[512];
    std::string model;
    // Reads at most 4096 lines and stops at the first "model name" line that has a colon. A line
    // longer than 511 bytes is read in pieces, and each piece counts as a line.
    for (int lines = 0; lines < 4096 && std::fgets(line, sizeof line, info) != nullptr; ++lines) {
        if (std::strncmp(line, "model name", 10) == 0) {
            char const* colon = std::strchr(line, ':');
            if (colon != nullptr) {
                // Keeps everything after the colon, e.g. " Some CPU 3.0GHz\n".
                model = colon + 1;
                break;
            }
        }
    }
    std::fclose(info);
    // Trims trailing newlines and spaces, then leading spaces, so the example gives "Some CPU
    // 3.0GHz"; tabs are not trimmed.
    while (!model.empty() && (model.back() == '\n' || model.back() == ' '))
        model.pop_back();
    std::size_t start = model.find_first_not_of(' ');
    // At most 256 bytes, as the platform's own answer.
    model = start == std::string::npos ? std::string() : model.substr(start, 256);
    return FromUTF8(model.c_str());
}

bool PSystem::GetEtherAddress(GTable<GString>& out) {
    out.Resize(0);
    for (const auto& a : GetEtherAddresses()) {
        char text[32];
        // Each address becomes six two-digit lower-case hex pairs joined by colons, as the format
        // string builds them; 32 bytes hold the text.
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02xN", a[0], a[1], a[2], a[3], a[4], a[5]);
        out.AddItem(GString(text));
    }
    // False when no address was found; the table is cleared either way.
    return out.GetCount() > 0;
}
