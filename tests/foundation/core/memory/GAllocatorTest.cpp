/*
 * Exercises, with GoogleTest, the shared allocator returned by GAllocator::GetInstance, its
 * fixed-size pools and its out-of-memory handler. The main fixture empties the free lists before
 * each test, so counts from CountFreeListBlocks and ReleaseFreeLists start from a known state.
 * Chunk counts are instead compared with a count taken at the start of each test, because earlier
 * tests may leave chunks behind. Tests of pools, free lists and thread caches are built only
 * without GALLOCATOR_USE_HEAP. The new-handler fixture reinstalls the handler around every test.
 * The heap-refusal tests run in child processes whose address space is capped with setrlimit, and
 * are left out under a sanitizer.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <iterator>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "core/base/GExceptionLocation.h"
#include "core/memory/GAllocator.h"
#include "core/memory/GFastAllocatable.h"
#include "core/memory/GFixedSizeAllocator.h"
#include "core/text/GString.h"
#include "support/Sanitizers.h"


namespace {

// Bytes in one pool chunk. A pool of block size s fits cChunk / s blocks, and every chunk given
// back adds cChunk to the release totals checked below.
constexpr unsigned long cChunk = GFixedSizeAllocator::cChunkSize;

// All tests share this one instance, so the free counter, free lists and chunks carry over from
// test to test unless a test resets them.
GAllocator& Allocator() { return *GAllocator::GetInstance(); }

class GAllocatorTest : public ::testing::Test {
protected:
    // Every test starts with empty free lists and no all-free pool chunk.
    void SetUp() override { Allocator().ReleaseFreeLists(-1); }
};

// Sizes sit on both sides of the 8, 128 and 2048 boundaries, plus zero and one large size, and
// three rounds of them are all live at once. Each block is filled with its own index, so two live
// blocks that overlapped would show a wrong byte in the later check.
TEST_F(GAllocatorTest, BlocksHoldTheirBytesAndDoNotOverlap) {
    const unsigned long sizes[] = {0, 1, 7, 8, 9, 127, 128, 129, 136, 200, 2047, 2048, 2049, 100000};
    std::vector<std::pair<unsigned char*, unsigned long>> blocks;
    for (int round = 0; round < 3; ++round) {
        for (unsigned long size : sizes) {
            auto* block = static_cast<unsigned char*>(Allocator().Alloc(size));
            ASSERT_NE(block, nullptr);
            // The fill byte is the block's index mod 256, so block 257 holds the byte 1 and block
            // 0 holds 0.
            std::memset(block, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.emplace_back(block, size);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto [block, size] = blocks[i];
        for (unsigned long at = 0; at < size; ++at)
            ASSERT_EQ(block[at], i & 0xFF) << "block " << i << " of " << size << " bytes, byte " << at;
    }
    // Each block is freed with the same size its Alloc was given.
    for (auto [block, size] : blocks)
        Allocator().Free(block, size);
}

// Free of nullptr is expected to do nothing, whatever the size: it does not count as a free and
// does not add a block to any list.
TEST_F(GAllocatorTest, FreeOfNullChangesNothing) {
    int counter = Allocator().GetFreeCounter();
    for (unsigned long size : {0ul, 8ul, 200ul, 5000ul})
        Allocator().Free(nullptr, size);
    EXPECT_EQ(Allocator().GetFreeCounter(), counter);
    EXPECT_EQ(Allocator().CountFreeListBlocks(200), 0u);
}

// A type derived from GFastAllocatable gets its new and delete from the allocator. After delete,
// the 200-byte record's block waits on the free list of its size.
TEST_F(GAllocatorTest, FastAllocatableObjectsUseTheAllocator) {
    struct Record : GFastAllocatable {
        char bytes[200];
    };
    auto* record = new Record;
    std::memset(record->bytes, 1, sizeof record->bytes);
    delete record;
#ifndef GALLOCATOR_USE_HEAP
    // Under GALLOCATOR_USE_HEAP there is no free list to look at, so only the fill and delete run.
    EXPECT_EQ(Allocator().CountFreeListBlocks(sizeof(Record)), 1u);
#endif
}

// Four threads each churn 64 slots with random sizes. Before freeing a block, a thread checks that
// it still holds that thread's fill byte; a byte changed by another thread makes the worker return
// false.
TEST_F(GAllocatorTest, ThreadsShareTheAllocatorSafely) {
    auto work = [](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, unsigned long>> live(64, {nullptr, 0});
        for (int i = 0; i < 20000; ++i) {
            // The structured binding refers into live, so the assignments below update the chosen
            // slot itself.
            auto& [block, size] = live[random() % live.size()];
            if (block != nullptr) {
                // Only the first and last bytes are checked. Zero-size blocks are skipped because
                // they have no bytes to read.
                if (size > 0 && (block[0] != (seed & 0xFF) || block[size - 1] != (seed & 0xFF)))
                    return false;
                Allocator().Free(block, size);
            }
            // Sizes from 0 to 2999 cover the small, middle and large classes.
            size = random() % 3000;
            block = static_cast<unsigned char*>(Allocator().Alloc(size));
            std::memset(block, static_cast<int>(seed & 0xFF), size);
        }
        // Slots never used still hold nullptr, which Free accepts as a no-op.
        for (auto [block, size] : live)
            Allocator().Free(block, size);
        return true;
    };
    // Each thread writes only its own ok entry, and the reads come after join, so no lock is
    // needed.
    bool ok[4] = {};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { ok[t] = work(t + 1); });
    for (std::thread& thread : threads)
        thread.join();
    for (bool threadOk : ok)
        EXPECT_TRUE(threadOk);
}

#ifndef GALLOCATOR_USE_HEAP

// Small sizes round up to the next multiple of 8, and 0 falls in the 8 class: 1, 0 and 8 share one
// block, and 121, 125 and 128 share another. A block may be freed with any size of its class.
TEST_F(GAllocatorTest, SmallSizesShareThePoolOfTheirRoundedSize) {
    void* block = Allocator().Alloc(1);
    // The block just freed is the next one handed out for its class, which is what lets each
    // EXPECT_EQ compare addresses.
    Allocator().Free(block, 8);
    EXPECT_EQ(Allocator().Alloc(0), block);
    Allocator().Free(block, 1);
    EXPECT_EQ(Allocator().Alloc(8), block);
    Allocator().Free(block, 0);

    void* other = Allocator().Alloc(121);
    Allocator().Free(other, 128);
    EXPECT_EQ(Allocator().Alloc(128), other);
    Allocator().Free(other, 125);
}

// Middle sizes round to multiples of 8 as well: 129 and 136 share a list, and so do 2041 and 2048.
// A freed block shows up once on its class's list and leaves it on the next Alloc of that class.
TEST_F(GAllocatorTest, MiddleSizesReuseFreedBlocksOfTheirRoundedSize) {
    struct Case {
        unsigned long freed, requested;
    };
    for (Case c : {Case{129, 136}, Case{200, 200}, Case{2041, 2048}, Case{136, 129}}) {
        SCOPED_TRACE(testing::Message() << c.freed << " then " << c.requested);
        void* block = Allocator().Alloc(c.freed);
        Allocator().Free(block, c.freed);
        EXPECT_EQ(Allocator().CountFreeListBlocks(c.requested), 1u);
        EXPECT_EQ(Allocator().Alloc(c.requested), block);
        EXPECT_EQ(Allocator().CountFreeListBlocks(c.requested), 0u);
        Allocator().Free(block, c.requested);
    }
}

// 2049 bytes is past the largest class, so the free goes straight back to the heap. Neither the
// 2048 list nor ReleaseFreeLists sees the block.
TEST_F(GAllocatorTest, LargeBlocksBypassTheFreeLists) {
    auto* block = static_cast<char*>(Allocator().Alloc(2049));
    std::memset(block, 7, 2049);
    Allocator().Free(block, 2049);
    EXPECT_EQ(Allocator().CountFreeListBlocks(2048), 0u);
    EXPECT_EQ(Allocator().ReleaseFreeLists(-1), 0u);
}

// With a positive n, ReleaseFreeLists empties at most n lists, largest class first, and returns
// the bytes it released. Zero, negative values and INT_MIN all release every list. For example,
// with n = 2 it releases 2048 + 200 = 2248 bytes and the 136-byte block stays.
TEST_F(GAllocatorTest, ReleaseFreeListsTakesLargestSizesFirst) {
    struct Case {
        int n;
        unsigned long released;
        unsigned long left136, left200, left2048;
    };
    // Columns are n, the bytes expected back, and the blocks expected left on the 136, 200 and
    // 2048 lists.
    const Case cases[] = {
        {1, 2048, 1, 1, 0},
        {2, 2048 + 200, 1, 0, 0},
        {3, 2048 + 200 + 136, 0, 0, 0},
        {10, 2048 + 200 + 136, 0, 0, 0},
        {0, 2048 + 200 + 136, 0, 0, 0},
        {-1, 2048 + 200 + 136, 0, 0, 0},
        {-7, 2048 + 200 + 136, 0, 0, 0},
        {INT_MIN, 2048 + 200 + 136, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n);
        for (unsigned long size : {136ul, 200ul, 2048ul})
            Allocator().Free(Allocator().Alloc(size), size);
        EXPECT_EQ(Allocator().ReleaseFreeLists(c.n), c.released);
        EXPECT_EQ(Allocator().CountFreeListBlocks(136), c.left136);
        EXPECT_EQ(Allocator().CountFreeListBlocks(200), c.left200);
        EXPECT_EQ(Allocator().CountFreeListBlocks(2048), c.left2048);
        // Clears whatever a partial release left, so the next case starts with empty lists.
        Allocator().ReleaseFreeLists(-1);
    }
}

// Of 1001 freed 136-byte blocks, DoIdleTime is expected to release all but one, i.e. a thousand.
TEST_F(GAllocatorTest, IdleTimeReleasesAThousandBlocks) {
    std::vector<void*> blocks;
    for (int i = 0; i < 1001; ++i)
        blocks.push_back(Allocator().Alloc(136));
    for (void* block : blocks)
        Allocator().Free(block, 136);
    Allocator().DoIdleTime();
    EXPECT_EQ(Allocator().CountFreeListBlocks(136), 1u);
}

// A chunk whose every block is back in its pool goes to the heap on ReleaseFreeLists(-1). The
// total therefore counts the chunk's cChunk bytes on top of the freed 200-byte middle block.
TEST_F(GAllocatorTest, ReleaseFreeListsGivesBackChunksWhoseBlocksAreAllFree) {
    const unsigned long size = 120;
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    // Blocks taken until a new chunk is made, then that chunk filled: it holds only ours.
    std::vector<void*> blocks;
    // The block whose Alloc raised the count is the first one from the new chunk. The loop after
    // this one takes the other cChunk / size - 1 blocks of that chunk.
    while (Allocator().CountPoolChunks(size) == chunksBefore)
        blocks.push_back(Allocator().Alloc(size));
    for (unsigned long i = 1; i < cChunk / size; ++i)
        blocks.push_back(Allocator().Alloc(size));
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore + 1);
    for (void* block : blocks)
        Allocator().Free(block, size);
    // One middle block on the lists shows that the list release and the chunk release both add to
    // the same total.
    Allocator().Free(Allocator().Alloc(200), 200);

    EXPECT_EQ(Allocator().ReleaseFreeLists(-1), cChunk + 200);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore);
}

// The all-free 112-byte chunk stays while the budget is spent on lists. ReleaseFreeLists(1)
// returns only the 136-byte list, and a later call with budget to spare also gives the chunk back.
TEST_F(GAllocatorTest, ReleaseFreeListsWithBudgetLeftAlsoReleasesChunks) {
    const unsigned long size = 112;
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    std::vector<void*> blocks;
    while (Allocator().CountPoolChunks(size) == chunksBefore)
        blocks.push_back(Allocator().Alloc(size));
    for (void* block : blocks)
        Allocator().Free(block, size);
    Allocator().Free(Allocator().Alloc(136), 136);

    // The one list uses up the budget of 1, so the chunk survives this call.
    EXPECT_EQ(Allocator().ReleaseFreeLists(1), 136u);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore + 1);
    // No lists are left, so the unused budget goes to the all-free chunk, adding cChunk.
    EXPECT_EQ(Allocator().ReleaseFreeLists(5), cChunk);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore);
}

// Free of a block no chunk of that size's pool holds is expected to throw GSimpleException with ID
// 40017 and leave the free counter alone. The cases are a stack buffer, and an 8-byte pool block
// freed as 16 or as 128 bytes.
TEST_F(GAllocatorTest, FreeingABlockNoChunkHoldsThrowsAndChangesNothing) {
    alignas(16) char foreign[64];
    void* fromOtherPool = Allocator().Alloc(1);
    const int counter = Allocator().GetFreeCounter();
    struct Case {
        void* block;
        unsigned long size;
    };
    for (Case c : {Case{foreign, 16}, Case{fromOtherPool, 16}, Case{fromOtherPool, 128}}) {
        try {
            Allocator().Free(c.block, c.size);
            ADD_FAILURE() << "a block of " << c.size << " bytes no chunk holds was accepted";
        } catch (const GSimpleException& e) {
            EXPECT_EQ(e.GetExceptionID(), 40017);
        }
    }
    EXPECT_EQ(Allocator().GetFreeCounter(), counter);
    Allocator().Free(fromOtherPool, 1);
    // The refused frees put the block on no list. After one valid free, it is exactly the block
    // Alloc(1) returns.
    EXPECT_EQ(Allocator().Alloc(1), fromOtherPool);
    Allocator().Free(fromOtherPool, 1);
}

// Making the refusal takes memory and the lock of the exception contexts, so it is made after
// the allocator's mutex is let go: a thread that allocates while it holds that lock goes on. Held
// the other way round, the two threads would wait for each other for ever.
TEST_F(GAllocatorTest, RefusalIsMadeWithoutTheAllocatorsMutex) {
    alignas(16) char foreign[64];
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool freeing = false;
    // The holder allocates from inside VisitLastItem's callback, so its Alloc runs while it holds
    // the context lock that the refusing thread needs.
    std::thread holder([&] {
        const GString where("holder");
        GExceptionLocation location(where);
        GExceptionLocation::GetContextStack().VisitLastItem([&](GExceptionContext*) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                holding = true;
                changed.notify_all();
                // The holder goes on only once the other thread is about to call Free, so the two
                // lock orders really meet.
                changed.wait(lock, [&] { return freeing; });
            }
            // Time for the other thread to reach the context lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Allocator().Free(Allocator().Alloc(8), 8);
        });
    });
    // launch::async puts the refusal on its own thread, so the main thread can time it out instead
    // of hanging with it.
    auto refusal = std::async(std::launch::async, [&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return holding; });
            freeing = true;
            changed.notify_all();
        }
        try {
            Allocator().Free(foreign, 16);
        } catch (const GSimpleException& e) {
            return e.GetExceptionID();
        }
        return 0;
    });
    // A deadlock cannot be unwound by a failed expectation. _Exit ends the process at once with
    // code 1, skipping the destructors and joins that would block.
    if (refusal.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "the refusal and an allocation under the context lock wait for each other\n");
        std::_Exit(1);
    }
    EXPECT_EQ(refusal.get(), 40017);
    holder.join();
}

// The free that finds the counter at 10000000 releases every free list and sets the counter to 0,
// instead of counting itself. The 136-byte block stays listed until the free of the 200-byte
// block.
TEST_F(GAllocatorTest, EveryTenMillionthFreeReleasesTheFreeLists) {
    void* block8 = Allocator().Alloc(8);
    // One 8-byte block cycles through Free and Alloc until the counter is one below 10000000. Any
    // starting value works, since the counter wraps to 0 on its way up.
    while (Allocator().GetFreeCounter() != 9999999) {
        Allocator().Free(block8, 8);
        block8 = Allocator().Alloc(8);
    }
    ASSERT_EQ(Allocator().GetFreeCounter(), 9999999);
    // Both middle blocks are taken before the counted frees, so no Alloc falls between the two
    // frees being checked.
    void* block136 = Allocator().Alloc(136);
    void* block200 = Allocator().Alloc(200);
    Allocator().Free(block136, 136);
    EXPECT_EQ(Allocator().GetFreeCounter(), 10000000);
    EXPECT_EQ(Allocator().CountFreeListBlocks(136), 1u);

    Allocator().Free(block200, 200);
    // The 200-byte free is the one that triggers the release, so that block is released too.
    EXPECT_EQ(Allocator().GetFreeCounter(), 0);
    EXPECT_EQ(Allocator().CountFreeListBlocks(136), 0u);
    EXPECT_EQ(Allocator().CountFreeListBlocks(200), 0u);
    // block8 came from the last Alloc of the loop and is still live.
    Allocator().Free(block8, 8);
}

// Blocks taken until the pool of size makes a new chunk, then that chunk filled: it holds only
// these blocks, so it can go back to the heap once every one of them is back in the pool.
std::vector<void*> FillANewChunk(unsigned long size) {
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    std::vector<void*> blocks;
    while (Allocator().CountPoolChunks(size) == chunksBefore)
        blocks.push_back(Allocator().Alloc(size));
    // Starting at 1 counts the block that opened the chunk, so cChunk / size blocks come from the
    // new chunk in all.
    for (unsigned long i = 1; i < cChunk / size; ++i)
        blocks.push_back(Allocator().Alloc(size));
    return blocks;
}

// Frees every block with one size, matching vectors made by FillANewChunk.
void FreeAll(const std::vector<void*>& blocks, unsigned long size) {
    for (void* block : blocks)
        Allocator().Free(block, size);
}

// Blocks made on one thread and freed on another go back to the pool they came from. After
// ReleaseFreeLists the chunk they filled is gone. Each block's fill checks that its bytes survived
// the handover.
TEST_F(GAllocatorTest, BlocksFreedOnAnotherThreadGoBackToTheirPool) {
    const unsigned long size = 96;
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    std::vector<void*> blocks;
    std::thread([&] {
        blocks = FillANewChunk(size);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            std::memset(blocks[i], static_cast<int>(i & 0xFF), size);
    }).join();
    // Only the second thread writes intact, and the read comes after join.
    bool intact = true;
    std::thread([&] {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
            intact = intact && bytes[0] == (i & 0xFF) && bytes[size - 1] == (i & 0xFF);
            Allocator().Free(blocks[i], size);
        }
    }).join();
    EXPECT_TRUE(intact);
    Allocator().ReleaseFreeLists(-1);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore);
}

// Blocks freed on a thread that then ends reach the pool, so the chunk that thread filled goes
// back on the next release.
TEST_F(GAllocatorTest, AThreadsEndGivesItsCachedBlocksBack) {
    const unsigned long size = 104;
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    std::thread([&] { FreeAll(FillANewChunk(size), size); }).join();
    Allocator().ReleaseFreeLists(-1);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore);
}

// Blocks held by a thread-local object that outlives the thread's cache.
struct LateHolder {
    // The size is fixed at 72 to match the FillANewChunk(72) call in the test below.
    ~LateHolder() { FreeAll(blocks, 72); }
    std::vector<void*> blocks;
};

// Frees made during thread teardown, after its cache is gone, still have to reach the pool.
// Otherwise the filled 72-byte chunk would never become all free and would survive the release.
TEST_F(GAllocatorTest, FreesAfterTheThreadsCacheEndedGoStraightToThePools) {
    const unsigned long chunksBefore = Allocator().CountPoolChunks(72);
    std::thread([] {
        // Made before the cache, so destroyed after it.
        static thread_local LateHolder fHolder;
        fHolder.blocks = FillANewChunk(72);
    }).join();
    Allocator().ReleaseFreeLists(-1);
    EXPECT_EQ(Allocator().CountPoolChunks(72), chunksBefore);
}

// Steps two threads through a test in turn: each waits for the stage the other reaches.
class Stages {
public:
    // The predicate form returns at once if Advance already passed wanted, and it rides out
    // spurious wakeups.
    void WaitFor(int wanted) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mStage >= wanted; });
    }
    // notify_all is used because the two threads may be waiting for different stages.
    void Advance() {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mStage;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Counts calls to Advance. The "// n" comments in the tests name the stage each call reaches.
    int mStage = 0;
};

// No thread touches another's cache: blocks there stay until their thread frees again, which
// then flushes its cache because a release was asked for meanwhile.
TEST_F(GAllocatorTest, AnotherThreadsCacheGoesBackAtItsNextFreeAfterARelease) {
    const unsigned long size = 88;
    const unsigned long chunksBefore = Allocator().CountPoolChunks(size);
    Stages stages;
    std::thread other([&] {
        FreeAll(FillANewChunk(size), size);
        stages.Advance(); // 1
        stages.WaitFor(2);
        // Any free on this thread will do: this 8-byte one is what flushes the cache after the
        // release asked for it.
        Allocator().Free(Allocator().Alloc(8), 8);
        stages.Advance(); // 3
    });
    stages.WaitFor(1);
    Allocator().ReleaseFreeLists(-1);
    // The first release cannot reach the blocks in the other thread's cache, so the chunk it
    // filled is still counted.
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore + 1);
    stages.Advance(); // 2
    stages.WaitFor(3);
    Allocator().ReleaseFreeLists(-1);
    EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore);
    other.join();
}

// Middle-size blocks freed on a thread wait in its cache, which holds at most 16 KB of each size
// (8 to 64 blocks): the rest reach the shared free list at once, and the cache follows when the
// thread ends. Another thread then gets the same blocks back.
TEST_F(GAllocatorTest, MiddleBlocksCachedByAThreadReachTheFreeListsWhenItEnds) {
    struct Case {
        unsigned long size;
        unsigned long freed, cachedAtMost;
    };
    // cachedAtMost is 16384 / size capped at 64: 16384 / 136 is 120, capped to 64; 16384 / 1000 is
    // 16; 16384 / 2048 is 8.
    for (Case c : {Case{136, 100, 64}, Case{1000, 40, 16}, Case{2048, 20, 8}}) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        std::vector<void*> blocks;
        Stages stages;
        std::thread other([&] {
            for (unsigned long i = 0; i < c.freed; ++i)
                blocks.push_back(Allocator().Alloc(c.size));
            FreeAll(blocks, c.size);
            stages.Advance(); // 1
            stages.WaitFor(2);
        });
        stages.WaitFor(1);
        // While the other thread lives, at least freed - cachedAtMost blocks are on the shared
        // list, and fewer than all of them. For 136 bytes that means at least 36 of the 100.
        EXPECT_GE(Allocator().CountFreeListBlocks(c.size), c.freed - c.cachedAtMost);
        EXPECT_LT(Allocator().CountFreeListBlocks(c.size), c.freed);
        stages.Advance(); // 2
        other.join();
        // After join, the ended thread's cache has been folded in, so all freed blocks are listed.
        EXPECT_EQ(Allocator().CountFreeListBlocks(c.size), c.freed);
        std::vector<void*> again;
        for (unsigned long i = 0; i < c.freed; ++i)
            again.push_back(Allocator().Alloc(c.size));
        // The same addresses in any order: the list hands back exactly the blocks the other thread
        // freed.
        EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), blocks.begin()));
        FreeAll(again, c.size);
        Allocator().ReleaseFreeLists(-1);
    }
}

// A release asked for on one thread reaches the middle-size blocks in another thread's cache at
// that thread's next free.
TEST_F(GAllocatorTest, AnotherThreadsCachedMiddleBlocksGoBackAtItsNextFreeAfterARelease) {
    Stages stages;
    std::thread other([&] {
        Allocator().Free(Allocator().Alloc(200), 200);
        stages.Advance(); // 1
        stages.WaitFor(2);
        Allocator().Free(Allocator().Alloc(300), 300);
        stages.Advance(); // 3
        stages.WaitFor(4);
    });
    stages.WaitFor(1);
    EXPECT_EQ(Allocator().ReleaseFreeLists(-1), 0u) << "the block waits in the other thread's cache";
    stages.Advance(); // 2
    stages.WaitFor(3);
    // The 300-byte free flushed the cache, bringing the earlier 200-byte block to the shared list.
    EXPECT_EQ(Allocator().CountFreeListBlocks(200), 1u);
    // 504 bytes in all: the flushed 200-byte block plus the block the 300-byte free produced,
    // which is also on a list that the release reaches.
    EXPECT_EQ(Allocator().ReleaseFreeLists(-1), 200u + 304u) << "300 bytes take a block of 304";
    stages.Advance(); // 4
    other.join();
}

// Frees of every class count once each, whether the block is cached, pooled or, at 3000 bytes,
// handed back to the heap: nine frees raise the counter by nine.
TEST_F(GAllocatorTest, TheFreeCounterCountsCachedFrees) {
    const int counter = Allocator().GetFreeCounter();
    const unsigned long sizes[] = {0, 1, 8, 9, 64, 127, 128, 129, 3000};
    for (unsigned long size : sizes)
        Allocator().Free(Allocator().Alloc(size), size);
    EXPECT_EQ(Allocator().GetFreeCounter(), counter + static_cast<int>(std::size(sizes)));
}

// A large block goes back to the heap, yet its free counts like any other: at once on a thread
// without a cache, with the thread's cached frees (folded in when it ends) on one that has one.
TEST_F(GAllocatorTest, LargeFreesCountOnThreadsWithAndWithoutACache) {
    const int counter = Allocator().GetFreeCounter();
    // This thread's only free is a large one, and it is counted at once.
    std::thread([] { Allocator().Free(Allocator().Alloc(5000), 5000); }).join();
    EXPECT_EQ(Allocator().GetFreeCounter(), counter + 1);
    std::thread([] {
        Allocator().Free(Allocator().Alloc(8), 8);
        Allocator().Free(Allocator().Alloc(5000), 5000);
    }).join();
    // counter + 3: the 8-byte and 5000-byte frees of the second thread, folded in by the time join
    // returns.
    EXPECT_EQ(Allocator().GetFreeCounter(), counter + 3);
}

// A block freed twice is refused while the freeing thread's cache or its pool still holds it;
// nothing changes and it is not handed out twice. (An 8-byte block carries no mark: it is caught
// only as the last block freed.)
TEST_F(GAllocatorTest, ABlockFreedTwiceIsRefused) {
    struct Case {
        const char* what;
        unsigned long size;
        bool otherFreedBetween;
        bool backInPool;
    };
    // otherFreedBetween puts a second free between the two frees of block. backInPool releases the
    // lists so block sits in its pool rather than a cache.
    const Case cases[] = {
        {"8 bytes, at once", 8, false, false},
        {"48 bytes, at once", 48, false, false},
        {"128 bytes, at once", 128, false, false},
        {"16 bytes, after another free", 16, true, false},
        {"48 bytes, after another free", 48, true, false},
        {"48 bytes, from its pool", 48, false, true},
        {"120 bytes, from its pool", 120, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the chunk in use, so that releasing the lists does not give it back.
        void* keep = Allocator().Alloc(c.size);
        void* block = Allocator().Alloc(c.size);
        void* other = Allocator().Alloc(c.size);
        Allocator().Free(block, c.size);
        if (c.otherFreedBetween)
            Allocator().Free(other, c.size);
        if (c.backInPool)
            Allocator().ReleaseFreeLists(-1);
        const int counter = Allocator().GetFreeCounter();
        try {
            Allocator().Free(block, c.size);
            ADD_FAILURE() << "the second free was taken";
        } catch (const GSimpleException& e) {
            EXPECT_EQ(e.GetExceptionID(), 40017);
        }
        EXPECT_EQ(Allocator().GetFreeCounter(), counter);
        // Had the second free been taken, block would be listed twice and both Allocs would return
        // it.
        void* first = Allocator().Alloc(c.size);
        void* second = Allocator().Alloc(c.size);
        EXPECT_NE(first, second);
        Allocator().Free(first, c.size);
        Allocator().Free(second, c.size);
        // other is freed here only when the case has not freed it already.
        if (!c.otherFreedBetween)
            Allocator().Free(other, c.size);
        Allocator().Free(keep, c.size);
    }
}

// Producers hand blocks of every kind to consumers, which check them and free them.
TEST_F(GAllocatorTest, ThreadsFreeEachOthersBlocksSafely) {
    struct Item {
        unsigned char* block;
        unsigned long size;
        unsigned char fill;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Item> queue;
    int producing = 4;
    // Atomic because any of the four consumers may clear it at the same time.
    std::atomic<bool> intact{true};
    std::vector<unsigned long> chunksBefore;
    // One count per small class from 8 to 128: the class of size s sits at index s / 8 - 1, so 8
    // is at 0 and 128 at 15.
    for (unsigned long size = 8; size <= 128; size += 8)
        chunksBefore.push_back(Allocator().CountPoolChunks(size));
    auto produce = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 20000; ++i) {
            // One item in four has any size below 3000; the rest are 0 to 128, so the small pools
            // get most of the traffic.
            unsigned long size = random() % 4 == 0 ? random() % 3000 : random() % 129;
            auto fill = static_cast<unsigned char>(random());
            auto* block = static_cast<unsigned char*>(Allocator().Alloc(size));
            std::memset(block, fill, size);
            // The lock is taken only after the memset, so only the queue push is serialized.
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back({block, size, fill});
            changed.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        // producing counts the producers still running. Consumers return once it is zero and the
        // queue is empty, so none of them waits for ever.
        --producing;
        changed.notify_all();
    };
    auto consume = [&] {
        for (;;) {
            Item item;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return !queue.empty() || producing == 0; });
                if (queue.empty())
                    return;
                item = queue.back();
                queue.pop_back();
            }
            if (item.size > 0 && (item.block[0] != item.fill || item.block[item.size - 1] != item.fill))
                intact = false;
            Allocator().Free(item.block, item.size);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        // Four producers and four consumers run together, so a block made on one thread is freed
        // on whichever consumer pops it.
        threads.emplace_back(produce, t + 1);
        threads.emplace_back(consume);
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(intact);
    // Every block is back in its pool: the chunks the threads made go back to the heap.
    Allocator().ReleaseFreeLists(-1);
    for (unsigned long size = 8; size <= 128; size += 8)
        EXPECT_EQ(Allocator().CountPoolChunks(size), chunksBefore[size / 8 - 1]) << size << " bytes";
}

// A fresh pool has no chunks. One chunk's worth of 24-byte blocks makes the first chunk, and one
// block more makes a second. ReleaseFreeChunks returns cChunk for each all-free chunk and keeps
// any chunk with a block still out. An emptied pool makes a chunk again on demand.
TEST(GFixedSizeAllocator, ChunksAreMadeOnDemandAndReleasedWhenAllFree) {
    GFixedSizeAllocator pool(24);
    EXPECT_EQ(pool.CountChunks(), 0u);
    std::vector<void*> blocks;
    for (unsigned long i = 0; i < cChunk / 24; ++i)
        blocks.push_back(pool.AllocBlock());
    EXPECT_EQ(pool.CountChunks(), 1u);
    void* extra = pool.AllocBlock();
    EXPECT_EQ(pool.CountChunks(), 2u);

    for (void* block : blocks)
        pool.FreeBlock(block);
    // Only the first chunk is all free; extra keeps the second one.
    EXPECT_EQ(pool.ReleaseFreeChunks(), cChunk);
    EXPECT_EQ(pool.CountChunks(), 1u);
    pool.FreeBlock(extra);
    EXPECT_EQ(pool.ReleaseFreeChunks(), cChunk);
    EXPECT_EQ(pool.CountChunks(), 0u);

    void* fresh = pool.AllocBlock();
    EXPECT_EQ(pool.CountChunks(), 1u);
    pool.FreeBlock(fresh);
}

// Blocks of a new chunk come out in address order, so first + 64 is the third block, not yet
// handed out. Freeing it throws, and it is still the next block given.
TEST(GFixedSizeAllocator, ABlockNeverHandedOutIsRefused) {
    GFixedSizeAllocator pool(32);
    auto* first = static_cast<char*>(pool.AllocBlock());
    void* second = pool.AllocBlock();
    EXPECT_EQ(second, first + 32) << "blocks come in address order";
    EXPECT_THROW(pool.FreeBlock(first + 64), GSimpleException);
    EXPECT_EQ(pool.AllocBlock(), first + 64);
    for (void* block : {static_cast<void*>(first), second, static_cast<void*>(first + 64)})
        pool.FreeBlock(block);
    EXPECT_EQ(pool.ReleaseFreeChunks(), cChunk);
}

// A second free into a chunk where every block is already free is refused. The block is still
// handed out once, not twice.
TEST(GFixedSizeAllocator, BlockFreedTwiceIntoAnAllFreeChunkIsRefused) {
    GFixedSizeAllocator pool(64);
    void* block = pool.AllocBlock();
    pool.FreeBlock(block);
    EXPECT_THROW(pool.FreeBlock(block), GSimpleException);
    EXPECT_EQ(pool.AllocBlock(), block);
    pool.FreeBlock(block);
    EXPECT_EQ(pool.ReleaseFreeChunks(), cChunk);
}

// The blocks TryAllocBlocks chains for the slot.
std::vector<void*> TakeBlocks(GFixedSizeAllocator& pool, unsigned n, GFixedSizeAllocator::Chunk** slot) {
    // TryAllocBlocks returns up to n blocks linked through their first word and sets taken to how
    // many there are; the loop walks that chain.
    unsigned taken = 0;
    void* chain = pool.TryAllocBlocks(n, taken, slot);
    std::vector<void*> blocks;
    for (unsigned i = 0; i < taken; ++i, chain = *static_cast<void**>(chain))
        blocks.push_back(chain);
    EXPECT_EQ(chain, nullptr) << "the chain ends after the blocks taken";
    return blocks;
}

// A slot is a Chunk* that AllocBlockFrom sets when it claims a new chunk from MakeChunk.
// TryAllocBlocks with a slot takes only from that slot's chunk or from an unclaimed chunk with
// free blocks, never from a chunk another slot claims. TryAllocBlock without a slot takes from any
// chunk. Unclaim hands a chunk back for the next slot, and ReleaseFreeChunks nulls the slot of
// each chunk it gives back.
TEST(GFixedSizeAllocator, ClaimedChunksServeTheirSlotOnly) {
    using Chunk = GFixedSizeAllocator::Chunk;
    const unsigned long size = 64;
    const unsigned perChunk = cChunk / size;
    GFixedSizeAllocator pool(size);
    Chunk* mine = nullptr;
    Chunk* theirs = nullptr;
    // With no chunk yet, a take through a slot returns nothing rather than making a chunk.
    EXPECT_TRUE(TakeBlocks(pool, 8, &mine).empty());

    std::vector<void*> held{pool.AllocBlockFrom(pool.MakeChunk(), &mine)};
    held.push_back(pool.AllocBlockFrom(pool.MakeChunk(), &theirs));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(mine, theirs);
    const std::vector<void*> first = TakeBlocks(pool, 8, &mine);
    EXPECT_EQ(first.size(), 8u);
    for (void* block : first) {
        EXPECT_TRUE(mine->Holds(block));
        held.push_back(block);
    }

    // Their chunk emptied: mine has free blocks but is not theirs to draw on.
    for (void* block : TakeBlocks(pool, perChunk - 1, &theirs)) {
        EXPECT_TRUE(theirs->Holds(block));
        held.push_back(block);
    }
    // theirs is empty and mine is not its to use, so nothing comes back.
    EXPECT_TRUE(TakeBlocks(pool, 4, &theirs).empty());
    // Without a slot, any chunk serves.
    void* any = pool.TryAllocBlock();
    // The only chunk with free blocks is mine, so the take without a slot must come from it.
    EXPECT_TRUE(mine->Holds(any));
    held.push_back(any);

    // An unclaimed chunk with free blocks goes to the next slot that needs one.
    Chunk* other = nullptr;
    held.push_back(pool.AllocBlockFrom(pool.MakeChunk(), &other));
    // Leaves other's chunk unclaimed while it still has free blocks.
    GFixedSizeAllocator::Unclaim(&other);
    for (void* block : TakeBlocks(pool, 2, &theirs))
        held.push_back(block);
    // The take moved theirs to the unclaimed chunk rather than to mine.
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(theirs->Holds(held.back()));

    // Chunks going back to the heap clear the slots that claimed them.
    for (void* block : held)
        pool.FreeBlock(block);
    // All three chunks the test made are all free, so the release returns 3 * cChunk.
    EXPECT_EQ(pool.ReleaseFreeChunks(), 3 * cChunk);
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(theirs, nullptr);
}

#endif // GALLOCATOR_USE_HEAP

// The out-of-memory handler, driven directly. Each test sees our handler installed over
// `previous` and no notifier; the fixture puts the plain state back.
class GAllocatorNewHandlerTest : public ::testing::Test {
protected:
    // The order matters: Finalize drops the current install, set_new_handler leaves previous in
    // place, and Initialize records it and puts NewHandler on top.
    void Install(std::new_handler previous) {
        GAllocator::Finalize();
        std::set_new_handler(previous);
        GAllocator::Initialize();
    }
    void SetUp() override {
        Install(nullptr);
        sCalls = 0;
        sInnerOutcome = Outcome::cNotRun;
        Allocator().ReleaseFreeLists(-1);
    }
    void TearDown() override {
        GAllocator::SetLowMemoryNotifier(nullptr);
        Install(nullptr);
    }

    // cMemoryException is only a GMemoryException with ID 2451; any other ID or type is
    // cOtherException.
    enum class Outcome { cNotRun, cReturned, cMemoryException, cOtherException };

    // Calls NewHandler directly, as a failing operator new would, and sorts how it ended.
    static Outcome RunHandler() {
        try {
            GAllocator::NewHandler();
            return Outcome::cReturned;
        } catch (const GMemoryException& e) {
            return e.GetExceptionID() == 2451 ? Outcome::cMemoryException : Outcome::cOtherException;
        } catch (...) {
            return Outcome::cOtherException;
        }
    }

    // Notifier that reports memory freed through SetMoreMemoryFree(true), which lets the handler
    // return so the allocation is retried.
    static void FreeSomething() {
        ++sCalls;
        GAllocator::GetInstance()->SetMoreMemoryFree(true);
    }
    // Notifier that frees nothing, so the handler goes on to fail.
    static void FreeNothing() { ++sCalls; }
    // Notifier that calls the handler from inside itself and records the inner outcome. It then
    // reports memory freed, so the outer run returns.
    static void ReenterHandler() {
        ++sCalls;
        sInnerOutcome = RunHandler();
        GAllocator::GetInstance()->SetMoreMemoryFree(true);
    }

    static int sCalls;
    static Outcome sInnerOutcome;
};

int GAllocatorNewHandlerTest::sCalls = 0;
GAllocatorNewHandlerTest::Outcome GAllocatorNewHandlerTest::sInnerOutcome = Outcome::cNotRun;

// Initialize records the previous handler and installs NewHandler, and Finalize puts the recorded
// handler back.
TEST_F(GAllocatorNewHandlerTest, InitializeInstallsAndFinalizeRestoresThePreviousHandler) {
    auto sentinel = +[] {};
    Install(sentinel);
    EXPECT_EQ(std::get_new_handler(), &GAllocator::NewHandler);
    // A second Initialize does not record NewHandler as the previous handler: Finalize still gives
    // back the sentinel, and the extra Finalize changes nothing.
    GAllocator::Initialize();
    GAllocator::Finalize();
    EXPECT_EQ(std::get_new_handler(), sentinel);
    GAllocator::Finalize();
    EXPECT_EQ(std::get_new_handler(), sentinel);

    // A handler installed over ours is someone else's and stays.
    auto later = +[] {};
    GAllocator::Initialize();
    std::set_new_handler(later);
    // Finalize restores only while NewHandler is still the installed handler.
    GAllocator::Finalize();
    EXPECT_EQ(std::get_new_handler(), later);
}

// With no notifier and nothing freed, the handler empties the free lists, as the 200-byte list
// shows afterwards. It then throws a GMemoryException that is a std::bad_alloc, with ID 2451.
TEST_F(GAllocatorNewHandlerTest, WithoutAnyoneFreeingMemoryItThrowsMemoryException) {
    void* block = Allocator().Alloc(200);
    Allocator().Free(block, 200);
    try {
        GAllocator::NewHandler();
        ADD_FAILURE() << "the handler returned although nothing was freed";
    } catch (const std::bad_alloc& e) {
        const auto* memory = dynamic_cast<const GMemoryException*>(&e);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->GetExceptionID(), 2451);
    }
    EXPECT_EQ(Allocator().CountFreeListBlocks(200), 0u);
    // The re-entry budget is back: a second run gets as far as the notifier.
    GAllocator::SetLowMemoryNotifier(FreeNothing);
    // Only FreeNothing's single call shows in sCalls: the first run had no notifier to call.
    EXPECT_EQ(RunHandler(), Outcome::cMemoryException);
    EXPECT_EQ(sCalls, 1);
}

TEST_F(GAllocatorNewHandlerTest, ANotifiedPartyThatFreesMemoryLetsTheAllocationRetry) {
    Allocator().SetMoreMemoryFree(true);
    GAllocator::SetLowMemoryNotifier(FreeNothing);
    // A flag set before the run is cleared first, so a notifier that frees nothing still ends in
    // the exception.
    EXPECT_EQ(RunHandler(), Outcome::cMemoryException) << "the flag must be cleared before notifying";

    // SetLowMemoryNotifier returns the notifier it replaces.
    EXPECT_EQ(GAllocator::SetLowMemoryNotifier(FreeSomething), &FreeNothing);
    EXPECT_EQ(RunHandler(), Outcome::cReturned);
    EXPECT_EQ(RunHandler(), Outcome::cReturned);
    // Three calls: one to FreeNothing and two to FreeSomething.
    EXPECT_EQ(sCalls, 3);
}

// A nested call while the handler runs fails at once without calling the notifier again, which
// keeps sCalls at 1. The outer run still returns, because the notifier then reports memory freed.
TEST_F(GAllocatorNewHandlerTest, TheHandlerIsNotReentered) {
    GAllocator::SetLowMemoryNotifier(ReenterHandler);
    EXPECT_EQ(RunHandler(), Outcome::cReturned);
    EXPECT_EQ(sInnerOutcome, Outcome::cMemoryException);
    EXPECT_EQ(sCalls, 1);
}

// With no notifier, the previous handler decides the outcome. If it returns, the handler returns
// too; if it throws std::bad_alloc, the result is the GMemoryException with ID 2451. Any other
// exception passes through unchanged.
TEST_F(GAllocatorNewHandlerTest, ThePreviousHandlerDecidesWhetherTheAllocationIsRetried) {
    struct Case {
        const char* what;
        std::new_handler previous;
        Outcome outcome;
    };
    const Case cases[] = {
        {"returns", +[] {}, Outcome::cReturned},
        {"throws bad_alloc", +[] { throw std::bad_alloc(); }, Outcome::cMemoryException},
        {"throws something else", +[] { throw std::runtime_error("other"); }, Outcome::cOtherException},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.previous);
        EXPECT_EQ(RunHandler(), c.outcome);
        // The budget is restored whatever happened.
        GAllocator::SetLowMemoryNotifier(ReenterHandler);
        // Reinstalling over nullptr shows that each case's outcome left the re-entry budget
        // intact: the outer run reaches ReenterHandler and returns.
        Install(nullptr);
        EXPECT_EQ(RunHandler(), Outcome::cReturned);
        EXPECT_EQ(sInnerOutcome, Outcome::cMemoryException);
        GAllocator::SetLowMemoryNotifier(nullptr);
    }
}

#ifndef TROVEL_TEST_UNDER_SANITIZER

// In a child process whose address space is capped, the heap really refuses; a thread of its own
// checks that the allocator's mutex is free while the handler runs and after it failed.
class HeapRefusal {
public:
    // The probe thread starts first. NewHandler is then installed over a null handler, so no
    // earlier handler can satisfy a failed allocation.
    HeapRefusal() : mProbe([this] { Probe(); }) {
        GAllocator::Finalize();
        std::set_new_handler(nullptr);
        GAllocator::Initialize();
    }
    // Tells the probe to quit and joins it, so the thread never outlives its state.
    ~HeapRefusal() {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mQuit = true;
        }
        mChanged.notify_all();
        mProbe.join();
    }

    // Caps the address space at the current program size plus 64 MB. That size is the first field
    // of /proc/self/statm, in pages, times the page size: 50000 pages of 4096 bytes give about 205
    // MB, so the cap would be near 272 MB. Returns false when the file cannot be read or setrlimit
    // fails.
    bool CapAddressSpace() {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr)
            return false;
        bool read = std::fscanf(statm, "%ld", &pages) == 1;
        std::fclose(statm);
        // The sum is done in rlim_t, so a large page count times the page size does not overflow a
        // long.
        rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64ul << 20);
        rlimit limit{cap, cap};
        return read && setrlimit(RLIMIT_AS, &limit) == 0;
    }

    // True when another thread can take the allocator's mutex.
    bool AllocatorUnlocked() {
        std::unique_lock<std::mutex> lock(mLock);
        // Posts one request and waits up to ten seconds for the probe to finish it. A probe stuck
        // in the allocator lets the wait time out, giving false.
        ++mRequests;
        mChanged.notify_all();
        return mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mDone == mRequests; });
    }

    // Takes 2048-byte blocks, chained through their first bytes, until `stop` or an exception.
    void TakeBlocksUntil(const bool& stop) {
        while (!stop) {
            // Alloc throws on final failure, leaving mChain with every block taken so far.
            void* block = Allocator().Alloc(2048);
            *static_cast<void**>(block) = mChain;
            // Each block's first word holds the link to the block before it, so the chain needs no
            // memory of its own.
            mChain = block;
        }
    }
    // Reads each link before its block goes back, then walks to the next; mChain ends as nullptr.
    void FreeBlocks() {
        while (mChain != nullptr) {
            void* next = *static_cast<void**>(mChain);
            Allocator().Free(mChain, 2048);
            mChain = next;
        }
    }

private:
    // For each request, the probe calls GetFreeCounter with mLock released. A call stuck on the
    // allocator therefore leaves mDone behind, and AllocatorUnlocked times out.
    void Probe() {
        std::unique_lock<std::mutex> lock(mLock);
        for (;;) {
            mChanged.wait(lock, [this] { return mQuit || mDone < mRequests; });
            if (mQuit)
                return;
            // Unlocking here lets AllocatorUnlocked keep its own wait on mLock while the probe is
            // inside the allocator.
            lock.unlock();
            Allocator().GetFreeCounter();
            lock.lock();
            ++mDone;
            mChanged.notify_all();
        }
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    int mRequests = 0;
    int mDone = 0;
    bool mQuit = false;
    void* mChain = nullptr;
    std::thread mProbe;
};

// Lets FreeTheChain, a plain function, reach the HeapRefusal of the running scenario.
HeapRefusal* sRefusal = nullptr;
bool sNotified = false;
bool sUnlockedWhileNotified = false;

// Notifier for the capped child. It records whether the allocator was free while notified, frees
// the whole chain and reports memory freed so the failing allocation is retried. sNotified then
// ends TakeBlocksUntil.
void FreeTheChain() {
    sUnlockedWhileNotified = sRefusal->AllocatorUnlocked();
    sRefusal->FreeBlocks();
    GAllocator::GetInstance()->SetMoreMemoryFree(true);
    sNotified = true;
}

// Exit codes: 0 on success, 10 when the cap could not be set, 11 when an exception escaped, 12
// when the allocator was held during the notification.
int RecoverThroughTheNotifier() {
    HeapRefusal refusal;
    sRefusal = &refusal;
    if (!refusal.CapAddressSpace())
        return 10;
    GAllocator::SetLowMemoryNotifier(FreeTheChain);
    try {
        // stop is taken by reference, so the loop ends after the first allocation that completes
        // once the notifier has run.
        refusal.TakeBlocksUntil(sNotified);
    } catch (...) {
        return 11;
    }
    refusal.FreeBlocks();
    return sUnlockedWhileNotified ? 0 : 12;
}

// Exit codes: 13 for a wrong exception ID, 12 when the allocator stays held after the failure, 11
// for any other exception. 14 would mean the loop ended, which never can while stop stays false.
int FailWithMemoryException() {
    HeapRefusal refusal;
    if (!refusal.CapAddressSpace())
        return 10;
    const bool never = false;
    try {
        refusal.TakeBlocksUntil(never);
    } catch (const GMemoryException& e) {
        // The chain is freed before the checks, so the probe thread has memory to work with.
        refusal.FreeBlocks();
        if (e.GetExceptionID() != 2451)
            return 13;
        return refusal.AllocatorUnlocked() ? 0 : 12;
    } catch (...) {
        return 11;
    }
    return 14;
}

// EXPECT_EXIT runs the scenario in a child process, so the address-space cap never reaches the
// test runner. The child's exit code carries the result.
TEST(GAllocatorHeapRefusal, ANotifiedPartyFreesMemoryAndTheAllocationSucceeds) {
    EXPECT_EXIT(_exit(RecoverThroughTheNotifier()), ::testing::ExitedWithCode(0), "");
}

TEST(GAllocatorHeapRefusal, WhenNothingCanBeFreedTheCallerGetsMemoryException) {
    EXPECT_EXIT(_exit(FailWithMemoryException()), ::testing::ExitedWithCode(0), "");
}

#ifndef GALLOCATOR_USE_HEAP

// The heap refuses the chunk a thread needs while a chunk that another thread claims has free
// blocks: the allocation takes one of those rather than failing.
int BorrowFromAClaimedChunkWhenNoChunkCanBeMade() {
    const unsigned long size = 56;
    // This thread's new chunk is filled, so any further block of this size needs another chunk.
    std::vector<void*> mine = FillANewChunk(size);
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool done = false;
    void* theirs = nullptr;
    std::thread other([&] {
        // The other thread's single Alloc leaves its chunk with free blocks. The thread then waits
        // until done, keeping itself and its claim alive while the cap is in force.
        theirs = Allocator().Alloc(size);
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    int outcome = 0;
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
        outcome = 10;
    if (statm != nullptr)
        std::fclose(statm);
    // The cap leaves only 1 MB above current use, the same statm-based arithmetic as
    // CapAddressSpace.
    rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1ul << 20);
    rlimit limit{cap, cap};
    if (outcome == 0 && setrlimit(RLIMIT_AS, &limit) != 0)
        outcome = 10;
    if (outcome == 0) {
        GAllocator::FailFastScope failFast;
        try {
            void* block = Allocator().Alloc(size);
            // 0 only when a block comes back and it is none of this thread's own blocks, all of
            // which are still live.
            outcome = block != nullptr && std::find(mine.begin(), mine.end(), block) == mine.end() ? 0 : 12;
        } catch (const GMemoryException&) {
            outcome = 11;
        }
    }
    {
        // The other thread is released in every outcome, so join returns.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
    other.join();
    return outcome;
}

TEST(GAllocatorHeapRefusal, WithoutMemoryForAChunkAThreadTakesABlockOfAnotherThreadsChunk) {
    EXPECT_EXIT(_exit(BorrowFromAClaimedChunkWhenNoChunkCanBeMade()), ::testing::ExitedWithCode(0), "");
}

#endif // GALLOCATOR_USE_HEAP

#endif // TROVEL_TEST_UNDER_SANITIZER

} // namespace
