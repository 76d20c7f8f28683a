// The legal-notices dialog: the notices file turned into HTML paragraph by paragraph, the dialog
// around it, and a notices file that cannot be read.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <fstream>
#include <string>

#include "services/messages/GUserMessage.h"
#include "support/PrefTestText.h"
#include "support/ScopedTempFolder.h"
#include "ui/export/CopyrightDialog.h"

using namespace preftest;

namespace {

// Records errors instead of showing them.
class RecordingMessage : public GUserMessage {
public:
    // Static, so a test reads the counters through the class while GUserMessage holds the
    // instance. sLast takes the form "title: message".
    static inline int sErrors = 0;
    static inline std::string sLast;
    void ShowErrorMessage(GString const& title, GString const& message) const override {
        ++sErrors;
        sLast = U8(title) + ": " + U8(message);
    }
};

// The statics outlive each test, so SetUp resets them after installing a fresh recorder. TearDown
// removes the recorder again.
class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        GUserMessage::SetInstance(new RecordingMessage);
        RecordingMessage::sErrors = 0;
        RecordingMessage::sLast.clear();
    }
    void TearDown() override { GUserMessage::SetInstance(nullptr); }

    // Binary mode keeps "\n" and "\r\n" exactly as given. The temporary stream is flushed and
    // closed at the end of the statement, before the path is returned.
    std::string WriteFile(std::string const& text) {
        std::ofstream(mPath, std::ios::binary) << text;
        return mPath;
    }

    ScopedTempFolder mFolder;
    // Members are initialized in declaration order, so mFolder exists before its path is used
    // here.
    std::string mPath = mFolder / "TextInSoftware.txt";
};

// Passes the raw bytes straight to the converter, with no file or dialog involved.
QString Html(std::string const& text) { return CopyrightDialog::ConvertNotices(QByteArray::fromStdString(text)); }

}  // namespace

// Lines of one paragraph are joined with nothing between them, so "Qt." followed by "and more"
// gives "Qt.and more". A final paragraph with no blank line after it gets no <p>, as "next" shows.
// The separator paragraph turns each line end into <br> and starts with three of them. "''"
// becomes &quot;.
TEST(NoticesText, ParagraphsHeadingsAndTheSeparatorPart) {
    struct Case {
        char const* name;
        std::string text;
        QString html;
    };
    Case const cases[] = {
        {"a heading alone", "This product includes Qt.\n\nnext\n",
         "<p><strong>This product includes Qt.</strong></p>next"},
        {"a heading with a second line", "This product includes Qt.\nand more\n\n",
         "<p>This product includes Qt.and more</p>"},
        {"a rule of dashes ends a paragraph", "one\n-----------\ntwo\n", "<p>one</p>two"},
        {"a line of blanks ends a paragraph", "one\n    \ntwo", "<p>one</p>two"},
        {"a short line is never a heading", "This product includes\n\n", "<p>This product includes</p>"},
        {"the text found later in a line does nothing", "Hello. This product includes Qt.\n\n",
         "<p>Hello. This product includes Qt.</p>"},
        {"the separator part keeps its line ends", "before\n\nFor more legal notices, see below.\nA\n\nB\n",
         "<p>before</p><p><br><br><br>For more legal notices, see below.<br>A<br></p>B<br>"},
        {"escapes", "a & b < c > \"q\" it''s it's\n\n", "<p>a &amp; b &lt; c &gt; &quot;q&quot; it&quot;s it's</p>"},
        {"UTF-8 text", "Copyright Martin Mit\xC3\xA1\xC5\xA1\n\n",
         QString::fromUtf8("<p>Copyright Martin Mit\xC3\xA1\xC5\xA1</p>")},
        {"an empty file", "", ""},
        {"breaks only", "\n\n---\n", ""},
    };
    // Each failure is labelled with the case name, so one bad case does not hide the others.
    for (Case const& c : cases)
        EXPECT_EQ(c.html, Html(c.text)) << c.name;
}

// Every "\n" becomes "\r\n". The second check also covers a lone trailing "\r".
TEST(NoticesText, WindowsLineEndsReadAsUnixOnes) {
    std::string const unix = "This product includes Qt.\n\nCopyright.\nMore\n-\nFor more legal notices here\nX\n";
    std::string windows;
    for (char c : unix)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Html(unix), Html(windows));
    EXPECT_EQ(Html("a\n\nb"), Html("a\r\n\r\nb\r"));
}

TEST_F(Notices, TheDialogShowsTheCopyrightLineAndTheNotices) {
    // A readable notices file must produce no error report and must build the full dialog.
    CopyrightDialog dialog(nullptr, P(WriteFile("This product includes Qt 5.\n\nCopyright The Qt Company.\n")));
    EXPECT_EQ(0, RecordingMessage::sErrors);
    EXPECT_EQ(QString("Copyrights"), dialog.windowTitle());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QSize(550, 450), dialog.minimumSize());
    auto* browser = dialog.findChild<QTextBrowser*>("noticesBrowser");
    ASSERT_NE(nullptr, browser);
    EXPECT_TRUE(browser->isReadOnly());
    QString const text = browser->toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Trovel Export, version 24. Copyright \xC2\xA9 2024 Trovel.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("This product includes Qt 5.")) << text.toStdString();
    EXPECT_LT(text.indexOf("uses the software listed below."), text.indexOf("This product includes Qt 5."))
        << "the sentence stands in front of the notices";
    EXPECT_GE(text.indexOf("uses the software listed below."), 0) << text.toStdString();
    // Qt writes the <strong> of a heading back as font-weight:600 in the document's HTML.
    EXPECT_TRUE(browser->toHtml().contains("font-weight:600")) << "the heading is bold";

    auto* done = dialog.findChild<QPushButton*>("doneButton");
    ASSERT_NE(nullptr, done);
    EXPECT_TRUE(done->isDefault());
    // exec blocks, so the click is queued to arrive once exec's loop is running.
    QTimer::singleShot(0, [done] { QTest::mouseClick(done, Qt::LeftButton); });
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    // Shown again, Return presses Done.
    QTimer::singleShot(0, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Return); });
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
}

TEST_F(Notices, AnUnreadableNoticesFileIsReportedAndTheCopyrightLineStays) {
    // Covers a file that does not exist and a folder given in place of a file.
    for (std::string const& path : {mFolder / "missing.txt", mFolder.Path()}) {
        // The fixture resets the counters only once per test, so each path resets them again here.
        RecordingMessage::sErrors = 0;
        std::unique_ptr<CopyrightDialog> dialog;
        ASSERT_NO_THROW(dialog = std::make_unique<CopyrightDialog>(nullptr, P(path))) << path;
        EXPECT_EQ(1, RecordingMessage::sErrors) << path;
        EXPECT_NE(std::string::npos, RecordingMessage::sLast.find(path)) << RecordingMessage::sLast;
        // The report's title must come first, matching the "title: message" form that sLast
        // records.
        EXPECT_EQ(0u, RecordingMessage::sLast.find("Copyrights: ")) << RecordingMessage::sLast;
        QString const text = dialog->findChild<QTextBrowser*>()->toPlainText();
        EXPECT_TRUE(text.startsWith("Trovel Export, version 24.")) << text.toStdString();
        EXPECT_FALSE(text.contains("This product includes"));
        EXPECT_FALSE(text.contains("uses the software listed below.")) << "nothing is listed below";
    }
}
