/*
 * Forwards the bring-up's UI steps to the plug-in UI layer, and points the Qt layer's modal-loop
 * and main-window hooks at the window-support functions.
 */
#include "plugin-host/actions/GIDCSPUILayerSteps.h"

#include "plugin-host/actions/GIDCSPWindowSupport.h"
#include "ui/layer/GQUILayer.h"
#include "ui/startup/GCSPUPluginUILayer.h"

namespace GIDCSPUILayerSteps {

void Start() { GCSPUPluginUILayer::Initialize(); }

void Stop() { GCSPUPluginUILayer::Finalize(); }

void InstallLoopHooks() {
    GQUILayer::SetStartModalLoopHandler(GIDCSPWindowSupport::StartModalLoop);
    GQUILayer::SetStopModalLoopHandler(GIDCSPWindowSupport::StopModalLoop);
}

void InstallMainWindowHook() { GQUILayer::SetMainWindowHandler(GIDCSPWindowSupport::GetMainWindowHandle); }

}  // namespace GIDCSPUILayerSteps
