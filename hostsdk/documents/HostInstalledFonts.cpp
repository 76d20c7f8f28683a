#include "hostsdk/documents/HostInstalledFonts.h"

#include <QString>

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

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

// A pattern of fontconfig's, destroyed with its owner.
using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

Pattern NewPattern(FcPattern* pattern = FcPatternCreate()) { return Pattern(pattern, FcPatternDestroy); }

HostInstalledFonts::Face FaceOf(FcPattern* font) {
    HostInstalledFonts::Face face;
    face.families = Strings(font, FC_FAMILY);
    face.styles = Strings(font, FC_STYLE);
    face.fullNames = Strings(font, FC_FULLNAME);
    const std::vector<std::string> postScript = Strings(font, FC_POSTSCRIPT_NAME);
    face.postScriptName = postScript.empty() ? std::string() : postScript.front();
    const std::vector<std::string> file = Strings(font, FC_FILE);
    face.file = file.empty() ? std::string() : file.front();
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    FcBool outline = FcFalse;
    face.outline = FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline == FcTrue;
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch && characters != nullptr)
        face.characters.reset(FcCharSetCopy(characters), FcCharSetDestroy);
    return face;
}

// Every installed face in fontconfig's order for `request`.
std::vector<HostInstalledFonts::Face> SortFor(const FcPattern* request) {
    std::vector<HostInstalledFonts::Face> faces;
    const Pattern pattern = NewPattern(FcPatternDuplicate(request));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultMatch;
    // Untrimmed: a face that adds no character to those before it is still a face of its family.
    FcFontSet* fonts = FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result);
    if (fonts == nullptr)
        return faces;
    for (int i = 0; i < fonts->nfont; ++i) {
        HostInstalledFonts::Face face = FaceOf(fonts->fonts[i]);
        if (!face.families.empty())
            faces.push_back(std::move(face));
    }
    FcFontSetDestroy(fonts);
    return faces;
}

// The faces, by file and index, that match all that `pattern` says.
std::set<std::pair<std::string, int>> Listed(FcPattern* pattern) {
    std::set<std::pair<std::string, int>> listed;
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    if (fonts == nullptr)
        return listed;
    for (int i = 0; i < fonts->nfont; ++i) {
        const HostInstalledFonts::Face face = FaceOf(fonts->fonts[i]);
        listed.emplace(face.file, face.index);
    }
    FcFontSetDestroy(fonts);
    return listed;
}

// `sorted` named by the first of its faces for which `name` gives a name; false when none does.
template <typename Name>
bool NameFirst(HostInstalledFonts::Sorted& sorted, Name name) {
    for (std::size_t i = 0; i < sorted.faces.size(); ++i) {
        std::string spelt = name(sorted.faces[i]);
        if (!spelt.empty()) {
            sorted.named = static_cast<int>(i);
            sorted.name = std::move(spelt);
            return true;
        }
    }
    return false;
}

// A fontconfig pattern as `fc-list` prints it, without the path of a file that comes first; none
// when `name` is no pattern.
Pattern PatternOf(const std::string& name) {
    if (name.find(':') == std::string::npos)
        return NewPattern(nullptr);
    std::string text = name;
    const std::string::size_type path = name.find(": ");
    if (name.front() == '/' && path != std::string::npos)
        text = name.substr(path + 2);
    return NewPattern(FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str())));
}

// Whether `pattern` says which font it means: by a family, a face's full or PostScript name, or
// its file.
bool NamesAFont(FcPattern* pattern) {
    FcChar8* value = nullptr;
    for (const char* object : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE})
        if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch)
            return true;
    return false;
}

std::shared_ptr<const HostInstalledFonts::Sorted> SortNow(const std::string& name, bool bold, bool italic) {
    auto sorted = std::make_shared<HostInstalledFonts::Sorted>();
    if (name.empty() || FcInit() == FcFalse)
        return sorted;
    // A family's name comes first, as fontconfig takes a name.
    const Pattern family = NewPattern();
    FcPatternAddString(family.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    if (bold)
        FcPatternAddInteger(family.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (italic)
        FcPatternAddInteger(family.get(), FC_SLANT, FC_SLANT_ITALIC);
    sorted->faces = SortFor(family.get());
    if (NameFirst(*sorted, [&name](const HostInstalledFonts::Face& face) { return face.FamilyNamed(name); }))
        return sorted;
    // A face's own name: the text is in that face's family and style, and falls back as it would.
    const auto faceNamed = [&name](const HostInstalledFonts::Face& face) { return face.FaceNamed(name); };
    for (const HostInstalledFonts::Face& face : sorted->faces) {
        if (face.FaceNamed(name).empty())
            continue;
        const Pattern style = NewPattern();
        FcPatternAddString(style.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.families.front().c_str()));
        if (!face.styles.empty())
            FcPatternAddString(style.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(face.styles.front().c_str()));
        sorted->faces = SortFor(style.get());
        NameFirst(*sorted, faceNamed);
        return sorted;
    }
    // A pattern names the faces that match all it says; one that says nothing names none, and
    // neither does one that names no font (":style=Bold" would be whichever bold face sorts first).
    const Pattern pattern = PatternOf(name);
    if (!pattern || !NamesAFont(pattern.get()))
        return sorted;
    const std::set<std::pair<std::string, int>> listed = Listed(pattern.get());
    if (listed.empty())
        return sorted;
    sorted->faces = SortFor(pattern.get());
    NameFirst(*sorted, [&name, &listed](const HostInstalledFonts::Face& face) {
        return listed.count({face.file, face.index}) == 1 ? name : std::string();
    });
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

std::string HostInstalledFonts::Face::FaceNamed(const std::string& name) const {
    for (const std::string& full : fullNames)
        if (SameName(full, name))
            return full;
    return !postScriptName.empty() && SameName(postScriptName, name) ? postScriptName : std::string();
}

std::shared_ptr<const HostInstalledFonts::Sorted> HostInstalledFonts::Sort(const std::string& name, bool bold,
                                                                           bool italic) {
    // Sorting every installed face takes a while; a process asks for few fonts.
    static std::mutex guard;
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const Sorted>> known;
    const std::lock_guard<std::mutex> lock(guard);
    const auto key = std::make_tuple(QString::fromStdString(name).toCaseFolded().toStdString(), bold, italic);
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, SortNow(name, bold, italic)).first;
    return found->second;
}

bool HostInstalledFonts::Installed(const std::string& name) { return Sort(name)->named >= 0; }

bool HostInstalledFonts::Missing(const HostFontRecord& font) { return font.missing || !Installed(font.name); }
