/*
 * Interns byte strings so that each distinct name has one shared NameData record, held in a
 * process-wide dictionary guarded by a mutex. A GName holds only a pointer to its record, or null
 * for an empty name. Intern copies the bytes into the record, and both the record's mName and the
 * dictionary key borrow those copied bytes. The table is a function-local static that is built on
 * first use and whose destructor deletes every record at exit.
 */
#include "core/text/GName.h"

#include <cstring>
#include <memory>

#include "core/base/GMutexLocker.h"

GName::NamesDictWithMutex::NamesDictWithMutex() : mDict(5) {}

GName::NamesDictWithMutex::~NamesDictWithMutex() {
    try {
        GMutexLocker lock(mMutex);
        for (int slot = 0; slot < mDict.GetAllocation(); ++slot) {
            if (mDict.IsSlotUsed(slot))
                delete mDict.GetValueAt(slot);
        }
        // The keys borrowed the records' bytes: drop them before anything could read them.
        mDict.RemoveAll();
    } catch (...) {
        // Process exit: nothing can be done about a failure to give memory back.
    }
}

// The literal is only borrowed here; Intern copies it when the name is new.
GName::GName(char const* text) : mData(nullptr) {
    GBuffer borrowed;
    borrowed.SetFromStatic(text);
    SetBuffer(borrowed);
}

GName::GName(GBuffer const& name) : mData(nullptr) { SetBuffer(name); }

void GName::SetBuffer(GBuffer const& name) {
    // Re-setting the same name skips the lock and the lookup. An empty buffer gives null, which
    // GetCString reports as "".
    if (mData != nullptr && mData->mName == name)
        return;
    mData = name.IsEmpty() ? nullptr : Intern(name);
}

char const* GName::GetCString() const {
    return mData == nullptr ? "" : reinterpret_cast<char const*>(mData->mName.GetPtr());
}

GName::NamesDictWithMutex& GName::GetNamesDictAndMutex() {
    // A function-local static is initialised once on first use, even with concurrent callers.
    static NamesDictWithMutex fTable;
    return fTable;
}

GDict<GBuffer, GName::NameData*>& GName::GetNameValues() { return GetNamesDictAndMutex().mDict; }

GName::NameData* GName::Intern(GBuffer const& name) {
    NamesDictWithMutex& table = GetNamesDictAndMutex();
    // Lookup and insert happen under one lock, so two threads interning the same new name get the
    // same record.
    GMutexLocker lock(table.mMutex);
    int slot = 0;
    if (table.mDict.GetExistingIndex(name, slot))
        return table.mDict.GetValueAt(slot);

    // The record copies the bytes: the caller's may be a temporary or a borrowed literal.
    const int length = name.GetLength();
    auto record = std::make_unique<NameData>();
    record->mBytes.reset(new unsigned char[static_cast<std::size_t>(length) + 1]);
    std::memcpy(record->mBytes.get(), name.GetPtr(), static_cast<std::size_t>(length));
    record->mBytes[length] = 0;
    char const* bytes = reinterpret_cast<char const*>(record->mBytes.get());
    // The capacity length+1 covers the terminating zero, which is what lets GetCString hand the
    // bytes out as a C string.
    record->mName.SetFromStatic(bytes, length, length + 1);
    record->mHash = record->mName.GetHash();
    GBuffer key;
    key.SetFromStatic(bytes, length, length + 1);
    table.mDict.Put(key, record.get());
    // The dictionary keeps the pointer; records are deleted only by the table's destructor, so a
    // GName's pointer stays valid until then.
    return record.release();
}
