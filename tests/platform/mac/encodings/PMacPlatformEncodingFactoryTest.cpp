/*
 * Checks that PMacPlatformEncodingFactory hands out one shared encoding object per code page
 * number, whether it is asked by name (system, Shift-JIS, PRC) or by CFStringEncoding number, from
 * one thread or many. It also checks that the factory follows a change of the system code page and
 * holds a reference to each encoding it made. Once installed as the global factory, it must serve
 * GPlatformEncoding and GShiftJISEncoding. The two scope classes put back the global system code
 * page and installed factory when a test ends, so tests do not leak state into one another.
 */
#include "mac/encodings/PMacPlatformEncodingFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/text/encodings/GPlatformEncoding.h"
#include "core/text/encodings/GShiftJISEncoding.h"
#include "mac/encodings/PMacPlatformEncoding.h"
#include "standin/StandinStringEncoding.h"
#include "support/EncodingTestSetup.h"

namespace {

// Restores the system code page a test changes.
class SystemEncodingScope {
public:
    explicit SystemEncodingScope(int encoding) : mSaved(StandinStringEncoding::GetSystemEncoding()) {
        StandinStringEncoding::SetSystemEncoding(encoding);
    }
    ~SystemEncodingScope() { StandinStringEncoding::SetSystemEncoding(mSaved); }

private:
    int mSaved;
};

// Removes whatever factory a test installs.
class InstalledFactoryScope {
public:
    // Runs even when an expectation fails midway, so later tests start with no factory installed.
    ~InstalledFactoryScope() { GPlatformEncodingFactory::SetInstance(nullptr); }
};

// Holds only for encodings from PMacPlatformEncodingFactory, the only ones these tests pass in;
// the number is on the Mac subclass alone.
int NumberOf(GPlatformEncoding const* encoding) {
    return static_cast<PMacPlatformEncoding const*>(encoding)->GetEncodingNumber();
}

TEST(PMacPlatformEncodingFactory, SameNumberGivesSameObject) {
    PMacPlatformEncodingFactory factory;
    GPlatformEncoding* system = factory.GetPlatformEncoding();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(factory.GetPlatformEncoding(), system);
    EXPECT_EQ(NumberOf(system), StandinStringEncoding::cMacRoman);
    EXPECT_EQ(factory.GetEncodingForCFStringEncoding(0), system);

    GPlatformEncoding* shiftJIS = factory.GetShiftJISEncoding();
    EXPECT_EQ(factory.GetShiftJISEncoding(), shiftJIS);
    EXPECT_EQ(factory.GetEncodingForCFStringEncoding(1), shiftJIS);
    EXPECT_EQ(NumberOf(shiftJIS), StandinStringEncoding::cMacJapanese);

    GPlatformEncoding* prc = factory.GetPRCEncoding();
    EXPECT_EQ(factory.GetPRCEncoding(), prc);
    // The PRC encoding is expected to carry the number 0x421.
    EXPECT_EQ(NumberOf(prc), 0x421);
    EXPECT_NE(prc, shiftJIS);
}

TEST(PMacPlatformEncodingFactory, FollowsAChangeOfTheSystemCodePage) {
    PMacPlatformEncodingFactory factory;
    GPlatformEncoding* roman = factory.GetPlatformEncoding();
    {
        SystemEncodingScope japanese(StandinStringEncoding::cMacJapanese);
        // With the Japanese code page set, the current CFStringEncoding is 1, and the system
        // encoding becomes the very Shift-JIS object.
        EXPECT_EQ(PMacPlatformEncodingFactory::GetCurrentCFStringEncoding(), 1);
        EXPECT_EQ(factory.GetPlatformEncoding(), factory.GetShiftJISEncoding());
    }
    // The same Mac Roman pointer comes back, so the factory keeps it rather than making a new one
    // after the code page returns.
    EXPECT_EQ(factory.GetPlatformEncoding(), roman);
}

TEST(PMacPlatformEncodingFactory, TheFactoryHoldsItsEncodingsAndTextsOutliveIt) {
    StartFoundation();
    auto factory = std::make_unique<PMacPlatformEncodingFactory>();
    GSharedObject<GPlatformEncoding> held(factory->GetShiftJISEncoding());
    EXPECT_EQ(held->GetRefCount(), 3);  // the dictionary, the Shift-JIS slot and this test
    factory.reset();
    // After the factory is gone only the test's reference remains, and the encoding still decodes
    // 0x82 0xA0 to U+3042.
    EXPECT_EQ(held->GetRefCount(), 1);
    GBuffer utf16;
    EXPECT_EQ(held->ConvertTo(ByteBuffer("\x82\xA0"), GUnicodeEncoding::GetInstance(), utf16), 1);
    EXPECT_EQ(UnitsOf(utf16), u"\u3042");
}

// Texts are decoded and composed on worker threads too: first requests may race.
TEST(PMacPlatformEncodingFactory, ThreadsAskingAtOnceGetTheSameObjects) {
    PMacPlatformEncodingFactory factory;
    constexpr int cThreads = 8;
    // Three slots per thread: system, Shift-JIS and 0x421 at t*3, t*3+1 and t*3+2.
    std::vector<GPlatformEncoding*> seen(cThreads * 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&factory, &seen, t] {
            seen[t * 3] = factory.GetPlatformEncoding();
            seen[t * 3 + 1] = factory.GetShiftJISEncoding();
            // Asked by number here but compared below with GetPRCEncoding, so the number path and
            // the named path must share one object.
            seen[t * 3 + 2] = factory.GetEncodingForCFStringEncoding(0x421);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < cThreads; ++t) {
        EXPECT_EQ(seen[t * 3], factory.GetPlatformEncoding());
        EXPECT_EQ(seen[t * 3 + 1], factory.GetShiftJISEncoding());
        EXPECT_EQ(seen[t * 3 + 2], factory.GetPRCEncoding());
    }
}

TEST(GPlatformEncodingFactory, TheInstalledFactoryServesTheAccessors) {
    InstalledFactoryScope scope;
    // Clears any installed factory, so both accessors must give null before one is installed.
    GPlatformEncodingFactory::SetInstance(nullptr);
    EXPECT_EQ(GPlatformEncoding::GetInstance(), nullptr);
    EXPECT_EQ(GShiftJISEncoding::GetInstance(), nullptr);

    auto* factory = new PMacPlatformEncodingFactory;
    GPlatformEncodingFactory::SetInstance(factory);
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), factory);
    EXPECT_EQ(GPlatformEncoding::GetInstance(), factory->GetPlatformEncoding());
    EXPECT_EQ(GShiftJISEncoding::GetInstance(), factory->GetShiftJISEncoding());

    // Installing the same factory again keeps it alive.
    GPlatformEncodingFactory::SetInstance(factory);
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), factory);
    GSharedObject<GPlatformEncoding> held(GShiftJISEncoding::GetInstance());
    // Still three references, as in the test above, so installing the same factory a second time
    // did not delete it.
    EXPECT_EQ(held->GetRefCount(), 3);

    // Another factory deletes the old one, which lets go of its encodings.
    GPlatformEncodingFactory::SetInstance(new PMacPlatformEncodingFactory);
    EXPECT_EQ(held->GetRefCount(), 1);
    // The new factory makes its own Shift-JIS object, distinct from the held one.
    EXPECT_NE(GShiftJISEncoding::GetInstance(), held.Get());
}

}  // namespace
