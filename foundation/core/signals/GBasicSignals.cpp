/*
 * Sends the foundation's basic signals, each with an empty message; all but the low-memory one
 * make their signal on first use.
 */
#include "core/signals/GBasicSignals.h"

#include "core/signals/GEmptyMessage.h"
#include "core/signals/GSignal.h"

namespace {

void SendEmpty(int id) { GSignal<GEmptyMessage>::GetSignal(id)->Send(GEmptyMessage()); }

} // namespace

void GBasicSignals::DevoteTimeToIdlers() {
    SendEmpty(cIdleTime);
    GSignalBase::SendDelayedSignals();
}

void GBasicSignals::DevoteTimeToRepeaters() { SendEmpty(cRepeaterTime); }

void GBasicSignals::SendPreferencesChanged() { SendEmpty(cPreferencesChanged); }

void GBasicSignals::SendLowMemory() {
    if (GSignalBase::InBookkeeping())
        return;
    try {
        // FindSignal makes no signal, so no registry entry is allocated while memory is short.
        if (GSignal<GEmptyMessage>* signal = GSignal<GEmptyMessage>::FindSignal(cLowMemory))
            signal->Send(GEmptyMessage());
    } catch (...) {
        // See the header: the more-memory-free flag is the receivers' only answer.
    }
}
