#pragma once
// The host classes the exports make (their failures are told by GCPTStringIDs).
#include <cstdint>

#include "hostsdk/base/HostTypes.h"

namespace GIDCSPExportIDs {

// Host classes.
constexpr ClassID cPDFExportCommand = 0x2505;
constexpr ClassID cSetPDFExportPrefsCommand = 0x2507;
constexpr ClassID cBookExportCommand = 0x1001B;
constexpr ClassID cPackageClass = 0x13A09;
constexpr ClassID cPackageReportClass = 0x13A0B;
constexpr ClassID cBookPackageClass = 0x13A10;
// What the book export data is given: the PDF format and no dialog or alert of the host.
constexpr ClassID cPDFFormat = 0x25A8;
constexpr std::int32_t cNoHostUI = 0xFF;

}  // namespace GIDCSPExportIDs
