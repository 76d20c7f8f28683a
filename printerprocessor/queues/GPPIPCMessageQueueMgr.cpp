/*
 * Keeps a shared registration table of message queue receivers, per session or global: a header
 * with a version, a seed for drawing registration IDs and the end of the entry list, then fixed
 * entries of process ID, registration ID and a flag. Every table access goes through WithSnapshot,
 * which takes the table's lock, copies the whole table into a Snapshot, walks the entries from the
 * copy and writes each change to both. Entries whose process is no longer running are dropped on
 * each Register, and their queues are removed afterwards outside the table's lock, because senders
 * lock a queue before the table. Queues named in an abandoned table are swept at construction, and
 * the registrations a manager made are removed when it is destroyed.
 */
#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/base/GException.h"
#include "mac/ipc/PIPCProcessCheck.h"
#include "core/values/GSessionInfo.h"
#include "printerprocessor/queues/GPPIPCMessageQueue.h"
#include "printerprocessor/sharedmemory/GBinaryShMemUtils.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "printerprocessor/sharedmemory/GShMemID.h"

namespace {

using Table = GPPIPCMessageQueueMgr::Table;

// Header words: the version at 0, the registration ID seed at 4, and at 8 the byte offset where
// the entry list ends (cListStartIndex when it is empty).
constexpr int cSeedOffset = 4;
constexpr int cEndOffset = 8;
// An entry's words: process ID, registration ID, flag.
constexpr int cProcessWord = 0;
constexpr int cRegistrationWord = 1;
constexpr int cFlagWord = 2;
constexpr int cEntryWords = 3;

int ReadIntAt(Table& table, int offset) {
    int value = 0;
    table.SetCursor(offset);
    GBinaryShMemUtils::Read(table, value);
    return value;
}

void WriteIntAt(Table& table, int offset, int value) {
    table.SetCursor(offset);
    GBinaryShMemUtils::Write(table, value);
}

// The whole table copied out under the caller's lock; the entries are walked from the copy.
struct Snapshot {
    int words[GPPIPCMessageQueueMgr::cTableSize / 4];
    int end;
    bool repaired;

