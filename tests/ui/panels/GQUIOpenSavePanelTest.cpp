// The open and save panels, run as Qt's own (non-native) file dialogs on real folders and driven
// with key events in their file-name field.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../messages/ModalDriver.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filesystem/GFileSystem.h"
#include "services/filetypes/GFileType.h"
#include "services/messages/GUserMessage.h"
#include "support/ExceptionID.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"
#include "ui/layer/GQUILayer.h"
#include "ui/messages/GQUIUserMessage.h"
#include "ui/panels/GQUIOpenSavePanel.h"

namespace {

// Each call of the modal-loop handlers appends here in order: +1 with the id for a start, -1 with
// the id for a stop. Start and Stop are free functions with no state of their own, so the record
// must live at namespace scope. It outlives each case, which is why SetUp and the save loop clear
// it.
std::vector<std::pair<int, void*>> sHooks;
void Start(void* id) { sHooks.push_back({+1, id}); }
void Stop(void* id) { sHooks.push_back({-1, id}); }

// cPdf and cPdfX share the description "PDF Files", so CreateFileFilters is expected to put both
// extensions in one group; cText has its own description and forms a second group.
GFileType const cPdf(GString("PDF Files"), GString("pdf"), GBuffer("CARO"), GBuffer("PDF "), 0);
GFileType const cPdfX(GString("PDF Files"), GString("pdfx"), GBuffer("CARO"), GBuffer("PDF "), 0);
GFileType const cText(GString("Text Document"), GString("txt"), GBuffer("????"), GBuffer("TEXT"), 0);

// What the test saw of the dialog it drove.
struct Seen {
    // Filled in by Answer's handler before it types anything, so each field shows what the dialog
    // offered rather than what the test entered.
    QString title;
    QStringList filters;
    QString folder;
    // The file-name field's text as the dialog opened, that is the proposed name, e.g.
    // "Report.pdf" for a save of "Report" with cPdf.
    QString fileName;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool dirsOnly = false;
};

// Each case gets its own home and file folders, a fresh hook record and installed loop handlers;
// TearDown removes the handlers so later suites in the binary do not write into sHooks.
class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        // Forces Qt's widget-based QFileDialog; the handler in Answer finds its field and button
        // box by object name, and a native dialog would offer neither.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // The dialogs keep their history in Qt's own settings: not in the user's.
        mEnvironment.Set("HOME", mHome.Path());
        // The settings folder is set both here and through QSettings::setPath below, because the
        // environment is read only once per process.
        mEnvironment.Set("XDG_CONFIG_HOME", mHome.Path() + "/.config");
        // Qt takes the settings' folder from the environment once per process: a later case in
        // the same process would write into an earlier case's folder after it is gone.
        QString const settings = QString::fromStdString(mHome.Path() + "/.config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        // The record is static, so without this a case would see the loops of the cases before it.
        sHooks.clear();
        GQUILayer::SetStartModalLoopHandler(Start);
        GQUILayer::SetStopModalLoopHandler(Stop);
    }
    void TearDown() override {
        GQUILayer::SetStartModalLoopHandler(nullptr);
        GQUILayer::SetStopModalLoopHandler(nullptr);
        // Every start reported to the host must have been matched by a stop by the end of the
        // case, including cases that threw or cancelled.
        EXPECT_EQ(GQUILayer::GetOpenModalLoopCount(), 0);
    }

