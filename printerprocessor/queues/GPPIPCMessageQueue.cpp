#include "printerprocessor/queues/GPPIPCMessageQueue.h"

#include <sched.h>

#include <cstddef>
#include <cstring>

#include "core/base/GException.h"
#include "core/text/GString.h"
#include "mac/ipc/PIPCProcessCheck.h"
#include "mac/ipc/PShmCalls.h"
#include "mac/system/PSystem.h"
#include "core/values/GSessionInfo.h"
#include "printerprocessor/sharedmemory/GBinaryShMemUtils.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"

namespace {

using Memory = GSharedMemoryBase<PUNIXSharedMemory>;

// The queue's header: the version word, then the end of the used area.
constexpr int cVersionOffset = 0;
constexpr int cEndOffset = 4;

// A record as it lies in the used area: this header, then length data bytes. size counts what
// follows the version and size words, so a record spans cSizeCovers + size bytes.
struct RecordHeader {
    int version;
    int size;
    int sender;
    int messageID;
    int length;
};
static_assert(sizeof(RecordHeader) == GPPIPCMessageQueue::cRecordHeaderSize, "the record header is five words");

constexpr int cRecordVersionOffset = offsetof(RecordHeader, version);
constexpr int cRecordSizeOffset = offsetof(RecordHeader, size);
constexpr int cSizeCovers = offsetof(RecordHeader, sender);
// What size counts besides the data.
constexpr int cSizeOverhead = GPPIPCMessageQueue::cRecordHeaderSize - cSizeCovers;

int RecordSpan(int size) { return cSizeCovers + size; }

int ReadIntAt(Memory& memory, int offset) {
    int value = 0;
    memory.SetCursor(offset);
    GBinaryShMemUtils::Read(memory, value);
    return value;
}

void WriteIntAt(Memory& memory, int offset, int value) {
    memory.SetCursor(offset);
    GBinaryShMemUtils::Write(memory, value);
}

RecordHeader HeaderAt(unsigned char const* bytes, int at) {
    RecordHeader header;
    std::memcpy(&header, bytes + at, sizeof header);
    return header;
}

// The used area, walked in place under the queue's lock: nothing is copied out but the data of
// the messages a reader takes. Every header is read once into a local and checked before use, so a
// stranger scribbling on the segment meanwhile can only make a record look damaged, never make a
// walk leave the area.
struct UsedArea {
    unsigned char const* bytes = nullptr;
    int end = 0;
    bool damaged = false;
    // Where the first damaged record begins (the header's end when the end word itself is bad).
    int damageAt = 0;
};

unsigned char* DataOf(Memory& memory) {
    unsigned char* data = memory.GetSegment().GetData();
    if (data == nullptr || memory.GetLength() < GPPIPCMessageQueue::cQueueHeaderSize)
        throw GSimpleException(GException::cShMemReadFailed);
    return data;
}

UsedArea ReadUsedArea(Memory& memory) {
    UsedArea area;
    area.bytes = DataOf(memory);
    area.end = __atomic_load_n(reinterpret_cast<int const*>(area.bytes + cEndOffset), __ATOMIC_ACQUIRE);
    if (area.end < GPPIPCMessageQueue::cQueueHeaderSize || area.end > GPPIPCMessageQueue::cQueueSize) {
        area.damaged = true;
        area.end = GPPIPCMessageQueue::cQueueHeaderSize;
        area.damageAt = GPPIPCMessageQueue::cQueueHeaderSize;
        return area;
    }
    if (area.end > memory.GetLength())
        throw GSimpleException(GException::cShMemReadFailed);
    return area;
}

// Calls visit(at, sender, messageID, data, length) for every record of version 1 until it returns
// true or a damaged record stops the walk (area.damaged and area.damageAt are then set).
template <class Visit>
bool WalkRecords(UsedArea& area, Visit visit) {
    if (area.damaged)
        return false;
    unsigned char const* bytes = area.bytes;
    int at = GPPIPCMessageQueue::cQueueHeaderSize;
    while (at < area.end) {
        const bool whole = area.end - at >= GPPIPCMessageQueue::cRecordHeaderSize;
        const RecordHeader header = whole ? HeaderAt(bytes, at) : RecordHeader{};
        if (!whole || header.size < cSizeOverhead || header.size > area.end - at - cSizeCovers ||
            header.length != header.size - cSizeOverhead) {
            area.damaged = true;
            area.damageAt = at;
            return false;
        }
        unsigned char const* data = bytes + at + GPPIPCMessageQueue::cRecordHeaderSize;
        if (header.version == GPPIPCMessageQueue::cMessageVersion &&
            visit(at, header.sender, header.messageID, data, header.length))
            return true;
        at += RecordSpan(header.size);
    }
    return false;
}

// The record's offset, when it is of this message and lies where the walk can reach it.
struct Search {
    int at = -1;
    int sender = 0;
};

Search Find(UsedArea& area, int messageID, GBuffer const& data, int wantedAt) {
    Search found;
    WalkRecords(area, [&](int at, int sender, int id, unsigned char const* bytes, int length) {
        if ((wantedAt >= 0 && at != wantedAt) || id != messageID || length != data.GetLength() ||
            (length > 0 && std::memcmp(bytes, data.GetPtr(), static_cast<size_t>(length)) != 0))
            return false;
        found.at = at;
        found.sender = sender;
        return true;
    });
    return found;
}

// Sleeps at most milliseconds while the end word holds end (and, with before >= 0, while the end
// lies past before), counted among the sleepers of the queue's mutex segment so that whoever
// shrinks the used area knows to wake it. The count goes up before the end is looked at, and
// StoreEnd writes the end before it reads the count: either the sleeper sees the new end or the
// writer sees the sleeper.
void SleepWhileEndIs(Memory& memory, int* endWord, int end, int before, int milliseconds) {
    int* sleepers = memory.GetMutex().GetSleeperWord();
    __atomic_add_fetch(sleepers, 1, __ATOMIC_SEQ_CST);
    const int now = __atomic_load_n(endWord, __ATOMIC_SEQ_CST);
    if (now == end && (before < 0 || now > before))
        PShmCalls::WaitWhileEqual(endWord, end, milliseconds);
    __atomic_sub_fetch(sleepers, 1, __ATOMIC_SEQ_CST);
}

// Every change of the end word, made under the queue's lock: senders read it without the lock.
// Sequentially consistent, like the sleeper's count and look: a sender going to sleep either
// sees this end or is counted by the look that follows it. An end that shrinks (a drain, a cut
// of damage, a take-back) may have taken a sleeper's record or made room, so it wakes the
// sleepers; an append only adds records behind theirs.
void StoreEnd(Memory& memory, int end) {
    unsigned char* data = memory.GetSegment().GetData();
    if (data == nullptr || memory.GetLength() < cEndOffset + static_cast<int>(sizeof(int)))
        throw GSimpleException(GException::cShMemNoSpaceToWrite);
    int* word = reinterpret_cast<int*>(data + cEndOffset);
    const int was = __atomic_exchange_n(word, end, __ATOMIC_SEQ_CST);
    if (end < was && __atomic_load_n(memory.GetMutex().GetSleeperWord(), __ATOMIC_SEQ_CST) != 0)
        PShmCalls::WakeAll(word);
}

// Walks to the end only to find damage.
void FindDamage(UsedArea& area) {
    WalkRecords(area, [](int, int, int, unsigned char const*, int) { return false; });
}

}  // namespace

