/*
 * Hands out platform encoding objects, one per CFString encoding number. Each is created on first
 * request and kept in mEncodings under mMutex, so later requests for the same number return the
 * same object. The system encoding number is fetched again on every call, and the cMacJapanese
 * object is also remembered in mShiftJISEncoding.
 */
#include "mac/encodings/PMacPlatformEncodingFactory.h"

#include "core/base/GMutexLocker.h"
#include "mac/encodings/PMacPlatformEncoding.h"
#include "standin/StandinStringEncoding.h"

PMacPlatformEncodingFactory::PMacPlatformEncodingFactory() = default;

PMacPlatformEncodingFactory::~PMacPlatformEncodingFactory() = default;

int PMacPlatformEncodingFactory::GetCurrentCFStringEncoding() { return StandinStringEncoding::GetSystemEncoding(); }

GPlatformEncoding* PMacPlatformEncodingFactory::GetEncodingForCFStringEncoding(int encoding) {
    GMutexLocker lock(mMutex);
    int slot = 0;
    // On a hit, the stored shared object is returned. On a miss, a new one is built, stored, and
    // its raw pointer returned; mEncodings keeps the owning GSharedObject.
    if (mEncodings.GetExistingIndex(encoding, slot))
        return mEncodings.GetValueAt(slot).Get();
    GSharedObject<GPlatformEncoding> made(new PMacPlatformEncoding(encoding));
    mEncodings.Put(encoding, made);
    return made.Get();
}

// Asked for each time: the system's code page may change while the factory lives.
GPlatformEncoding* PMacPlatformEncodingFactory::GetPlatformEncoding() {
    return GetEncodingForCFStringEncoding(GetCurrentCFStringEncoding());
}

GPlatformEncoding* PMacPlatformEncodingFactory::GetShiftJISEncoding() {
    GMutexLocker lock(mMutex);
    // Filled once from the shared map, so this returns the same object as
    // GetEncodingForCFStringEncoding(cMacJapanese).
    if (!mShiftJISEncoding)
        mShiftJISEncoding = GetEncodingForCFStringEncoding(StandinStringEncoding::cMacJapanese);
    return mShiftJISEncoding.Get();
}

GPlatformEncoding* PMacPlatformEncodingFactory::GetPRCEncoding() {
    return GetEncodingForCFStringEncoding(StandinStringEncoding::cDOSChineseSimplified);
}