    // Writes a single byte so the file exists and is not empty; the temporary stream is closed at
    // the end of its statement, so the file is on disk before the path is returned.
    std::string MakeFile(std::string const& name) {
        std::string const path = mFolder.Path() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    // Types text into the dialog's file-name field and presses Return, or cancels with Escape
    // when text is null; records what the dialog showed.
    void Answer(char const* text) { Answer(text == nullptr ? QString() : QString::fromUtf8(text), text == nullptr); }
    // WhenModal only registers the handler; Answer must be called before the panel call that
    // blocks. The handler captures the text and the cancel flag by value because it runs after
    // this method has returned.
    void Answer(QString const& text, bool cancel = false) {
        WhenModal([this, text, cancel](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            mSeen.title = dialog->windowTitle();
            mSeen.filters = dialog->nameFilters();
            mSeen.folder = dialog->directory().absolutePath();
            mSeen.mode = dialog->fileMode();
            mSeen.dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            // Read before the field is cleared, which is how mSeen.fileName holds the proposal.
            mSeen.fileName = field->text();
            if (cancel) {
                // Escape rejects the dialog, which the panels report as a cancel: false from
                // ChooseOpen, an empty path from ChooseSave.
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // Typing goes to the focused field of the active window, as the user's would.
            dialog->activateWindow();
            // Key clicks reach the focused widget of the active window, so the dialog must be
            // active before the field takes focus.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            field->setFocus();
            // An empty answer, as in Answer(""), keeps the proposed name, so a save accepts
            // "Report.pdf" unchanged.
            if (!text.isEmpty())
                field->clear();
            // Pasted: a list of quoted names (the dialog selects what a typed first quote matches
            // and rewrites the field) and letters that have no key.
            bool const ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
            // Text is inserted in one piece when it holds a character at or above 0x80, such as
            // the decomposed name's combining mark, or when it starts with a quote, such as
            // "\"a.txt\" \"b.txt\""; other text is typed key by key.
            if (!ascii || text.startsWith(QLatin1Char('"')))
                field->insert(text);
            else
                QTest::keyClicks(field, text);
            // The completer's list may hold the Return key: accept through the dialog's button.
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(buttons, nullptr);
            // The first button is only the fallback; the loop replaces it with a button whose role
            // is AcceptRole, the last one if there are several.
            QPushButton* accept = qobject_cast<QPushButton*>(buttons->buttons().first());
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    accept = qobject_cast<QPushButton*>(button);
            }
            // A mouse click on the accept button works even while the completer's popup would take
            // a Return key.
            QTest::mouseClick(accept, Qt::LeftButton);
            // A dialog that did not take the answer would hold the test for ever.
            QTimer::singleShot(5000, dialog, [dialog, field] {
                ADD_FAILURE() << "the dialog did not take " << field->text().toStdString();
                dialog->reject();
            });
        });
    }

    // Exactly one start and one stop, both with a null id, in that order; a second loop, a missing
    // stop or a non-null id fails.
    static void ExpectOneNullLoop() {
        std::vector<std::pair<int, void*>> const expected = {{+1, nullptr}, {-1, nullptr}};
        EXPECT_EQ(sHooks, expected);
    }

    // Declared before mEnvironment, so the environment object is destroyed before the folders it
    // points at.
    ScopedTempFolder mHome;
    ScopedTempFolder mFolder;
    ScopedEnvironment mEnvironment;
    Seen mSeen;
};

// Expected paths are built through the same conversion the panels' results are compared with.
GPathName PathOf(std::string const& text) { return GQStringSupport::ToGPathName(QString::fromStdString(text), false); }

}  // namespace

TEST(GQUIOpenSavePanelFilters, OneGroupPerDescriptorInTheOrderTheyFirstAppear) {
    struct Case {
        std::vector<GFileType const*> types;
        QString expected;
    };
    std::vector<Case> const cases = {
        {{}, QString()},
        {{&cText}, "Text Document (*.txt)"},
        {{&cPdf, &cText, &cPdfX}, "PDF Files (*.pdf *.pdfx);;Text Document (*.txt)"},
        {{&cText, &cPdf, &cPdfX}, "Text Document (*.txt);;PDF Files (*.pdf *.pdfx)"},
    };
    for (Case const& c : cases) {
        GTable<GFileType const*> types;
        for (GFileType const* type : c.types)
            types.AddItem(type);
        // Starting from a non-empty string shows that CreateFileFilters replaces the output: the
        // empty table must leave an empty string, not "left over".
        QString filters("left over");
        GQUIOpenSavePanel::CreateFileFilters(types, filters);
        EXPECT_EQ(filters, c.expected);
    }
}

TEST_F(Panels, OpenOneFileInTheStartFolderWithTheTypesFilters) {
    std::string const file = MakeFile("report.pdf");
    Answer("report.pdf");
    GTable<GFileType const*> types;
    types.AddItem(&cPdf);
    types.AddItem(&cText);
    GPathName chosen;
    // The title is passed through verbatim, markup included, and each file type becomes one filter
    // entry in the table's order.
    ASSERT_TRUE(GQUIOpenSavePanel::ChooseOpen(chosen, "Open <b>it</b>", types, PathOf(mFolder.Path())));
    EXPECT_EQ(chosen, PathOf(file));
    EXPECT_EQ(mSeen.title, QString("Open <b>it</b>"));
    EXPECT_EQ(mSeen.filters, QStringList({"PDF Files (*.pdf)", "Text Document (*.txt)"}));
    EXPECT_EQ(mSeen.folder, QString::fromStdString(mFolder.Path()));
    EXPECT_EQ(mSeen.mode, QFileDialog::ExistingFile);
    ExpectOneNullLoop();
}

