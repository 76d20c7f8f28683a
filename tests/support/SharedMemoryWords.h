#pragma once
// The 32-bit words of a shared-memory table or queue, read and written at a byte offset as the
// printer-processor's own code lays them out, for tests that plant or inspect entries directly.
// The caller holds the memory's lock when another process may use it.
#include "printerprocessor/sharedmemory/GBinaryShMemUtils.h"

template <class Memory>
int Word(Memory& memory, int offset) {
    int value = 0;
    memory.SetCursor(offset);
    GBinaryShMemUtils::Read(memory, value);
    return value;
}

template <class Memory>
void SetWord(Memory& memory, int offset, int value) {
    memory.SetCursor(offset);
    GBinaryShMemUtils::Write(memory, value);
}