GPPIPCMessageQueue::GPPIPCMessageQueue(int session, int processID, int registrationID)
    : mMemory(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID)) {
    CheckVersion();
}

GPPIPCMessageQueue::GPPIPCMessageQueue(int session, int processID, int registrationID, bool& created)
    : mMemory(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID), cQueueSize, created) {
    if (!created) {
        CheckVersion();
        return;
    }
    GSharedMemoryLocker<Memory> lock(mMemory);
    WriteIntAt(mMemory, cVersionOffset, cQueueVersion);
    StoreEnd(mMemory, cQueueHeaderSize);
}

void GPPIPCMessageQueue::CheckVersion() {
    GSharedMemoryLocker<Memory> lock(mMemory);
    if (ReadIntAt(mMemory, cVersionOffset) != cQueueVersion)
        throw GSimpleException(GException::cUnknownIPCVersion);
}

bool GPPIPCMessageQueue::TryToAddRawMessage(int messageID, GBuffer const& data) {
    return TryToAddRawMessage(PIPCProcessCheck::GetCurrentProcessID(), messageID, data);
}

bool GPPIPCMessageQueue::TryToAddRawMessage(int sender, int messageID, GBuffer const& data) {
    bool full = false;
    try {
        if (Place(sender, messageID, data, false).at >= 0)
            return true;
        full = true;
    } catch (GException const&) {
    }
    // A sender that found no room tries again: it gives way first, so that the reader, which
    // needs the same lock to make room, is not kept from it by a sender that keeps asking. A full
    // queue is waited on until a change that makes room (the reader's drain, a take-back) wakes
    // it (a millisecond at most).
    unsigned char* bytes = mMemory.GetSegment().GetData();
    if (full && bytes != nullptr) {
        int* endWord = reinterpret_cast<int*>(bytes + cEndOffset);
        SleepWhileEndIs(mMemory, endWord, __atomic_load_n(endWord, __ATOMIC_ACQUIRE), -1, 1);
    } else {
        sched_yield();
    }
    return false;
}