    // Entry strides cEntryWords ints while Offset strides cEntrySize bytes, so the two agree only
    // while cEntrySize is 3 * 4 = 12 and cListStartIndex is a multiple of 4.
    int Count() const { return (end - GPPIPCMessageQueueMgr::cListStartIndex) / GPPIPCMessageQueueMgr::cEntrySize; }
    int* Entry(int index) { return words + (GPPIPCMessageQueueMgr::cListStartIndex / 4) + index * cEntryWords; }
    static int Offset(int index) { return GPPIPCMessageQueueMgr::cListStartIndex + index * GPPIPCMessageQueueMgr::cEntrySize; }
};

void TakeSnapshot(Table& table, Snapshot& snapshot) {
    table.SetCursor(0);
    if (table.Read(reinterpret_cast<unsigned char*>(snapshot.words), sizeof snapshot.words) != static_cast<int>(sizeof snapshot.words))
        throw GSimpleException(GException::cShMemReadFailed);
    const int stored = snapshot.words[cEndOffset / 4];
    // The stored end is clamped into [cListStartIndex, cTableSize] and cut down to whole entries,
    // so Count never reaches outside the copy; a stored end of cListStartIndex + 2 * cEntrySize +
    // 5 gives two entries and sets repaired.
    int end = stored;
    if (end < GPPIPCMessageQueueMgr::cListStartIndex)
        end = GPPIPCMessageQueueMgr::cListStartIndex;
    if (end > GPPIPCMessageQueueMgr::cTableSize)
        end = GPPIPCMessageQueueMgr::cTableSize;
    end -= (end - GPPIPCMessageQueueMgr::cListStartIndex) % GPPIPCMessageQueueMgr::cEntrySize;
    snapshot.end = end;
    // Only RegisterAfterSweep writes the corrected end back on its own; RemoveEntryAt stores
    // snapshot.end whenever it removes something.
    snapshot.repaired = end != stored;
}

void WriteEntry(Table& table, int index, int const* entry) {
    table.SetCursor(Snapshot::Offset(index));
    if (table.Write(reinterpret_cast<unsigned char const*>(entry), GPPIPCMessageQueueMgr::cEntrySize) !=
        GPPIPCMessageQueueMgr::cEntrySize)
        throw GSimpleException(GException::cShMemWriteFailed);
}

// Removes entry index: the last entry is copied into the hole first, the end word written last.
void RemoveEntryAt(Table& table, Snapshot& snapshot, int index) {
    // A process stopped between the two writes leaves the last entry twice rather than losing one.
    // Order is not kept: removing A from A, B, C gives C, B. The copy changes too, so a caller's
    // loop finds the moved entry at the same index; removing the last entry only shrinks the end.
    const int last = snapshot.Count() - 1;
    if (index != last) {
        WriteEntry(table, index, snapshot.Entry(last));
        std::memcpy(snapshot.Entry(index), snapshot.Entry(last), GPPIPCMessageQueueMgr::cEntrySize);
    }
    snapshot.end -= GPPIPCMessageQueueMgr::cEntrySize;
    WriteIntAt(table, cEndOffset, snapshot.end);
}

int FindEntry(Snapshot& snapshot, int processID, int registrationID) {
    // The first matching entry only; -1 when the pair is absent.
    for (int i = 0; i < snapshot.Count(); ++i) {
        if (snapshot.Entry(i)[cProcessWord] == processID && snapshot.Entry(i)[cRegistrationWord] == registrationID)
            return i;
    }
    return -1;
}

bool HoldsRegistrationID(Snapshot& snapshot, int registrationID) {
    for (int i = 0; i < snapshot.Count(); ++i) {
        if (snapshot.Entry(i)[cRegistrationWord] == registrationID)
            return true;
    }
    return false;
}

// use(snapshot) under the table's lock, on a snapshot taken there; failed when the table cannot be
// locked, read or written.
template <class Result, class Use>
Result WithSnapshot(Table& table, Result failed, Use use) {
    try {
        // The locker releases the lock when it leaves scope, also when use throws; only GException
        // becomes failed, other exceptions pass through.
        GSharedMemoryLocker<Table> lock(table);
        Snapshot snapshot;
        TakeSnapshot(table, snapshot);
        return use(snapshot);
    } catch (GException const&) {
        return failed;
    }
}

GBuffer TableID(GPPIPCMessageQueueMgr::ManagerType type) {
    // Type 0 names the working table, any other type the test table; both end in the print
    // processor extension.
    return GShMemID::GetSpecialID(type == 0 ? GShMemID::cTablePart : GShMemID::cTestTablePart) +
           GShMemID(GPPIPCMessageQueueMgr::cPrintProcessorExtn);
}

}  // namespace

GPPIPCMessageQueueMgr::GPPIPCMessageQueueMgr(bool global_, ManagerType type_)
    : global(global_), type(type_), table(PathAfterSweep(global_, type_), TableID(type_), cTableSize, created) {
    GSharedMemoryLocker<Table> lock(table);
    // An existing table with another version throws cUnknownIPCVersion and the manager is not
    // built; a new one gets a version, a seed from clock() and an empty list.
    if (!created) {
        if (ReadIntAt(table, 0) != cCurrentVersion)
            throw GSimpleException(GException::cUnknownIPCVersion);
        return;
    }
    WriteIntAt(table, 0, cCurrentVersion);
    WriteIntAt(table, cSeedOffset, static_cast<int>(clock()));
    WriteIntAt(table, cEndOffset, cListStartIndex);
    created = false;
}

GBuffer GPPIPCMessageQueueMgr::PathAfterSweep(bool global, ManagerType type) {
    GBuffer words;
    // Without an abandoned table nothing is swept.
    if (!Table::ReadAbandoned(TableID(type), cTableSize, words))
        return GetMemoryPath(global);
    int const* table = reinterpret_cast<int const*>(words.GetPtr());
    int end = table[cEndOffset / 4];
    // The end is only clamped here; the loop bound at + cEntrySize <= end leaves out a trailing
    // partial entry.
    end = end < cListStartIndex ? cListStartIndex : end > cTableSize ? cTableSize : end;
    GSessionInfo const* sessions = GSessionInfo::GetInstance();
    const int session = global ? -1 : sessions->GetCurrentSession();
    for (int at = cListStartIndex; at + cEntrySize <= end; at += cEntrySize) {
        const int pid = table[at / 4 + cProcessWord];
        // RemoveAbandoned still keeps a queue that a running process holds.
        if (!PIPCProcessCheck::IsRunning(pid))
            GPPIPCMessageQueue::RemoveAbandoned(session, pid, table[at / 4 + cRegistrationWord]);
    }
    return GetMemoryPath(global);
}

