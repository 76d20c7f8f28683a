#include "hostsdk/documents/HostInstalledFonts.h"

#include <QString>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace {

std::vector<std::string> Strings(FcPattern* pattern, const char* object) {
    std::vector<std::string> values;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        values.emplace_back(reinterpret_cast<const char*>(value));
    return values;
}

bool SameName(const std::string& one, const std::string& other) {
    return QString::fromStdString(one).compare(QString::fromStdString(other), Qt::CaseInsensitive) == 0;
}

std::shared_ptr<const HostInstalledFonts::Sorted> SortNow(const std::string& family, bool bold, bool italic) {
    auto sorted = std::make_shared<HostInstalledFonts::Sorted>();
    if (FcInit() == FcFalse)
        return sorted;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (bold)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (italic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // Untrimmed: a face that adds no character to those before it is still a face of its family.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (fonts == nullptr)
        return sorted;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        HostInstalledFonts::Face face;
        face.families = Strings(font, FC_FAMILY);
        face.styles = Strings(font, FC_STYLE);
        if (face.families.empty())
            continue;
        FcBool outline = FcFalse;
        face.outline = FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline == FcTrue;
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch && characters != nullptr)
            face.characters.reset(FcCharSetCopy(characters), FcCharSetDestroy);
        if (sorted->named < 0 && !face.FamilyNamed(family).empty())
            sorted->named = static_cast<int>(sorted->faces.size());
        sorted->faces.push_back(std::move(face));
    }
    FcFontSetDestroy(fonts);
    return sorted;
}

}  // namespace

bool HostInstalledFonts::Face::Covers(char32_t character) const {
    return characters && FcCharSetHasChar(characters.get(), static_cast<FcChar32>(character)) == FcTrue;
}

std::string HostInstalledFonts::Face::FamilyNamed(const std::string& name) const {
    for (const std::string& family : families)
        if (SameName(family, name))
            return family;
    return std::string();
}

std::shared_ptr<const HostInstalledFonts::Sorted> HostInstalledFonts::Sort(const std::string& family, bool bold,
                                                                           bool italic) {
    // Sorting every installed face takes a while; a process asks for few families.
    static std::mutex guard;
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const Sorted>> known;
    const std::lock_guard<std::mutex> lock(guard);
    const auto key = std::make_tuple(QString::fromStdString(family).toCaseFolded().toStdString(), bold, italic);
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, SortNow(family, bold, italic)).first;
    return found->second;
}

bool HostInstalledFonts::Installed(const std::string& family) { return Sort(family)->named >= 0; }

bool HostInstalledFonts::Missing(const HostFontRecord& font) { return font.missing || !Installed(font.name); }
