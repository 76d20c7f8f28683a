/*
 * Records a preference module's own changes so they can be replayed, in order, onto groups read
 * afresh. Add does not erase a superseded change: it marks it dead in mDead and decrements mLive.
 * mLastByKey maps a length-prefixed group-and-key string to the index of that pair's latest live
 * set or remove. Compact rebuilds the vectors and the index once more than half of over 64 entries
 * are dead. ApplyTo replays the live entries through Apply, which GPrefModule also calls directly,
 * and Clear resets all four members together.
 */
#include "services/preferences/GPrefChangeJournal.h"

#include <utility>

// A set creates its group first, with room for 5 keys, when the group is missing. A remove in a
// missing group changes nothing.
void GPrefChangeJournal::Apply(Change const& change, Groups& groups) {
    int slot = 0;
    switch (change.kind) {
    case Change::cSet:
        if (!groups.GetExistingIndex(change.group, slot)) {
            groups.Put(change.group, Group(5));
            // The slot is looked up again after Put so that it names the group just added.
            groups.GetExistingIndex(change.group, slot);
        }
        groups.GetValueAt(slot).Put(change.key, change.value);
        break;
    case Change::cRemove:
        if (groups.GetExistingIndex(change.group, slot))
            groups.GetValueAt(slot).Remove(change.key);
        break;
    case Change::cRemoveGroup:
        groups.Remove(change.group);
        break;
    }
}

// Length-prefixed, so that no pair of group and key can stand for another.
std::string GPrefChangeJournal::KeyOf(GBuffer const& group, GBuffer const& key) {
    // Group "ab" with key "c" gives "2:abc", while group "a" with key "bc" gives "1:abc", so the
    // two pairs get different keys.
    std::string text = std::to_string(group.GetLength());
    text += ':';
    text.append(reinterpret_cast<char const*>(group.GetPtr()), static_cast<size_t>(group.GetLength()));
    text.append(reinterpret_cast<char const*>(key.GetPtr()), static_cast<size_t>(key.GetLength()));
    return text;
}

void GPrefChangeJournal::Drop(size_t index) {
    // The guard keeps mLive from counting one entry down twice.
    if (mDead[index])
        return;
    mDead[index] = true;
    --mLive;
}

void GPrefChangeJournal::Add(Change change) {
    // A group removal drops every live change in that group, earlier group removals included. It
    // erases their index keys so that a later set of one of those keys finds nothing to drop. The
    // removal itself is never indexed.
    if (change.kind == Change::cRemoveGroup) {
        for (size_t i = 0; i < mChanges.size(); ++i) {
            if (mDead[i] || !(mChanges[i].group == change.group))
                continue;
            if (mChanges[i].kind != Change::cRemoveGroup)
                mLastByKey.erase(KeyOf(mChanges[i].group, mChanges[i].key));
            Drop(i);
        }
    } else {
        const std::string key = KeyOf(change.group, change.key);
        auto found = mLastByKey.find(key);
        if (found != mLastByKey.end())
            Drop(found->second);
        // The size before push_back is the index the new change gets below.
        mLastByKey[key] = mChanges.size();
    }
    mChanges.push_back(std::move(change));
    mDead.push_back(false);
    ++mLive;
    // With 65 entries and 32 live, 64 < 65 and the journal compacts. With 33 live, 66 is not below
    // 65 and it does not.
    if (mChanges.size() > 64 && static_cast<size_t>(mLive) * 2 < mChanges.size())
        Compact();
}

// Live changes keep their order and mLive stays as it was. The index is rebuilt to point at the
// new positions.
void GPrefChangeJournal::Compact() {
    std::vector<Change> live;
    live.reserve(static_cast<size_t>(mLive));
    mLastByKey.clear();
    for (size_t i = 0; i < mChanges.size(); ++i) {
        if (mDead[i])
            continue;
        if (mChanges[i].kind != Change::cRemoveGroup)
            mLastByKey[KeyOf(mChanges[i].group, mChanges[i].key)] = live.size();
        live.push_back(std::move(mChanges[i]));
    }
    mChanges = std::move(live);
    mDead.assign(mChanges.size(), false);
}

void GPrefChangeJournal::ApplyTo(Groups& groups) const {
    // The order matters: a set made after a group removal must land after that removal.
    for (size_t i = 0; i < mChanges.size(); ++i)
        if (!mDead[i])
            Apply(mChanges[i], groups);
}

void GPrefChangeJournal::Clear() {
    mChanges.clear();
    mDead.clear();
    mLastByKey.clear();
    mLive = 0;
}