GPPIPCMessageQueueMgr::~GPPIPCMessageQueueMgr() {
    // Newest first; a table that cannot be locked is given up at once rather than once per entry.
    while (ownRegistrations.GetCount() > 0) {
        const GPair<int, int> last = ownRegistrations[ownRegistrations.GetCount() - 1];
        ownRegistrations.RemoveLastItem();
        // RemoveEntry fails only when the table cannot be locked, read or written; the pairs still
        // remembered are then dropped without touching the table.
        if (!RemoveEntry(last.first, last.second))
            break;
    }
}

int GPPIPCMessageQueueMgr::OwnSession() const {
    return global ? -1 : GSessionInfo::GetInstance()->GetCurrentSession();
}

int GPPIPCMessageQueueMgr::FindUnusedRegistrationID() {
    try {
        GSharedMemoryLocker<Table> lock(table);
        // The stored seed is bumped and written back under the lock, so each call, from any
        // process, starts rand_r from another seed; the draws then use the local copy.
        unsigned int seed = static_cast<unsigned int>(ReadIntAt(table, cSeedOffset)) + 1;
        WriteIntAt(table, cSeedOffset, static_cast<int>(seed));
        Snapshot snapshot;
        TakeSnapshot(table, snapshot);
        for (;;) {
            const int candidate = rand_r(&seed);
            // Zero and negative draws are refused because 0 is the failure value; a candidate is
            // retried until no entry holds it, whatever its process ID.
            if (candidate > 0 && !HoldsRegistrationID(snapshot, candidate))
                return candidate;
        }
    } catch (GException const&) {
        return 0;
    }
}

int GPPIPCMessageQueueMgr::Register(int processID) {
    GTable<GPair<int, int> > dead;
    // Entries of dead processes are dropped under the table's lock, their queues removed only
    // after it is released, then every other leftover queue is swept. id is 0 when the table
    // failed, is full or no ID could be drawn.
    const int id = RegisterAfterSweep(processID, dead);
    RemoveQueuesOf(dead);
    SweepAbandonedQueues();
    return id;
}

void GPPIPCMessageQueueMgr::SweepAbandonedQueues() noexcept {
    try {
        const int session = OwnSession();
        for (const std::pair<int, int>& queue : GPPIPCMessageQueue::ListExisting()) {
            const int pid = queue.first;
            const int registration = queue.second;
            // The usual case, a receiver attached to its queue, is passed over at the cost of a
            // look; the removal decides again under the queue's mutex.
            if (GPPIPCMessageQueue::IsHeld(session, pid, registration))
                continue;
            if (!PIPCProcessCheck::IsRunning(pid)) {
                GPPIPCMessageQueue::RemoveAbandoned(session, pid, registration);
                continue;
            }
            // A receiver is in the table from before it makes its queue until after it lets go
            // of it, and attached all that time: a running process that is neither is another
            // process under a reused ID. The table is asked under the queue's mutex (the order
            // senders take them in), so a registration cannot slip in between.
            GPPIPCMessageQueue::RemoveAbandoned(session, pid, registration,
                                                [&] { return !MayName(pid, registration); });
        }
    } catch (...) {
        // Left for the next sweep.
    }
}

bool GPPIPCMessageQueueMgr::MayName(int processID, int registrationID) {
    // An unreadable table answers true, so the confirm in SweepAbandonedQueues says no and the
    // queue is kept.
    return WithSnapshot(table, true,
                        [&](Snapshot& snapshot) { return FindEntry(snapshot, processID, registrationID) >= 0; });
}