TEST_F(Panels, CancelledOpenKeepsThePathAndAnEmptyStartFolderIsHome) {
    GPathName chosen("/kept/as/it/was");
    Answer(nullptr);
    // A null file type and an empty start folder: the dialog opens in HOME, which is mHome, and
    // shows either no filters or Qt's own default.
    EXPECT_FALSE(GQUIOpenSavePanel::ChooseOpen(chosen, "Open", nullptr, GPathName()));
    EXPECT_EQ(chosen, GPathName("/kept/as/it/was"));
    EXPECT_EQ(mSeen.folder, QString::fromStdString(mHome.Path()));
    EXPECT_TRUE(mSeen.filters.isEmpty() || mSeen.filters == QStringList({QFileDialog::tr("All Files (*)")}));
    ExpectOneNullLoop();
}

TEST_F(Panels, OpenSeveralAppendsToTheTable) {
    std::string const a = MakeFile("a.txt");
    std::string const b = MakeFile("b.txt");
    GTable<GPathName> chosen;
    chosen.AddItem(GPathName("/earlier"));
    // Both picks are appended after "/earlier", at indices 1 and 2, and a later cancel leaves all
    // three in place.
    Answer("\"a.txt\" \"b.txt\"");
    ASSERT_TRUE(GQUIOpenSavePanel::ChooseOpen(chosen, "Open", &cText, PathOf(mFolder.Path())));
    ASSERT_EQ(chosen.GetCount(), 3);
    EXPECT_EQ(chosen[0], GPathName("/earlier"));
    EXPECT_EQ(chosen[1], PathOf(a));
    EXPECT_EQ(chosen[2], PathOf(b));
    EXPECT_EQ(mSeen.mode, QFileDialog::ExistingFiles);

    Answer(nullptr);
    EXPECT_FALSE(GQUIOpenSavePanel::ChooseOpen(chosen, "Open", &cText, PathOf(mFolder.Path())));
    EXPECT_EQ(chosen.GetCount(), 3);
}

// The file system here tells composed and decomposed names apart: the chosen name must be the
// one on disk, not its composed form.
TEST_F(Panels, AChosenDecomposedNameNamesTheFileOnDisk) {
    // MakeFile writes the name's bytes as given and the answer carries the same bytes, so the
    // check on the path string compares the chosen name with the one on disk byte for byte.
    std::string const decomposed = "Cafe\xCC\x81.txt";
    std::string const file = MakeFile(decomposed);
    Answer(QString::fromUtf8(decomposed.c_str()));
    GPathName chosen;
    ASSERT_TRUE(GQUIOpenSavePanel::ChooseOpen(chosen, "Open", &cText, PathOf(mFolder.Path())));
    EXPECT_TRUE(GFileSystem::FileExists(chosen));
    EXPECT_EQ(GQStringSupport::ToQString(chosen.GetMachOPathString()).toStdString(), file);
}

TEST_F(Panels, SaveProposesTheNameWithTheTypesExtensionInHome) {
    struct Case {
        char const* name;
        char const* proposed;
    };
    for (Case const& c : {Case{"Report", "Report.pdf"}, Case{"Report.txt", "Report.txt"}}) {
        // Cleared for each loop pass so ExpectOneNullLoop sees only this pass's ChooseSave.
        sHooks.clear();
        Answer("");
        GPathName chosen("/old");
        // No start folder is given, so the proposal lands in HOME: "Report" gets cPdf's ".pdf"
        // appended, while "Report.txt" already has an extension and stays as it is.
        ASSERT_TRUE(GQUIOpenSavePanel::ChooseSave(chosen, "Save", c.name, &cPdf));
        EXPECT_EQ(mSeen.fileName, QString(c.proposed));
        EXPECT_EQ(mSeen.folder, QString::fromStdString(mHome.Path()));
        EXPECT_EQ(mSeen.filters, QStringList({"PDF Files (*.pdf)"}));
        EXPECT_EQ(chosen, PathOf(mHome.Path() + "/" + c.proposed));
        ExpectOneNullLoop();
    }
}

