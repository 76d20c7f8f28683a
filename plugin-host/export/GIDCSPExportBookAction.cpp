#include "plugin-host/export/GIDCSPExportBookAction.h"

#include <algorithm>
#include <vector>

#include "core/text/encodings/GUTF8Encoding.h"
#include "hostsdk/base/IDataBase.h"
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/documents/IBook.h"
#include "hostsdk/documents/IBookContent.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IBookManager.h"
#include "hostsdk/documents/IDocument.h"
#include "hostsdk/documents/IDocumentList.h"
#include "hostsdk/documents/UIDRef.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IOpenDocumentUtils.h"
#include "hostsdk/utils/UtilsBoss.h"
#include "plugin-host/export/AcquireCurrentBook.h"
#include "plugin-host/export/GIDCSConvertMethods.h"
#include "plugin-host/export/GIDCSPExportIDs.h"
#include "plugin-host/export/GIDCSPHelperMethods.h"
#include "plugin/logging/ILogInterface.h"
#include "plugin/tools/GCPTStringIDs.h"

using namespace GIDCSPExportIDs;
using namespace GCPTStringIDs;

namespace {

// The active book, not counted; null with `errorId` set when no book is open.
IBook* GetCurrentBook(int& errorId) {
    errorId = 0;
    InterfacePtr<IBookManager> books(GetExecutionContextSession(), IBookManager::cDefaultIID);
    IBook* book = books && books->GetBookCount() > 0 ? books->GetCurrentActiveBook() : nullptr;
    if (book == nullptr)
        errorId = cNoBook;
    return book;
}

// The databases of the documents open in the host; false when its list cannot be had. Only
// compared, never followed.
bool OpenDataBases(std::vector<IDataBase const*>& open) {
    open.clear();
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> application(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> documents(application ? application->QueryDocumentList() : nullptr);
    if (!documents)
        return false;
    std::int32_t const count = documents->GetDocCount();
    if (count < 0)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        IDocument* document = documents->GetNthDoc(i);
        // A gap would pass a user's document off as the check's own.
        if (document == nullptr || document->GetDocDataBase() == nullptr)
            return false;
        open.push_back(document->GetDocDataBase());
    }
    return true;
}

// A chapter opened for the font check. Opening a chapter the user has open gives that document
// (a host may bring it to the front); only one that was not open before the check began is
// closed again when this goes.
class OpenedChapter {
public:
    OpenedChapter(IDFile const& file, std::vector<IDataBase const*> const& openBefore) {
        InterfacePtr<IOpenDocumentUtils> utils(UtilsBoss::QueryUtils<IOpenDocumentUtils>());
        if (!utils ||
            utils->OpenDocument(file, &mDocument, IOpenDocumentUtils::cHostDefault, IOpenDocumentUtils::cHostDefault,
                                IOpenDocumentUtils::cHostDefault) != cSuccess) {
            mDocument = UIDRef();
            return;
        }
        mOpen = true;
        mOpened = mDocument.GetDataBase() != nullptr &&
                  std::find(openBefore.begin(), openBefore.end(), mDocument.GetDataBase()) == openBefore.end();
    }
    OpenedChapter(OpenedChapter const&) = delete;
    OpenedChapter& operator=(OpenedChapter const&) = delete;
    ~OpenedChapter() {
        if (!mOpened)
            return;
        InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
        if (utils)
            utils->DoClose(mDocument, cAskToSave, cCloseWindows, cForce);
    }

    bool IsOpen() const { return mOpen; }
    InterfacePtr<IDocument> Document() const {
        if (mDocument.GetDataBase() == nullptr)
            return InterfacePtr<IDocument>();
        return InterfacePtr<IDocument>(InterfaceCast<IDocument>(
                mDocument.GetDataBase()->Instantiate(mDocument.GetUID(), IDocument::cDefaultIID)));
    }

private:
    // The check changed nothing: closed without a question, windows and all, even while in use.
    static constexpr bool16 cAskToSave = 0;
    static constexpr bool16 cCloseWindows = 1;
    static constexpr bool16 cForce = 1;

