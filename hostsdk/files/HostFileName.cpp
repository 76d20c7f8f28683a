#include "hostsdk/files/HostFileName.h"

namespace {

// Longer, what follows a name's last "." is taken as part of the name.
constexpr std::size_t cMaxExtensionBytes = 16;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `text` cut to at most `bytes`, before a whole UTF-8 character.
std::string CutTo(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t cut = bytes;
    // Back to the first byte of the character the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// Where the name's extension begins; its size when it has none.
std::size_t ExtensionStart(const std::string& name) {
    const std::size_t point = name.rfind('.');
    return point != std::string::npos && point > 0 && name.size() - point <= cMaxExtensionBytes ? point : name.size();
}

}  // namespace

std::string HostFileName::OfDocument(const std::string& name) {
    return Fit(EndsWith(name, cDocumentExtension) ? name : name + cDocumentExtension);
}

std::string HostFileName::Fit(const std::string& name) {
    if (name.size() <= cMaxBytes)
        return name;
    const std::size_t point = ExtensionStart(name);
    return CutTo(name.substr(0, point), cMaxBytes - (name.size() - point)) + name.substr(point);
}

std::string HostFileName::Numbered(const std::string& name, int number) {
    if (number <= 1)
        return name;
    const std::size_t point = ExtensionStart(name);
    const std::string ending = " " + std::to_string(number) + name.substr(point);
    return CutTo(name.substr(0, point), cMaxBytes - ending.size()) + ending;
}

std::string HostFileName::OfCopy(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return Fit(slash == std::string::npos ? path : path.substr(slash + 1));
}
