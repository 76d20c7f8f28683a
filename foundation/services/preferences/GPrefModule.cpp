/*
 * A preference module holds groups of key-to-string entries in mGroups and applies each edit at
 * once. It also records each edit in mJournal, so subclasses can replay their own changes onto a
 * fresh read (ApplyOwnChanges) and drop them again (ClearForRead). Transactions nest by count. The
 * outermost start copies the groups, the dirty flag and the journal, and the outermost end
 * restores them unless any level asked to keep the changes. WriteGroups writes the groups between
 * #BEGINPREFS and #ENDPREFS and reports whether every text went out exactly.
 */
#include "services/preferences/GPrefModule.h"

#include <utility>

#include "core/streams/GContainerText.h"
#include "core/streams/GOutStream.h"
#include "core/streams/GText2BinStream.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUnicodeEncoding.h"

namespace {

constexpr int cInitialKeys = 5;

GEncoding const* ASCII() { return GEncodingFallback::Get<GASCIIEncoding>(); }

// A little more than the bytes the text of groups takes (escapes aside), so that a stream
// gathering it in memory takes one block instead of copying it again and again as it grows.
long long EstimatedBytes(GPrefModule::Groups const& groups, GEncoding const* encoding) {
    // Units are counted in characters and doubled for a UTF-16 encoding. A value stored as Unicode
    // counts half its bytes. For group "G" with the single entry "k" = "on" held in 8-bit text: 32
    // + (1 + 25) + (1 + 6 + 2) = 67 units, so 67 bytes, or 134 in UTF-16.
    const int unitBytes = dynamic_cast<GUnicodeEncoding const*>(encoding) != nullptr ? 2 : 1;
    GEncoding const* unicode = GUnicodeEncoding::GetInstance();
    constexpr int cEntryUnits = 6;   // two pairs of quotes, the blank, the line end
    constexpr int cGroupUnits = 25;  // the quotes and the lines around the entries
    long long units = 32;
    for (int slot = 0; slot < groups.GetAllocation(); ++slot) {
        if (!groups.IsSlotUsed(slot))
            continue;
        GPrefModule::Group const& entries = groups.GetValueAt(slot);
        units += groups.GetKeyAt(slot).GetLength() + cGroupUnits;
        for (int i = 0; i < entries.GetAllocation(); ++i) {
            if (!entries.IsSlotUsed(i))
                continue;
            GString const& value = entries.GetValueAt(i);
            const int valueBytes = value.GetEncodedBuffer().GetLength();
            units += entries.GetKeyAt(i).GetLength() + cEntryUnits +
                     (value.GetEncoding().Get() == unicode ? valueBytes / 2 : valueBytes);
        }
    }
    return units * unitBytes;
}

}  // namespace

GPrefModule::GPrefModule(GEncoding const* encoding) : mGroups(cInitialKeys), mEncoding(encoding) {}

// Frees a snapshot left by a transaction that never ended.
GPrefModule::~GPrefModule() { delete mSnapshot; }

// Gives an empty string for a missing group and for a missing key alike; only Has tells these
// apart from an empty value.
GString GPrefModule::Get(GBuffer const& group, GBuffer const& key) const {
    int slot = 0;
    if (!mGroups.GetExistingIndex(group, slot))
        return GString();
    Group const& entries = mGroups.GetValueAt(slot);
    int keySlot = 0;
    if (!entries.GetExistingIndex(key, keySlot))
        return GString();
    return entries.GetValueAt(keySlot);
}

bool GPrefModule::Has(GBuffer const& group, GBuffer const& key) const {
    int slot = 0;
    if (!mGroups.GetExistingIndex(group, slot))
        return false;
    int keySlot = 0;
    return mGroups.GetValueAt(slot).GetExistingIndex(key, keySlot);
}

// The change is applied before it is moved into the journal, since Apply still reads it.
void GPrefModule::Record(Change::Kind kind, GBuffer const& group, GBuffer const& key, GString const& value) {
    Change change{kind, group, key, value};
    GPrefChangeJournal::Apply(change, mGroups);
    mDirty = true;
    mJournal.Add(std::move(change));
}

void GPrefModule::Set(GBuffer const& group, GBuffer const& key, GString const& value) {
    Record(Change::cSet, group, key, value);
}

void GPrefModule::SetIgnoreTemp(GBuffer const& group, GBuffer const& key, GString const& value) {
    Record(Change::cSet, group, key, value);
    if (mSnapshot == nullptr)
        return;
    // The value must outlive a roll-back: it goes into what a roll-back restores as well.
    Change change{Change::cSet, group, key, value};
    GPrefChangeJournal::Apply(change, *mSnapshot);
    mSavedJournal.Add(std::move(change));
    // The restored dirty flag then still asks for a save of this value.
    mSavedDirty = true;
}

void GPrefModule::Remove(GBuffer const& group, GBuffer const& key) { Record(Change::cRemove, group, key, GString()); }

void GPrefModule::RemoveGroup(GBuffer const& group) { Record(Change::cRemoveGroup, group, GBuffer(), GString()); }

void GPrefModule::FlushPrefs() { WriteDict(); }

void GPrefModule::Refresh() { ReadDict(); }

