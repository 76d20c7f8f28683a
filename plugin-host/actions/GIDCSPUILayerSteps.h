#pragma once
// GIDCSPUILayerSteps: the plug-in's UI layer as seen by the action component: its start and
// stop and the Qt layer's hooks.
//
// Callers may rely on:
// - Start and Stop pair as the UI layer's Initialize and Finalize.

namespace GIDCSPUILayerSteps {
void Start();
void Stop();
void InstallLoopHooks();
void InstallMainWindowHook();
}  // namespace GIDCSPUILayerSteps
