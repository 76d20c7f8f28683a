#include "hostsdk/files/HostFileName.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string HostFileName::OfDocument(const std::string& name) {
    return Fit(EndsWith(name, cDocumentExtension) ? name : name + cDocumentExtension);
}

std::string HostFileName::Fit(const std::string& name) {
    if (name.size() <= cMaxBytes)
        return name;
    const std::string ending = EndsWith(name, cDocumentExtension) ? cDocumentExtension : "";
    std::size_t cut = cMaxBytes - ending.size();
    // Back to the first byte of the character the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + ending;
}