int GPPIPCMessageQueueMgr::RegisterAfterSweep(int processID, GTable<GPair<int, int> >& dead) {
    // The ID is drawn under the same lock as the append, so no other process can take it between.
    return WithSnapshot(table, 0, [&](Snapshot& snapshot) {
        // i advances only past running processes; after a removal the entry moved into slot i is
        // checked next.
        for (int i = 0; i < snapshot.Count();) {
            if (PIPCProcessCheck::IsRunning(snapshot.Entry(i)[cProcessWord])) {
                ++i;
                continue;
            }
            dead.AddItem(GPair<int, int>(snapshot.Entry(i)[cProcessWord], snapshot.Entry(i)[cRegistrationWord]));
            RemoveEntryAt(table, snapshot, i);
        }
        // When nothing was removed the clamped end is only in the copy, so it is stored here.
        if (snapshot.repaired)
            WriteIntAt(table, cEndOffset, snapshot.end);
        // A full table refuses with 0, after dead entries have freed what they could.
        if (snapshot.Count() >= cMaxEntries)
            return 0;
        const int id = FindUnusedRegistrationID();
        if (id == 0)
            return 0;
        const int entry[cEntryWords] = {processID, id, 0};
        // The entry is written past the old end before the end word grows, so a reader never
        // counts an unwritten entry; its flag starts at 0.
        WriteEntry(table, snapshot.Count(), entry);
        WriteIntAt(table, cEndOffset, snapshot.end + cEntrySize);
        // Remembered so the destructor removes it if Unregister has not.
        ownRegistrations.AddItem(GPair<int, int>(processID, id));
        return id;
    });
}

// Outside the table's lock: a queue's lock is never taken under it (senders take them the other
// way round).
void GPPIPCMessageQueueMgr::RemoveQueuesOf(GTable<GPair<int, int> > const& removed) {
    const int session = OwnSession();
    for (const GPair<int, int>& entry : removed) {
        // The process is asked again: Unregister passes entries of processes that may be running,
        // and a dead process's ID may have been reused since the table was read; a running one
        // keeps its queue.
        if (!PIPCProcessCheck::IsRunning(entry.first))
            GPPIPCMessageQueue::RemoveAbandoned(session, entry.first, entry.second);
    }
}

void GPPIPCMessageQueueMgr::RemoveOwn(int processID, int registrationID, bool all) {
    // With all, every remembered pair of processID goes; otherwise only the first pair matching
    // both IDs.
    for (int i = 0; i < ownRegistrations.GetCount();) {
        const GPair<int, int>& pair = ownRegistrations[i];
        if (pair.first == processID && (all || pair.second == registrationID)) {
            ownRegistrations.RemoveItemAt(i);
            if (!all)
                return;
        } else {
            ++i;
        }
    }
}

bool GPPIPCMessageQueueMgr::RemoveEntry(int processID, int registrationID) {
    // True also when no entry matched; false only when the table could not be locked, read or
    // written.
    return WithSnapshot(table, false, [&](Snapshot& snapshot) {
        const int index = FindEntry(snapshot, processID, registrationID);
        if (index >= 0)
            RemoveEntryAt(table, snapshot, index);
        return true;
    });
}

void GPPIPCMessageQueueMgr::Unregister(int processID, int registrationID) {
    // Only the table entry and the remembered pair go; the queue is not removed here.
    RemoveEntry(processID, registrationID);
    RemoveOwn(processID, registrationID, false);
}

void GPPIPCMessageQueueMgr::Unregister(int processID) {
    GTable<GPair<int, int> > removed;
    WithSnapshot(table, false, [&](Snapshot& snapshot) {
        // Every entry of processID in this table goes, not only those this manager made.
        for (int i = 0; i < snapshot.Count();) {
            if (snapshot.Entry(i)[cProcessWord] != processID) {
                ++i;
                continue;
            }
            removed.AddItem(GPair<int, int>(processID, snapshot.Entry(i)[cRegistrationWord]));
            RemoveEntryAt(table, snapshot, i);
        }
        return true;
    });
    RemoveOwn(processID, 0, true);
    RemoveQueuesOf(removed);
}

bool GPPIPCMessageQueueMgr::IsRegistered(int processID) {
    // False also when the table cannot be read.
    return WithSnapshot(table, false, [&](Snapshot& snapshot) {
        for (int i = 0; i < snapshot.Count(); ++i) {
            if (snapshot.Entry(i)[cProcessWord] == processID)
                return true;
        }
        return false;
    });
}

