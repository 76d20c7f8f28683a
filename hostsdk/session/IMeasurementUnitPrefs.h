#pragma once
// The measurement-unit preference: the unit of lengths that the user chose.
#include "hostsdk/base/IPMUnknown.h"

class IMeasurementUnitPrefs : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = 0x1202;
    static constexpr const char* kInterfaceName = "IMeasurementUnitPrefs";

    // The host's unit classes.
    static constexpr ClassID kPointsUnit = 0x1201;  // the host's default unit
    static constexpr ClassID kPicasUnit = 0x1202;
    static constexpr ClassID kInchesUnit = 0x1203;
    static constexpr ClassID kInchesDecimalUnit = 0x1204;
    static constexpr ClassID kMillimetersUnit = 0x1205;
    static constexpr ClassID kCentimetersUnit = 0x1206;

    // The class ID of the unit, one of the above.
    virtual ClassID GetUnitClass() const = 0;
};
