#pragma once
// The fonts installed on this machine, as fontconfig knows them. A font is found by any name
// fontconfig knows it by, case-insensitively: a family name in any language ("文泉驿微米黑"), a
// style family ("DejaVu Sans Light"), a face's full name ("DejaVu Sans Bold") or PostScript name
// ("DejaVuSans-Bold"), or a fontconfig pattern as `fc-list` prints it ("DejaVu Sans:style=Bold",
// also after the file's path and ": "), which names the faces that match all it says. A name
// that picks a face picks its style. A document's font is missing when the document says so or
// when no installed font has its name, and the host reports both alike.
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/files/HostFontRecord.h"

struct _FcCharSet;

class HostInstalledFonts {
public:
    // One installed face.
    struct Face {
        // Its family names, the first the one it is best known by, and its style names.
        std::vector<std::string> families;
        std::vector<std::string> styles;
        // Its full names (in each language fontconfig has) and its PostScript name.
        std::vector<std::string> fullNames;
        std::string postScriptName;
        // Its file and its index in the file: which face it is.
        std::string file;
        int index = 0;
        // Whether it is drawn from outlines, so that a PDF can embed it at any size.
        bool outline = false;
        std::shared_ptr<_FcCharSet> characters;

        bool Covers(char32_t character) const;
        // The family name of the face that equals `name` but for case, empty when none does.
        std::string FamilyNamed(const std::string& name) const;
        // Its full or PostScript name that equals `name` but for case, empty when none does.
        std::string FaceNamed(const std::string& name) const;
    };
    // A text font and its fallbacks: every installed face, in fontconfig's order for the font a
    // name asks for (as `fc-match -s` gives it), and the first face that the name names, or -1
    // when none has it.
    struct Sorted {
        std::vector<Face> faces;
        int named = -1;
        // The name as fontconfig spells it (a pattern as it was given); empty when none has it.
        std::string name;
    };

    // The faces for a text in the font `name` names; a family bold or italic as asked (a name
    // that picks a face keeps its style). Read once per process for each name and style.
    static std::shared_ptr<const Sorted> Sort(const std::string& name, bool bold = false, bool italic = false);
    static bool Installed(const std::string& name);
    static bool Missing(const HostFontRecord& font);
};
