#pragma once
// GQUILayerStrings: the toolkit's own English texts (buttons, message dialogs, colour, page-range,
// page-box and list widgets), registered by the Qt layer.
#include "core/text/GStringPoolData.h"

class GQUILayerStrings {
public:
    GQUILayerStrings() = delete;

    // The ids asked for by name.
    enum StringID : int {
        cCaution = 13,
        cYes = 15,
        cNo = 16,
        cDontShowAgain = 1100,
        cWrongConfirm = 2442,
        cPasswordsDoNotMatch = 2443,
        cPages = 11010032,
    };

    static constexpr int cCount = 87;
    static GStringPoolDataStruct const cRows[cCount];

    static void Register();
};
