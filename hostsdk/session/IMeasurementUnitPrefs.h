#pragma once
// The measurement-unit preference: the unit of lengths that the user chose.
#include "hostsdk/base/IPMUnknown.h"

class IMeasurementUnitPrefs : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0x1202;
    static constexpr const char* cInterfaceName = "IMeasurementUnitPrefs";

    // The host's unit classes.
    static constexpr ClassID cPointsUnit = 0x1201;  // the host's default unit
    static constexpr ClassID cPicasUnit = 0x1202;
    static constexpr ClassID cInchesUnit = 0x1203;
    static constexpr ClassID cInchesDecimalUnit = 0x1204;
    static constexpr ClassID cMillimetersUnit = 0x1205;
    static constexpr ClassID cCentimetersUnit = 0x1206;

    // The class ID of the unit, one of the above.
    virtual ClassID GetUnitClass() const = 0;
};