void GPrefModule::StartUsingTempModule() {
    // Only the outermost start takes a snapshot; nested starts only raise the count.
    if (mTransactionCount++ != 0)
        return;
    delete mSnapshot;
    // The pointer is nulled before the copy, so a throwing copy leaves no freed pointer for the
    // destructor to delete again.
    mSnapshot = nullptr;
    mSnapshot = new Groups(mGroups);
    mSavedDirty = mDirty;
    mSavedJournal = mJournal;
    mKeepChanges = false;
}

void GPrefModule::EndUsingTempModule(bool keep) {
    // An end without a matching start is ignored.
    if (mTransactionCount == 0)
        return;
    // A keep at any nesting level sticks, so the outermost end then keeps every change.
    mKeepChanges = mKeepChanges || keep;
    if (--mTransactionCount != 0)
        return;
    if (!mKeepChanges && mSnapshot != nullptr) {
        mGroups = *mSnapshot;
        mDirty = mSavedDirty;
        mJournal = std::move(mSavedJournal);
    }
    // Empties the saved journal whether it was moved from or the changes were kept.
    mSavedJournal.Clear();
    delete mSnapshot;
    mSnapshot = nullptr;
}

void GPrefModule::SetEncoding(GEncoding const* encoding) { mEncoding = encoding; }

// Appends to names without clearing it, and lists groups that have no keys as well.
void GPrefModule::GetGroupNames(GTable<GBuffer>& names) const {
    for (int slot = 0; slot < mGroups.GetAllocation(); ++slot)
        if (mGroups.IsSlotUsed(slot))
            names.AddItem(mGroups.GetKeyAt(slot));
}

void GPrefModule::GetGroupPreferences(GBuffer const& group, GTable<GBuffer>& keys) const {
    int slot = 0;
    if (!mGroups.GetExistingIndex(group, slot))
        return;
    Group const& entries = mGroups.GetValueAt(slot);
    for (int i = 0; i < entries.GetAllocation(); ++i)
        if (entries.IsSlotUsed(i))
            keys.AddItem(entries.GetKeyAt(i));
}

void GPrefModule::GetGroupPreferences(GBuffer const& group, Group& entries) const {
    // Ends as an empty copy when the group is missing.
    entries.RemoveAll();
    int slot = 0;
    if (mGroups.GetExistingIndex(group, slot))
        entries = mGroups.GetValueAt(slot);
}

// Each entry of other goes through Set, so it is journaled and marks this module dirty. Keys found
// only here stay.
void GPrefModule::UpdateWith(GPrefModule const* other) {
    if (other == nullptr || other == this)
        return;
    Groups const& groups = other->mGroups;
    for (int slot = 0; slot < groups.GetAllocation(); ++slot) {
        if (!groups.IsSlotUsed(slot))
            continue;
        Group const& entries = groups.GetValueAt(slot);
        for (int i = 0; i < entries.GetAllocation(); ++i)
            if (entries.IsSlotUsed(i))
                Set(groups.GetKeyAt(slot), entries.GetKeyAt(i), entries.GetValueAt(i));
    }
}

void GPrefModule::ClearForRead() {
    // Subclasses call this before a read, so changes still unsaved are dropped with the old
    // groups.
    mDirty = false;
    mGroups.RemoveAll();
    mJournal.Clear();
}

void GPrefModule::ApplyOwnChanges(Groups& groups) const {
    mJournal.ApplyTo(groups);
}

bool GPrefModule::IsWritableName(GBuffer const& name) {
    // Held as ASCII bytes the text converts as it stands; only a conversion shows other bytes.
    GBuffer units;
    return GString(name, ASCII()).GetBuffer(units, GEncodingFallback::Get<GUnicodeEncoding>()) == GEncoding::cConvertOK;
}

bool GPrefModule::GetPrefsDataToStream(GOutStream& out, GEncoding const* encoding) const {
    return WriteGroups(mGroups, out, encoding);
}

bool GPrefModule::WriteGroups(Groups const& groups, GOutStream& out, GEncoding const* encoding) {
    // The estimate uses the platform encoding when none is given.
    out.Reserve(EstimatedBytes(groups, encoding != nullptr ? encoding : GEncodingFallback::GetPlatform()));
    GText2BinStream writer(out, encoding);
    // The counts are compared at the end: text written with substitutes makes the result false
    // even though it was written.
    const int lossyBefore = writer.GetLossyTextCount();
    bool ok = writer.Write("#BEGINPREFS") && writer.WriteEOL();
    for (int slot = 0; slot < groups.GetAllocation(); ++slot) {
        // Groups with no keys are skipped, so they vanish from the file.
        if (!groups.IsSlotUsed(slot) || groups.GetValueAt(slot).GetCount() == 0)
            continue;
        GBuffer const& name = groups.GetKeyAt(slot);
        GString nameText(name, ASCII());
        // A name that is not ASCII would come back as another group.
        if (!IsWritableName(name))
            ok = false;
        // Each write stands left of && ok, so it still runs after an earlier failure.
        ok = writer.WriteEOL() && ok;
        ok = writer.WriteQuotedString(nameText) && ok;
        ok = writer.WriteEOL() && ok;
        ok = groups.GetValueAt(slot).WriteTo(writer) && ok;
    }
    ok = writer.WriteEOL() && ok;
    ok = writer.Write("#ENDPREFS") && ok;
    ok = writer.WriteEOL() && ok;
    return ok && writer.GetLossyTextCount() == lossyBefore;
}