    UIDRef mDocument;
    bool mOpen = false;
    // This check opened it: it is closed again.
    bool mOpened = false;
};

// Checks one chapter; adds its missing fonts to `total` and its lines to `detail`. A chapter
// that cannot be checked sets `errorId`.
void CheckChapter(IBookContentMgr& contents, std::int32_t index, std::vector<IDataBase const*> const& openBefore,
                  int& errorId, int& total, GString& detail) {
    UID const uid = contents.GetNthContent(index);
    if (uid == 0)
        return;
    InterfacePtr<IBookContent> content(
            InterfaceCast<IBookContent>(contents.GetDataBase()->Instantiate(uid, IBookContent::cDefaultIID)));
    if (!content) {
        errorId = cCannotOpen;
        return;
    }
    OpenedChapter chapter(content->GetContentFile(), openBefore);
    if (!chapter.IsOpen()) {
        errorId = cCannotOpen;
        return;
    }
    InterfacePtr<IDocument> document = chapter.Document();
    if (!document) {
        errorId = cInvalidDocument;
        return;
    }
    int ignored = 0;
    GString fonts;
    int const missing = GIDCSPHelperMethods::GetMissingFontsInfo(document.get(), ignored, fonts);
    if (missing <= 0)
        return;
    GString name;
    GIDCSConvertMethods::ConvertToGString(document->GetName(), name);
    GPathName path;
    path.SetNativePathString(name);
    detail += GString("\n");
    detail += path.GetLeaf();
    detail += GString(" : ");
    detail += fonts;
    total += missing;
}

// The number of missing fonts over the book's chapters, with `detail` listing them.
int CheckFonts(IBook* book, int& errorId, GString& detail) {
    InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
    if (!contents || contents->GetDataBase() == nullptr)
        return 0;
    // Without the host's list the check could not tell the user's chapters from its own: it
    // opens none, as for a chapter that cannot be opened.
    std::vector<IDataBase const*> openBefore;
    if (!OpenDataBases(openBefore)) {
        errorId = cCannotOpen;
        return 0;
    }
    int total = 0;
    std::int32_t const count = contents->GetContentCount();
    for (std::int32_t i = 0; i < count && errorId == 0; ++i)
        CheckChapter(*contents.get(), i, openBefore, errorId, total, detail);
    return total;
}

// The session's PDF export preferences as they were when this was made; they are set again when
// this goes unless Forget was called (the session was not changed).
class SessionPrefsRestorer {
public:
    SessionPrefsRestorer() : mCommand(CmdUtils::CreateCommand(cSetPDFExportPrefsCommand)) {}
    SessionPrefsRestorer(SessionPrefsRestorer const&) = delete;
    SessionPrefsRestorer& operator=(SessionPrefsRestorer const&) = delete;
    // The export's own result stands either way: its PDF is written or not whatever the session
    // keeps. A session that could not be put back is only logged.
    ~SessionPrefsRestorer() {
        if (!mCommand || !mChanged)
            return;
        if (CmdUtils::ProcessCommand(mCommand.get()) == cSuccess)
            return;
        try {
            log_error(QStringLiteral("The session's PDF export preferences could not be restored after the book "
                                     "export; they keep the Trovelor's settings."),
                      QStringLiteral("GIDCSPExportBookAction"));
        } catch (...) {
            // A destructor: nothing may leave it.
        }
    }
    // Without it the session cannot be put back, and is not changed.
    bool CanRestore() const { return static_cast<bool>(mCommand); }
    void SessionChanged() { mChanged = true; }

private:
    InterfacePtr<ICommand> mCommand;
    bool mChanged = false;
};

}  // namespace

bool GIDCSPExportBookAction::SaveAsPDF(GCPTSaveAsProperties const& request, GPathName const& folder) {
    int errorId = 0;
    GString detail;
    IBook* book = GetCurrentBook(errorId);
    if (book == nullptr)
        return Fail(errorId);
    int const missing = CheckFonts(book, errorId, detail);
    if (missing != 0)
        return Fail(missing == 1 ? cOneFontMissing : cFontsMissing, detail);
    // A chapter that could not be checked may lack fonts the PDF would then miss.
    if (errorId != 0)
        return Fail(errorId);
    // The export reads the book's file: unsaved, it would miss the changes the user sees.
    if (book->IsModified() && book->Save(book->GetFile()) != cSuccess)
        return Fail(cCannotSaveBook);

    // The book export takes the session's preferences: they are set for it and put back after.
    SessionPrefsRestorer restorer;
    InterfacePtr<ICommand> setPrefs(CmdUtils::CreateCommand(cSetPDFExportPrefsCommand));
    InterfacePtr<IPDFExportPrefs> prefs(setPrefs.get(), IPDFExportPrefs::cDefaultIID);
    if (!prefs || !restorer.CanRestore())
        return Fail(cNoPreferences);
    if (!GIDCSPHelperMethods::ToExportPrefs(request, prefs, errorId))
        return Fail(errorId);
    restorer.SessionChanged();
    if (CmdUtils::ProcessCommand(setPrefs.get()) != cSuccess)
        return Fail(cNoPreferences);

    GPathName pdf;
    HeldName held(pdf, folder, GetUniquePDFFilePath(folder, BaseName(book->GetName()), pdf));
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(cBookExportCommand));
    if (!command)
        return Fail(cCommandNotFound);
    InterfacePtr<IBookExportData> data(command.get(), IBookExportData::cDefaultIID);
    if (!data)
        return Fail(cCommandNotFound);
    ErrorCode result = cFailure;
    {
        AcquireCurrentBook current(nullptr);
        IBook* exported = current.GetBook() != nullptr ? current.GetBook() : book;
        data->SetBookFile(exported->GetFile());
        data->SetContents(current.GetSelectedContents(), current.IsWholeBook());
        IDFile const file = GIDCSConvertMethods::ConvertToIDFile(pdf);
        data->SetOutputFile(file, !file.GetString().IsEmpty());
        data->SetExportFormat(cPDFFormat);
        data->SetUIFlags(cNoHostUI);
        result = CmdUtils::ProcessCommand(command.get());
    }
    bool const finished = Finished(result, pdf);
    held.SetFilled(finished);
    return finished;
}

bool GIDCSPExportBookAction::CreatePackage(GPathName const& folder) {
    InterfacePtr<IBookPackageCommand> package(CreateObject<IBookPackageCommand>(cBookPackageClass));
    if (!package)
        return Fail(cPackageNotFound);
    int errorId = 0;
    IBook* book = GetCurrentBook(errorId);
    if (book == nullptr)
        return Fail(errorId);
    package->SetBook(book);
    return MakePackage(*package.get(), folder, book->GetFile().GetFileName());
}
