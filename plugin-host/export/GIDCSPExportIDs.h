#pragma once
// The host classes the exports make (their failures are told by GCPTStringIDs).
#include <cstdint>

#include "hostsdk/base/HostTypes.h"

namespace GIDCSPExportIDs {

// Host classes.
constexpr ClassID kPDFExportCommand = 0x2505;
constexpr ClassID kSetPDFExportPrefsCommand = 0x2507;
constexpr ClassID kBookExportCommand = 0x1001B;
constexpr ClassID kPackageClass = 0x13A09;
constexpr ClassID kPackageReportClass = 0x13A0B;
constexpr ClassID kBookPackageClass = 0x13A10;
// What the book export data is given: the PDF format and no dialog or alert of the host.
constexpr ClassID kPDFFormat = 0x25A8;
constexpr std::int32_t kNoHostUI = 0xFF;

}  // namespace GIDCSPExportIDs
