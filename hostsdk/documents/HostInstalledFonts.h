#pragma once
// The fonts installed on this machine, as fontconfig knows them. A font is found by any family
// name fontconfig gives it, case-insensitively: its names in every language ("文泉驿微米黑") and
// the style families of its faces ("DejaVu Sans Light"). A document's font is missing when the
// document says so or when no installed font has its name, and the host reports both alike.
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
        // Whether it is drawn from outlines, so that a PDF can embed it at any size.
        bool outline = false;
        std::shared_ptr<_FcCharSet> characters;

        bool Covers(char32_t character) const;
        // The family name of the face that equals `name` but for case, empty when none does.
        std::string FamilyNamed(const std::string& name) const;
    };
    // A text font and its fallbacks: every installed face, in fontconfig's order for a font named
    // `family` (as `fc-match -s` gives it), and the first face that has that name, or -1 when
    // none has it.
    struct Sorted {
        std::vector<Face> faces;
        int named = -1;
    };

    // The faces for a text in `family`, bold or italic as asked; read once per process for each
    // family and style.
    static std::shared_ptr<const Sorted> Sort(const std::string& family, bool bold = false, bool italic = false);
    static bool Installed(const std::string& family);
    static bool Missing(const HostFontRecord& font);
};