bool GPPIPCMessageQueue::TryToAddRawMessageOnce(int messageID, GBuffer const& data) {
    return TryToAddRawMessageOnce(PIPCProcessCheck::GetCurrentProcessID(), messageID, data);
}

bool GPPIPCMessageQueue::TryToAddRawMessageOnce(int sender, int messageID, GBuffer const& data) {
    return Place(sender, messageID, data, true).at >= 0;
}

GPPIPCMessageQueue::Placement GPPIPCMessageQueue::Place(int sender, int messageID, GBuffer const& data, bool once) {
    GSharedMemoryLocker<Memory> lock(mMemory);
    UsedArea area = ReadUsedArea(mMemory);
    // The search walks the whole used area when it finds nothing, so it also finds damage.
    Search found;
    if (once)
        found = Find(area, messageID, data, -1);
    else
        FindDamage(area);
    Placement placed;
    if (once && found.at >= 0) {
        placed.at = found.at;
        placed.own = found.sender == sender;
        return placed;
    }
    // Readers stop at damage: a record behind it would never be read. What lies there is cut off
    // first (a drain would drop it anyway), so the new record comes right after the sound ones.
    int end = area.end;
    if (area.damaged) {
        end = area.damageAt;
        StoreEnd(mMemory, end);
    }
    const int n = data.GetLength();
    if (n > cQueueSize - end - cRecordHeaderSize)
        return placed;
    const int length = cRecordHeaderSize + n;
    if (length > mMemory.GetLength() - end)
        throw GSimpleException(GException::cShMemWriteFailed);
    const RecordHeader header = {cMessageVersion, cSizeOverhead + n, sender, messageID, n};
    unsigned char* out = DataOf(mMemory) + end;
    std::memcpy(out, &header, sizeof header);
    if (n > 0)
        std::memcpy(out + cRecordHeaderSize, data.GetPtr(), static_cast<size_t>(n));
    // The end word last: until it is written, the record does not exist for readers.
    StoreEnd(mMemory, end + length);
    placed.at = end;
    placed.own = true;
    return placed;
}

