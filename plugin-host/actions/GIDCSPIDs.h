#pragma once
// The host IDs of the plug-in: its prefix, implementation, class and action IDs.
#include "hostsdk/base/HostTypes.h"

namespace GIDCSPIDs {
constexpr PluginID cPlugIn = 0x198C00;
constexpr ClassID cActionComponentClass = 0x198C00;
constexpr ClassID cStartupShutdownClass = 0x198C03;
constexpr ImplementationID cActionComponentImpl = 0x198C00;
constexpr ImplementationID cStartupShutdownImpl = 0x198C03;
constexpr ActionID cAboutAction = 0x198C00;
constexpr ActionID cDocumentAction = 0x198C04;
constexpr ActionID cBookAction = 0x198C06;
}  // namespace GIDCSPIDs
