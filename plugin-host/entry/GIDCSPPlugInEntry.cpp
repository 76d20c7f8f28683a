// The host's entry into the plug-in: the plug-in object and the factory records of its two
// implementation classes, built when the library is loaded; no layer starts here.
#include "hostsdk/actions/IActionComponent.h"
#include "hostsdk/actions/IStartupShutdownService.h"
#include "hostsdk/boss/InterfaceFactory.h"
#include "hostsdk/boss/PlugIn.h"
#include "plugin-host/actions/GIDCSPActionComponent.h"
#include "plugin-host/actions/GIDCSPIDs.h"
#include "plugin-host/actions/GIDCSPStartupShutdown.h"

namespace {

InterfaceFactory<GIDCSPActionComponent> sActionComponentFactory(GIDCSPIDs::cActionComponentImpl);
InterfaceFactory<GIDCSPStartupShutdown> sStartupShutdownFactory(GIDCSPIDs::cStartupShutdownImpl);

PlugIn sPlugIn(GIDCSPIDs::cPlugIn, "TrovelExport",
               {{GIDCSPIDs::cActionComponentClass, IActionComponent::cDefaultIID, GIDCSPIDs::cActionComponentImpl},
                {GIDCSPIDs::cStartupShutdownClass, IStartupShutdownService::cDefaultIID,
                 GIDCSPIDs::cStartupShutdownImpl}});

}  // namespace

// Keeps the factory records referenced, so that no linker drops them.
void DontDeadStrip(bool never) {
    if (never) {
        (void)sActionComponentFactory.Record();
        (void)sStartupShutdownFactory.Record();
    }
}

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &sPlugIn; }