GPPIPCMessageQueue::Presence GPPIPCMessageQueue::Look(Placement const& placed, int messageID, GBuffer const& data) {
    GSharedMemoryLocker<Memory> lock(mMemory);
    UsedArea area = ReadUsedArea(mMemory);
    if (Find(area, messageID, data, placed.at).at >= 0)
        return cQueued;
    return area.damaged && area.damageAt <= placed.at ? cHidden : cTaken;
}

void GPPIPCMessageQueue::WaitWhileQueued(Placement const& placed, int milliseconds) {
    unsigned char* data = mMemory.GetSegment().GetData();
    if (data == nullptr || mMemory.GetLength() < cQueueHeaderSize) {
        PSystem::MilliSleep(milliseconds);
        return;
    }
    int* endWord = reinterpret_cast<int*>(data + cEndOffset);
    const int end = __atomic_load_n(endWord, __ATOMIC_ACQUIRE);
    // An end at or before the record: it was read (or taken back) already. A drain after this
    // load changes the word, so its wake is not lost; other senders' appends change it too and
    // only cost one more look.
    if (end > placed.at)
        SleepWhileEndIs(mMemory, endWord, end, placed.at, milliseconds);
}

bool GPPIPCMessageQueue::Withdraw(Placement const& placed, int messageID, GBuffer const& data) {
    GSharedMemoryLocker<Memory> lock(mMemory);
    switch (Look(placed, messageID, data)) {
    case cTaken:
        return true;
    case cHidden:
        Repair();
        return false;
    case cQueued:
        break;
    }
    // Another sender's equal record is that sender's to take back.
    if (!placed.own)
        return false;
    // Marked in one word, not moved: a process killed here leaves a queue every reader walks.
    // Readers skip a record of another version.
    WriteIntAt(mMemory, placed.at + cRecordVersionOffset, cWithdrawnVersion);
    const int size = ReadIntAt(mMemory, placed.at + cRecordSizeOffset);
    if (placed.at + RecordSpan(size) == ReadIntAt(mMemory, cEndOffset))
        StoreEnd(mMemory, placed.at);
    return false;
}

bool GPPIPCMessageQueue::Repair() {
    GSharedMemoryLocker<Memory> lock(mMemory);
    UsedArea area = ReadUsedArea(mMemory);
    FindDamage(area);
    if (!area.damaged)
        return false;
    StoreEnd(mMemory, area.damageAt);
    return true;
}

bool GPPIPCMessageQueue::ContainsRawMessage(int messageID, GBuffer const& data) {
    GSharedMemoryLocker<Memory> lock(mMemory);
    UsedArea area = ReadUsedArea(mMemory);
    return Find(area, messageID, data, -1).at >= 0;
}

void GPPIPCMessageQueue::ReadPendingMessages(GTable<GSmartPtr<GPPIPCMessage> >& messages) {
    while (messages.GetCount() > 0)
        messages.RemoveLastItem();
    // The end word is written last by every append: while it shows an empty queue there is
    // nothing to take, and a reader that polls keeps the lock free for the senders.
    unsigned char* data = mMemory.GetSegment().GetData();
    if (data != nullptr && mMemory.GetLength() >= cQueueHeaderSize &&
        __atomic_load_n(reinterpret_cast<int const*>(data + cEndOffset), __ATOMIC_ACQUIRE) == cQueueHeaderSize)
        return;
    try {
        // The used area is copied out in one piece and the queue emptied (which wakes the senders
        // waiting for their records); the messages are made from the copy after the lock is let
        // go, so senders wait for a copy only.
        GSharedMemoryLocker<Memory> lock(mMemory);
        const UsedArea area = ReadUsedArea(mMemory);
        mTaken.assign(area.bytes, area.bytes + area.end);
        StoreEnd(mMemory, cQueueHeaderSize);
    } catch (GException const&) {
        return;
    }
    UsedArea copy;
    copy.bytes = mTaken.data();
    copy.end = static_cast<int>(mTaken.size());
    WalkRecords(copy, [&](int, int sender, int id, unsigned char const* bytes, int length) {
        messages.AddItem(GSmartPtr<GPPIPCMessage>(new GPPIPCMessage(sender, id, GBuffer(bytes, length))));
        return false;
    });
}

