/*
 * Makes the book of a context the book manager's current active book for as long as the object
 * lives, and puts the previous one back when it goes. The book is looked up in the manager by
 * file, so the book that is activated and counted is the manager's own object.
 */
#include "plugin-host/export/AcquireCurrentBook.h"

#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/utils/IBookUtils.h"
#include "hostsdk/utils/UtilsBoss.h"

namespace {

InterfacePtr<IBookManager> BookManager() {
    return InterfacePtr<IBookManager>(GetExecutionContextSession(), IBookManager::cDefaultIID);
}

IDataBase* ContentDataBase(IBook* book) {
    InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
    return contents ? contents->GetDataBase() : nullptr;
}

}  // namespace

AcquireCurrentBook::AcquireCurrentBook(IActiveContext* context) {
    InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
    IBook* book = utils ? utils->GetCurrentBook(context) : nullptr;
    InterfacePtr<IBookManager> manager = BookManager();
    if (manager) {
        mPreviousBook = manager->GetCurrentActiveBook();
        if (book != nullptr)
            mBook = manager->FindBook(book->GetFile());
        if (mBook != nullptr && mBook != mPreviousBook)
            manager->SetCurrentActiveBook(mBook);
    }
    // The list is created whether or not a book was found. With no book or no utilities both
    // counts stay 0, so IsWholeBook reports true.
    mSelected = std::make_unique<UIDList>(ContentDataBase(mBook));
    if (utils && mBook != nullptr) {
        mSelectedCount = utils->GetSelectedContents(mBook, mSelected.get());
        mContentCount = utils->GetContentCount(mBook);
    }
}

AcquireCurrentBook::~AcquireCurrentBook() {
    // Nothing to undo when no book was active before, or when the acquired book already was the
    // active one.
    if (mPreviousBook == nullptr || mPreviousBook == mBook)
        return;
    InterfacePtr<IBookManager> manager = BookManager();
    if (manager)
        manager->SetCurrentActiveBook(mPreviousBook);
}
