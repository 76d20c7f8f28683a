#pragma once
// GQUILayerStrings: the toolkit's own English texts (buttons, message dialogs, colour, page-range,
// page-box and list widgets), registered by the Qt layer.
#include "core/text/GStringPoolData.h"

class GQUILayerStrings {
public:
    GQUILayerStrings() = delete;

    // The ids asked for by name.
    enum StringID : int {
        kCaution = 13,
        kYes = 15,
        kNo = 16,
        kDontShowAgain = 1100,
        kWrongConfirm = 2442,
        kPasswordsDoNotMatch = 2443,
        kPages = 11010032,
    };

    static constexpr int kCount = 87;
    static GStringPoolDataStruct const kRows[kCount];

    static void Register();
};
