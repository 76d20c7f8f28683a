/*
 * Holds one process-wide Japanese-environment flag; relaxed atomics let any thread read or set it
 * without a lock.
 */
#include "plugin/logging/EncodeEnvironment.h"

#include <atomic>

namespace Kelvora {

namespace {
std::atomic<bool> sJapanese{false};
}

bool EncodeEnvironment::runningInJapaneseEnvironment() { return sJapanese.load(std::memory_order_relaxed); }

void EncodeEnvironment::setRunningInJapaneseEnvironment(bool japanese) {
    sJapanese.store(japanese, std::memory_order_relaxed);
}

}  // namespace Kelvora