void GPPIPCMessageQueueMgr::SetFlag(int processID, int registrationID, bool flag) {
    WithSnapshot(table, false, [&](Snapshot& snapshot) {
        const int index = FindEntry(snapshot, processID, registrationID);
        if (index >= 0)
            WriteIntAt(table, Snapshot::Offset(index) + cFlagWord * static_cast<int>(sizeof(int)), flag ? 1 : 0);
        return true;
    });
}

bool GPPIPCMessageQueueMgr::GetFlag(int processID, int registrationID) {
    return WithSnapshot(table, false, [&](Snapshot& snapshot) {
        const int index = FindEntry(snapshot, processID, registrationID);
        // False when the entry is absent or the table cannot be read.
        return index >= 0 && snapshot.Entry(index)[cFlagWord] != 0;
    });
}

bool GPPIPCMessageQueueMgr::GetMgrSharedMem(int session, GAutoPtr<Table>& holder) {
    // The own session uses the member table; another session gets a new Table at its prefix, or
    // false when none exists or opening fails.
    if (session == OwnSession()) {
        holder = GAutoPtr<Table>(&table);
        holder.Release();
        return true;
    }
    try {
        const GBuffer path = GSessionInfo::GetInstance()->GetSessionPrefix(global ? -1 : session);
        if (!Table::Exists(path, TableID(type)))
            return false;
        holder = GAutoPtr<Table>(new Table(path, TableID(type)));
        return true;
    } catch (GException const&) {
        return false;
    }
}

namespace {

// Shows visit(session, snapshot) the table of each active session, under that table's lock, until
// it answers false; a session whose table cannot be opened or locked is passed over.
template <class Visit>
void ForEachSessionTable(GPPIPCMessageQueueMgr& manager, Visit visit) {
    GTable<int> sessions;
    GSessionInfo::GetInstance()->GetAllActiveSessions(sessions);
    for (int s = 0; s < sessions.GetCount(); ++s) {
        GAutoPtr<Table> holder;
        if (!manager.GetMgrSharedMem(sessions[s], holder))
            continue;
        // failed is true here, so a table that cannot be locked or read is passed over instead of
        // ending the walk.
        if (!WithSnapshot(*holder, true, [&](Snapshot& snapshot) { return visit(sessions[s], snapshot); }))
            return;
    }
}

}  // namespace

// Every session is listed; the one session of this system is the current one, so nothing is skipped.
void GPPIPCMessageQueueMgr::GetRegistered(GTable<GPair<int, GPair<int, int> > >& entries) {
    entries.Resize(0);
    ForEachSessionTable(*this, [&](int session, Snapshot& snapshot) {
        for (int i = 0; i < snapshot.Count(); ++i)
            entries.AddItem(GPair<int, GPair<int, int> >(
                    session, GPair<int, int>(snapshot.Entry(i)[cProcessWord], snapshot.Entry(i)[cRegistrationWord])));
        return true;
    });
}

void GPPIPCMessageQueueMgr::GetRegistered(int processID, int& session, GTable<int>& ids) {
    ids.Resize(0);
    ForEachSessionTable(*this, [&](int tableSession, Snapshot& snapshot) {
        for (int i = 0; i < snapshot.Count(); ++i) {
            if (snapshot.Entry(i)[cProcessWord] == processID)
                ids.AddItem(snapshot.Entry(i)[cRegistrationWord]);
        }
        // The walk stops at the first session holding an entry of processID; when none does,
        // session is left unchanged and ids stays empty.
        if (ids.GetCount() == 0)
            return true;
        session = tableSession;
        return false;
    });
}

GBuffer GPPIPCMessageQueueMgr::GetQueueFootPrint(bool global, ManagerType type) {
    // The session prefix followed by the table ID, the name the table is made under.
    return GetMemoryPath(global) + GetSpecialID(type);
}

GBuffer GPPIPCMessageQueueMgr::GetMemoryPath(bool global) {
    GSessionInfo const* sessions = GSessionInfo::GetInstance();
    return sessions->GetSessionPrefix(global ? -1 : sessions->GetCurrentSession());
}

GBuffer GPPIPCMessageQueueMgr::GetSpecialID(ManagerType type) { return TableID(type); }
