/*
 * Checks the foundation's ownership helpers. GAutoPtr passes sole ownership along on copy and
 * assignment. GSmartPtr shares one count among its copies and deletes when the last one goes.
 * GThreadSafeRefCount objects count Acquire and Release and delete themselves on the last Release,
 * even under concurrent use. GSharedObject holds one reference while it lives. The object scope
 * guards call a member function at scope end unless dismissed. Tracked and Counted record
 * deletions in statics that the fixture zeroes before each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/base/ObjScopeGuardImpl0.h"
#include "core/base/ObjScopeGuardImpl1.h"
#include "core/memory/GAutoPtr.h"
#include "core/memory/GSharedObject.h"
#include "core/memory/GSmartPtr.h"
#include "core/memory/GThreadSafeRefCount.h"

namespace {

struct Tracked {
    static int sDeleted;
    explicit Tracked(int v = 0) : value(v) {}
    // The virtual destructor lets a GAutoPtr<Tracked> delete a DerivedTracked through a Tracked
    // pointer and still count it.
    virtual ~Tracked() { ++sDeleted; }
    int value;
};
int Tracked::sDeleted = 0;

struct DerivedTracked : Tracked {};

struct Counted : GThreadSafeRefCount {
    // Atomic because the last Release, and so this destructor, may run on any of several threads.
    static std::atomic<int> sDeleted;
    ~Counted() override { ++sDeleted; }
};
std::atomic<int> Counted::sDeleted{0};

class Ownership : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::sDeleted = 0;
        Counted::sDeleted = 0;
    }
};

} // namespace

TEST_F(Ownership, AutoPtrCopyTakesOverAndDeletesOnce) {
    {
        GAutoPtr<Tracked> source(new Tracked(1));
        {
            // The copy takes ownership while the source keeps the pointer, so only the copy's
            // destructor deletes it. The count is 1 at the inner brace and stays 1 after the
            // source goes.
            GAutoPtr<Tracked> copy(source);
            EXPECT_FALSE(source.IsOwner());
            EXPECT_TRUE(copy.IsOwner());
            EXPECT_EQ(source.Get(), copy.Get());
        }
        EXPECT_EQ(Tracked::sDeleted, 1);
    }
    EXPECT_EQ(Tracked::sDeleted, 1);
}

TEST_F(Ownership, AutoPtrAssignmentDeletesWhatItOwnedBefore) {
    GAutoPtr<Tracked> a(new Tracked(1));
    GAutoPtr<Tracked> b(new Tracked(2));
    // a first deletes Tracked(1), which it owned, then takes b's object and ownership.
    a = b;
    EXPECT_EQ(Tracked::sDeleted, 1);
    EXPECT_EQ(a->value, 2);
    EXPECT_TRUE(a.IsOwner());
    EXPECT_FALSE(b.IsOwner());
    GAutoPtr<Tracked>& self = a;
    // Self-assignment keeps ownership and deletes nothing.
    a = self;
    EXPECT_TRUE(a.IsOwner());
    b = a; // both hold the same object: handing it over must not delete it
    // Ownership passes to b and back to a. Both hold the same pointer, so the count stays 1.
    a = b;
    EXPECT_EQ(Tracked::sDeleted, 1);
    EXPECT_TRUE(a.IsOwner());
    GAutoPtr<DerivedTracked> derived(new DerivedTracked);
    // Assigning from a GAutoPtr of a derived type deletes Tracked(2), bringing the count to 2, and
    // takes the DerivedTracked. a deletes that object when the test ends.
    a = derived;
    EXPECT_EQ(Tracked::sDeleted, 2);
    EXPECT_FALSE(derived.IsOwner());
}

TEST_F(Ownership, AutoPtrReleaseHandsTheObjectOut) {
    Tracked* object = nullptr;
    {
        GAutoPtr<Tracked> ptr(new Tracked);
        // Release gives up ownership but keeps the pointer, so Get still returns it and the scope
        // end deletes nothing. The test deletes the object itself.
        object = ptr.Release();
        EXPECT_EQ(ptr.Get(), object);
        EXPECT_FALSE(GAutoPtr<Tracked>().IsOwner());
    }
    EXPECT_EQ(Tracked::sDeleted, 0);
    delete object;
}

TEST_F(Ownership, SmartPtrDeletesWhenTheLastHolderGoes) {
    // The holders are on the heap so they can be destroyed out of order. Each copy shares the
    // first one's count, which reaches 4.
    auto* first = new GSmartPtr<Tracked>(new Tracked);
    auto* second = new GSmartPtr<Tracked>(*first);
    auto* third = new GSmartPtr<Tracked>(*second);
    auto* fourth = new GSmartPtr<Tracked>(*third);
    EXPECT_EQ(fourth->GetRefCount(), 4);
    // After deleting holders 2, 1 and 4, the third holds the only reference (count 1). The object
    // dies only when that holder is deleted.
    delete second;
    delete first;
    delete fourth;
    EXPECT_EQ(Tracked::sDeleted, 0);
    EXPECT_EQ(third->GetRefCount(), 1);
    delete third;
    EXPECT_EQ(Tracked::sDeleted, 1);
}

TEST_F(Ownership, SmartPtrAssignment) {
    GSmartPtr<Tracked> a(new Tracked(1));
    GSmartPtr<Tracked> b(new Tracked(2));
    GSmartPtr<Tracked>& self = a;
    a = self;
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(a->value, 1);
    // a drops its only reference, which deletes Tracked(1), and joins b, making b's count 2.
    a = b;
    EXPECT_EQ(Tracked::sDeleted, 1);
    EXPECT_EQ(b.GetRefCount(), 2);
    // Letting go by hand leaves nothing for the destructor to let go again.
    a.DecrRefCount();
    // After DecrRefCount, a holds no object and b is the sole holder.
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.GetRefCount(), 1);
    a.DecrRefCount();
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_EQ(Tracked::sDeleted, 1);
}

TEST_F(Ownership, RefCountStartsAtZeroAndTheLastReleaseDeletes) {
    // A new Counted starts at 0. It is deleted only when a Release takes the count from 1 to 0, so
    // it must be acquired first. Both calls work through a const pointer.
    const Counted* object = new Counted;
    EXPECT_EQ(object->GetRefCount(), 0);
    object->Acquire();
    object->Acquire();
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release();
    EXPECT_EQ(Counted::sDeleted, 0);
    object->Release();
    EXPECT_EQ(Counted::sDeleted, 1);
}

TEST_F(Ownership, RefCountHoldsUnderConcurrentAcquireAndRelease) {
    constexpr int cThreads = 8;
    constexpr int cRounds = 20000;
    Counted* object = new Counted;
    // The test keeps one reference and takes one for each thread, 9 in all. Each thread gives its
    // own back when it ends, so after the joins the count is 1.
    object->Acquire();
    for (int i = 0; i < cThreads; ++i)
        object->Acquire();
    std::vector<std::thread> threads;
    for (int i = 0; i < cThreads; ++i) {
        threads.emplace_back([object] {
            for (int round = 0; round < cRounds; ++round) {
                // Each round adds and drops references through GSharedObject and through
                // Acquire/Release while the other threads do the same. A lost update would leave a
                // count other than 1 or delete the object early.
                GSharedObject<Counted> holder(object);
                object->Acquire();
                object->Release();
            }
            object->Release();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(Counted::sDeleted, 0);
    object->Release();
    EXPECT_EQ(Counted::sDeleted, 1);

    // The last release may come from any thread; exactly one deletes.
    Counted* shared = new Counted;
    // Eight references go to eight threads, one Release each. sDeleted ending at exactly 2 shows
    // that one deletion happened for this object.
    for (int i = 0; i < cThreads; ++i)
        shared->Acquire();
    threads.clear();
    for (int i = 0; i < cThreads; ++i)
        threads.emplace_back([shared] { shared->Release(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Counted::sDeleted, 2);
}

TEST_F(Ownership, SharedObjectHoldsAndLetsGo) {
    Counted* object = new Counted;
    {
        GSharedObject<Counted> holder(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        // Assigning the object already held, or the holder itself, neither adds nor drops a
        // reference.
        holder = object;
        EXPECT_EQ(object->GetRefCount(), 1);
        GSharedObject<Counted>& self = holder;
        holder = self;
        EXPECT_EQ(object->GetRefCount(), 1);
        {
            GSharedObject<Counted> copy(holder);
            EXPECT_EQ(object->GetRefCount(), 2);
            GSharedObject<Counted> other(new Counted);
            // other drops its own fresh Counted, which deletes it (sDeleted 1), and joins object.
            // holder, copy and other make 3.
            other = holder;
            EXPECT_EQ(Counted::sDeleted, 1);
            EXPECT_EQ(object->GetRefCount(), 3);
        }
        EXPECT_EQ(object->GetRefCount(), 1);
        // readOnly holds a reference through a const type. After holder lets go, the count is
        // still 1, so the object is deleted only when readOnly leaves the scope.
        GSharedObject<const Counted> readOnly(object);
        holder = nullptr;
        EXPECT_EQ(Counted::sDeleted, 1);
    }
    EXPECT_EQ(Counted::sDeleted, 2);
}

namespace {

// Counts calls so the guards' calls can be checked. Fail counts the call before it throws.
struct Closer {
    int calls = 0;
    int last = 0;
    void Close() { ++calls; }
    void Fail() {
        ++calls;
        throw std::runtime_error("cannot close");
    }
    void CloseWith(int code) {
        ++calls;
        last = code;
    }
};

} // namespace

TEST(ObjScopeGuard, CallsAtScopeEndUnlessDismissed) {
    Closer closer;
    {
        // The guard calls closer.Close() when it is destroyed.
        ObjScopeGuardImpl0 guard(closer, &Closer::Close);
    }
    EXPECT_EQ(closer.calls, 1);
    {
        ObjScopeGuardImpl0 guard(closer, &Closer::Close);
        // Dismiss cancels the call at destruction, so calls stays 1.
        guard.Dismiss();
    }
    EXPECT_EQ(closer.calls, 1);
    {
        // The one-argument guard keeps 42 and passes it to CloseWith at scope end.
        ObjScopeGuardImpl1 guard(closer, &Closer::CloseWith, 42);
    }
    EXPECT_EQ(closer.calls, 2);
    EXPECT_EQ(closer.last, 42);
    {
        ObjScopeGuardImpl1 guard(closer, &Closer::CloseWith, 7);
        guard.Dismiss();
    }
    EXPECT_EQ(closer.last, 42);
}

TEST(ObjScopeGuard, AThrowingCallLetsTheScopeEndNormally) {
    Closer closer;
    bool ended = false;
    // The guard's destructor calls Fail, which throws. The exception does not leave the guard, so
    // ended is still set, and the call still counts.
    EXPECT_NO_THROW({
        {
            ObjScopeGuardImpl0 guard(closer, &Closer::Fail);
        }
        ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(closer.calls, 1);
}