bool GPPIPCMessageQueue::RawDataFitsEmptyQueue(GBuffer const& data) {
    return data.GetLength() <= cQueueSize - cQueueHeaderSize - cRecordHeaderSize;
}

bool GPPIPCMessageQueue::IsEmpty() {
    GSharedMemoryLocker<Memory> lock(mMemory);
    return ReadIntAt(mMemory, cEndOffset) == cQueueHeaderSize;
}

void GPPIPCMessageQueue::RemoveAbandoned(int session, int processID, int registrationID) noexcept {
    RemoveAbandoned(session, processID, registrationID, [] { return true; });
}

void GPPIPCMessageQueue::RemoveAbandoned(int session, int processID, int registrationID,
                                         std::function<bool()> const& confirm) noexcept {
    try {
        Memory::RemoveUnused(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID),
                             [&] { return confirm(); });
    } catch (...) {
        // Left for the next sweep.
    }
}

bool GPPIPCMessageQueue::IsHeld(int session, int processID, int registrationID) noexcept {
    try {
        return Memory::Exists(GetMemoryPath(session), ConvertToMemoryID(processID, registrationID));
    } catch (...) {
        return false;
    }
}

namespace {

// Reads the decimal digits at text[at...] into value; false for none, a leading zero or more
// than an int holds.
bool ReadPositive(GBuffer const& text, int& at, int& value) {
    const unsigned char* bytes = text.GetPtr();
    long long number = 0;
    const int start = at;
    while (at < text.GetLength() && bytes[at] >= '0' && bytes[at] <= '9') {
        number = number * 10 + (bytes[at] - '0');
        if (number > 0x7FFFFFFF)
            return false;
        ++at;
    }
    if (at == start || bytes[start] == '0')
        return false;
    value = static_cast<int>(number);
    return true;
}

bool SkipWord(GBuffer const& text, int& at, GBuffer const& word) {
    if (word.GetLength() == 0 || text.GetLength() - at < word.GetLength() ||
        std::memcmp(text.GetPtr() + at, word.GetPtr(), static_cast<std::size_t>(word.GetLength())) != 0)
        return false;
    at += word.GetLength();
    return true;
}

}  // namespace

bool GPPIPCMessageQueue::ParseMemoryID(GBuffer const& id, int& processID, int& registrationID) {
    int at = 0;
    int pid = 0;
    int registration = 0;
    if (!SkipWord(id, at, GShMemID::GetSpecialID(GShMemID::cQueueProcessPart)) || !ReadPositive(id, at, pid) ||
        !SkipWord(id, at, GShMemID::GetSpecialID(GShMemID::cQueueRegistrationPart)) ||
        !ReadPositive(id, at, registration) || at != id.GetLength())
        return false;
    processID = pid;
    registrationID = registration;
    return true;
}

std::vector<std::pair<int, int> > GPPIPCMessageQueue::ListExisting() {
    std::vector<std::pair<int, int> > queues;
    const GBuffer start = GShMemID::GetSpecialID(GShMemID::cQueueProcessPart);
    if (start.GetLength() == 0)
        return queues;
    for (const GBuffer& id : Memory::ListIDs(start)) {
        int pid = 0;
        int registration = 0;
        if (ParseMemoryID(id, pid, registration))
            queues.emplace_back(pid, registration);
    }
    return queues;
}

GBuffer GPPIPCMessageQueue::GetMemoryPath(int session) {
    return GSessionInfo::GetInstance()->GetSessionPrefix(session);
}

GShMemID GPPIPCMessageQueue::ConvertToMemoryID(int processID, int registrationID) {
    return GShMemID::GetSpecialID(GShMemID::cQueueProcessPart) + GShMemID(GBuffer(processID)) +
           GShMemID::GetSpecialID(GShMemID::cQueueRegistrationPart) + GShMemID(GBuffer(registrationID));
}