TEST_F(Panels, SaveInAStartFolderAndCancelLeavesThePathEmpty) {
    Answer("other.pdf");
    GPathName chosen;
    // With a null file type the proposal stays "Report"; the typed "other.pdf" is joined to the
    // start folder.
    ASSERT_TRUE(GQUIOpenSavePanel::ChooseSave(chosen, "Save", "Report", PathOf(mFolder.Path()), nullptr));
    EXPECT_EQ(mSeen.fileName, QString("Report"));
    EXPECT_EQ(mSeen.folder, QString::fromStdString(mFolder.Path()));
    EXPECT_EQ(chosen, PathOf(mFolder.Path() + "/other.pdf"));

    Answer(nullptr);
    EXPECT_FALSE(GQUIOpenSavePanel::ChooseSave(chosen, "Save", "Report", PathOf(mFolder.Path()), &cPdf));
    // Unlike ChooseOpen, a cancelled save empties the path it was given.
    EXPECT_TRUE(chosen.IsEmpty());
}

// The proposed path is built after the host was told that a modal loop starts; when building it
// throws, the host must be told that the loop ended, or it stays modal.
TEST_F(Panels, AnAbsoluteProposedNameThrowsAndLeavesTheHostsModalStateBalanced) {
    GPathName chosen("/old");
    // "/etc/x" is absolute, so building the proposed path throws cPathNotRelative; ThrownID
    // returns that id.
    int const id = ThrownID([&] { GQUIOpenSavePanel::ChooseSave(chosen, "Save", "/etc/x", PathOf(mFolder.Path()), &cPdf); });
    EXPECT_EQ(id, GPathName::cPathNotRelative);
    ExpectOneNullLoop();
    // The thrown case must still leave no open loop and no modal widget behind.
    EXPECT_EQ(GQUILayer::GetOpenModalLoopCount(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Panels, FoldersOpenAndCreate) {
    QDir(QString::fromStdString(mFolder.Path())).mkdir("Sub");
    Answer("Sub");
    GPathName chosen("/old");
    ASSERT_TRUE(GQUIOpenSavePanel::ChooseOpenFolder(chosen, "Folder", QFileDialog::ShowDirsOnly, PathOf(mFolder.Path())));
    EXPECT_EQ(chosen, PathOf(mFolder.Path() + "/Sub"));
    // The options passed to ChooseOpenFolder reach the dialog; the cancelled call below passes
    // none and sees dirsOnly false.
    EXPECT_TRUE(mSeen.dirsOnly);

    Answer(nullptr);
    EXPECT_FALSE(GQUIOpenSavePanel::ChooseOpenFolder(chosen, "Folder", QFileDialog::Options(), GPathName()));
    EXPECT_EQ(chosen, PathOf(mFolder.Path() + "/Sub"));
    EXPECT_EQ(mSeen.folder, QString::fromStdString(mHome.Path()));
    EXPECT_FALSE(mSeen.dirsOnly);

    Answer(nullptr);
    // ChooseCreateFolder sets ShowDirsOnly itself, and on cancel it empties the path, while
    // ChooseOpenFolder kept "/Sub".
    EXPECT_FALSE(GQUIOpenSavePanel::ChooseCreateFolder(chosen, "New folder", PathOf(mFolder.Path())));
    EXPECT_TRUE(chosen.IsEmpty());
    EXPECT_TRUE(mSeen.dirsOnly);
}

TEST_F(Panels, TheUserMessageInstanceAnswersThroughThePanels) {
    std::string const file = MakeFile("in.txt");
    GQUIUserMessage const messages;
    GPathName chosen("/old");
    Answer(nullptr);
    // ShowFileChooserDialog returns 1 on cancel and 0 on a choice; ChooseSave below uses the
    // opposite values, 1 for a choice and 0 for a cancel.
    EXPECT_EQ(messages.ShowFileChooserDialog("Open", &cText, chosen), 1);
    EXPECT_EQ(chosen, GPathName("/old"));
    Answer(QString::fromStdString(file));
    EXPECT_EQ(messages.ShowFileChooserDialog("Open", &cText, chosen), 0);
    EXPECT_EQ(chosen, PathOf(file));

    // A full path typed into the field overrides the start folder.
    Answer(QString::fromStdString(mFolder.Path() + "/out.pdf"));
    EXPECT_EQ(messages.ChooseSave("Save", "out", &cPdf, chosen), 1);
    EXPECT_EQ(chosen, PathOf(mFolder.Path() + "/out.pdf"));
    Answer(nullptr);
    EXPECT_EQ(messages.ChooseSave("Save", "out", &cPdf, chosen), 0);
    EXPECT_TRUE(chosen.IsEmpty());
}
