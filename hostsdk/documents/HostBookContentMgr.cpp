/*
 * Presents a book's chapters as content objects. The constructor makes one object per chapter and
 * registers it in the book's database, whose root is the book's own object; the destructor
 * releases those objects. A content's UID is cFirstContentUID plus its chapter index, so the count
 * and the UIDs follow the record's chapter list.
 */
#include "hostsdk/documents/HostBookContentMgr.h"

#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/documents/HostBookContent.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

constexpr ClassID cBookContentBoss = 0x7F12;

}  // namespace

HostBookContentMgr::HostBookContentMgr(IPMUnknown* boss, std::shared_ptr<const HostBookRecord> record)
    : CPMUnknown<IBookContentMgr>(boss),
      mRecord(std::move(record)),
      mDataBase(boss) {
    for (std::size_t i = 0; i < mRecord->chapters.size(); ++i) {
        HostBoss* content = HostBoss::Create(cBookContentBoss);
        content->Add<HostBookContent>(mRecord->chapters[i]);
        mContents.push_back(content);
        // Three chapters get UIDs 2, 3 and 4, which leaves the root UID 1 clear.
        mDataBase.Add(cFirstContentUID + static_cast<UID>(i), content);
    }
}

HostBookContentMgr::~HostBookContentMgr() {
    while (!mContents.empty()) {
        mContents.back()->Release();
        mContents.pop_back();
    }
}

std::int32_t HostBookContentMgr::GetContentCount() const {
    if (HostCallLog::Enter("IBookContentMgr::GetContentCount", "\"" + mRecord->name + "\""))
        return 0;
    return static_cast<std::int32_t>(mRecord->chapters.size());
}

UID HostBookContentMgr::GetNthContent(std::int32_t index) const {
    if (HostCallLog::Enter("IBookContentMgr::GetNthContent", std::to_string(index)))
        return 0;
    // An index that InList rejects gives 0; index 1 gives UID 3.
    if (!HostCallLog::InList("IBookContentMgr::GetNthContent", index, mRecord->chapters.size()))
        return 0;
    return cFirstContentUID + static_cast<UID>(index);
}

IDataBase* HostBookContentMgr::GetDataBase() const {
    if (HostCallLog::Enter("IBookContentMgr::GetDataBase"))
        return nullptr;
    return &mDataBase;
}
