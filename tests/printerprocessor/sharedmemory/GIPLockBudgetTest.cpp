#include "printerprocessor/sharedmemory/GIPLockBudget.h"

#include <gtest/gtest.h>

#include "mac/ipc/PUNIXIPMutexImp.h"

namespace {

constexpr int cBoundMs = 3000;

class GIPLockBudgetTest : public ::testing::Test {
protected:
    GIPLockBudgetTest() : mOld(PUNIXIPMutexImp::GetLockTimeout()) { PUNIXIPMutexImp::SetLockTimeout(cBoundMs); }
    ~GIPLockBudgetTest() override { PUNIXIPMutexImp::SetLockTimeout(mOld); }

private:
    int mOld;
};

void SpendMs(long long milliseconds) { GIPLockBudget::Spend(milliseconds * 1000); }

}  // namespace

// A wait with its own bound, inside an operation that has spent most of its budget: the waits in
// it get the wait's own time (never more than a lock bound), an operation opened inside joins it,
// and what they spend is not charged to the operation, which finds its budget as it left it.
TEST_F(GIPLockBudgetTest, AsideHasItsOwnBoundAndLeavesTheOperationsBudgetAsItWas) {
    const GIPLockBudget operation;
    SpendMs(cBoundMs - 200);
    ASSERT_EQ(GIPLockBudget::NextWaitMs(), 200);
    {
        const GIPLockBudget::Aside looks(2000);
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), 2000);
        SpendMs(1500);
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), 500);
        {
            const GIPLockBudget joined;
            EXPECT_EQ(GIPLockBudget::NextWaitMs(), 500);
        }
        EXPECT_TRUE(GIPLockBudget::IsOpen());
        SpendMs(1000);
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), 0);
    }
    EXPECT_EQ(GIPLockBudget::NextWaitMs(), 200);
    {
        const GIPLockBudget::Aside longer(2 * cBoundMs);
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), cBoundMs) << "no wait is longer than the lock bound";
    }
    {
        const GIPLockBudget::Aside past(-5);
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), 0) << "a wait whose time is up tries once";
    }
    EXPECT_EQ(GIPLockBudget::NextWaitMs(), 200);
}

// Without an operation around it, the thread has no budget again once the wait ends.
TEST_F(GIPLockBudgetTest, AsideWithoutAnOperationLeavesNoBudgetOpen) {
    ASSERT_FALSE(GIPLockBudget::IsOpen());
    {
        const GIPLockBudget::Aside looks(100);
        EXPECT_TRUE(GIPLockBudget::IsOpen());
        EXPECT_EQ(GIPLockBudget::NextWaitMs(), 100);
    }
    EXPECT_FALSE(GIPLockBudget::IsOpen());
    EXPECT_EQ(GIPLockBudget::NextWaitMs(), cBoundMs);
}
