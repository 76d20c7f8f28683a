/*
 * Forwards idle time to the allocator: the idler subscribes to signal 100 when constructed, and
 * each delivery calls GAllocator's DoIdleTime. One process-wide idler is kept under a mutex, and
 * SetInstance takes ownership of it.
 */
#include "core/signals/GAllocatorIdler.h"

#include <utility>

#include "core/base/GMutexLocker.h"
#include "core/memory/GAllocator.h"
#include "core/signals/GBasicSignals.h"

namespace {

GMutex& InstanceMutex() {
    // Made on first use and never deleted.
    static GMutex* const fMutex = new GMutex;
    return *fMutex;
}

} // namespace

GAllocatorIdler* GAllocatorIdler::sIdler = nullptr;

GAllocatorIdler::GAllocatorIdler() { Subscribe(GBasicSignals::cIdleTime); }

// Unsubscribed here, before the object stops being an idler, in case signal 100 is sent on
// another thread meanwhile.
GAllocatorIdler::~GAllocatorIdler() { UnSubscribeAll(); }

void GAllocatorIdler::Receive(int id, const GEmptyMessage&) {
    if (id == GBasicSignals::cIdleTime)
        GAllocator::GetInstance()->DoIdleTime();
}

void GAllocatorIdler::SetInstance(GAllocatorIdler* idler) {
    GAllocatorIdler* previous;
    {
        GMutexLocker lock(InstanceMutex());
        previous = std::exchange(sIdler, idler);
    }
    // Deleted outside the lock; setting the current idler again deletes nothing, while
    // SetInstance(nullptr) deletes it.
    if (previous != idler)
        delete previous;
}

GAllocatorIdler* GAllocatorIdler::GetInstance() {
    GMutexLocker lock(InstanceMutex());
    return sIdler;
}
