/*
 * Checks how GCCLTrovelCoreLayer counts its starts and stops against the foundation layer it
 * starts underneath. It also checks the special shared-memory identifiers it fills and clears, the
 * texts it registers, and how a failed foundation start is counted. Each case runs through
 * InFreshProcess in a forked child, so the counts this test process already holds are unwound
 * there first and the parent keeps its own. Text turns an identifier's bytes into a std::string
 * for comparison.
 */
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/text/GStringPool.h"
#include "core/values/GProcessInfo.h"
#include "printerprocessor/sharedmemory/GShMemID.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "support/ChildCheck.h"

namespace {

using Layer = GCCLTrovelCoreLayer;
using Foundation = GBasicFrameworkCoreLayer;

// Reads the identifier through its GBuffer view and takes exactly GetLength bytes, so an empty
// identifier gives an empty string.
std::string Text(GShMemID const& id) {
    GBuffer const& bytes = id;
    return std::string(reinterpret_cast<char const*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

// Both layers count per process: each case runs in a child that first brings both counts back
// to 0 (this test process started the foundation and filled the identifiers).
void InFreshProcess(std::function<void()> const& body) {
    ExpectPassesInChild([&] {
        while (Layer::GetInitCount() != 0)
            Layer::Finalize();
        // Clears the filled identifiers before the foundation goes down, so the first check in a
        // case sees them empty.
        GShMemID::Finalize();
        while (Foundation::GetInitCount() != 0)
            Foundation::Finalize();
        body();
        // Resets any step hook the body left set, in case the body stopped before its own reset.
        Foundation::SetStepHook(nullptr);
    });
}

TEST(GCCLTrovelCoreLayer, SpecialIdentifiersLiveFromTheFirstInitializeToTheLastFinalize) {
    InFreshProcess([] {
        EXPECT_TRUE(GShMemID::GetSpecialID(201).IsEmpty());
        // The first Initialize starts the foundation exactly once and fills identifiers 1, 201 and
        // 202.
        ASSERT_TRUE(Layer::Initialize());
        EXPECT_EQ(Foundation::GetInitCount(), 1u);
        EXPECT_NE(GProcessInfo::GetInstance(), nullptr);
        EXPECT_EQ(Text(GShMemID::GetSpecialID(1)), "P");
        EXPECT_EQ(Text(GShMemID::GetSpecialID(201)), "GIPC");
        EXPECT_EQ(Text(GShMemID::GetSpecialID(202)), "GIPCTest");
        // Nested: only counted, the foundation is not started again.
        ASSERT_TRUE(Layer::Initialize());
        EXPECT_EQ(Foundation::GetInitCount(), 1u);
        Layer::Finalize();
        EXPECT_EQ(Text(GShMemID::GetSpecialID(201)), "GIPC");
        Layer::Finalize();
        EXPECT_TRUE(GShMemID::GetSpecialID(201).IsEmpty());
        EXPECT_TRUE(GShMemID::GetSpecialID(1).IsEmpty());
        EXPECT_EQ(Foundation::GetInitCount(), 0u);
        EXPECT_EQ(GProcessInfo::GetInstance(), nullptr);
        // One Finalize too many leaves the count at 0: the next pair still starts and stops.
        Layer::Finalize();
        // The third Finalize, on a count of 0, must not push the count below 0; the next
        // Initialize still fills the identifiers.
        EXPECT_EQ(Layer::GetInitCount(), 0);
        ASSERT_TRUE(Layer::Initialize());
        EXPECT_EQ(Text(GShMemID::GetSpecialID(202)), "GIPCTest");
        Layer::Finalize();
        EXPECT_TRUE(GShMemID::GetSpecialID(202).IsEmpty());
        EXPECT_EQ(Foundation::GetInitCount(), 0u);
    });
}

TEST(GCCLTrovelCoreLayer, RegistersItsTexts) {
    InFreshProcess([] {
        ASSERT_TRUE(Layer::Initialize());
        struct Row {
            int id;
            char const* text;
        } const rows[] = {
            {30050000, "Could not create the semaphore (common resources lock)"},
            {30050001, "Could not lock the semaphore"},
            {30050002, "Could not unlock the semaphore"},
            {30050003, "Named semaphore already exist but could not unlink"},
        };
        for (Row const& row : rows)
            EXPECT_EQ(GStringPool::GetString(GString("enUS"), row.id), GString(row.text)) << row.id;
        Layer::Finalize();
    });
}

// This step hook lets every foundation step succeed except the Unicode tables, so a foundation
// start fails at that step.
bool FailTheUnicodeTables(Foundation::Step step) { return step != Foundation::cStartUnicodeTables; }

TEST(GCCLTrovelCoreLayer, FailedFoundationStartReportsFalseAndKeepsTheCountsMatched) {
    InFreshProcess([] {
        Foundation::SetStepHook(&FailTheUnicodeTables);
        EXPECT_FALSE(Layer::Initialize());
        Foundation::SetStepHook(nullptr);
        EXPECT_TRUE(GShMemID::GetSpecialID(201).IsEmpty());
        // Later starts report the failure too, until the count is back to 0.
        EXPECT_FALSE(Layer::Initialize());
        // The failed start still counts. A second Initialize also reports false while the
        // foundation count holds at 1, and the two Initialize calls need two Finalize calls before
        // the foundation count reaches 0.
        EXPECT_EQ(Foundation::GetInitCount(), 1u);
        Layer::Finalize();
        EXPECT_EQ(Foundation::GetInitCount(), 1u);
        Layer::Finalize();
        EXPECT_EQ(Foundation::GetInitCount(), 0u);
        // With the hook cleared and the counts at 0, the start is a real one again and fills the
        // identifiers.
        ASSERT_TRUE(Layer::Initialize());
        EXPECT_EQ(Text(GShMemID::GetSpecialID(201)), "GIPC");
        Layer::Finalize();
        EXPECT_EQ(Foundation::GetInitCount(), 0u);
    });
}

}  // namespace
