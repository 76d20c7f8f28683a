#include "ui/export/CopyrightDialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "core/base/GException.h"
#include "core/bytes/GBuffer.h"
#include "core/streams/GBufferedInStreamDecorator.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/files/GFileInStream.h"
#include "services/filesystem/GFileSystem.h"
#include "services/messages/GUserMessage.h"
#include "ui/support/GQUIPathNameSupport.h"

namespace {

// Translation context shared by every text of the dialog.
char const* const cContext = "CopyrightDialog";
constexpr int cReadBuffer = 1024;

QString Translate(char const* text) { return QCoreApplication::translate(cContext, text); }

// Empty, blanks only, or a rule of dashes.
bool IsParagraphBreak(QByteArray const& line) {
    // A leading '-' ends the paragraph whatever follows it; an empty line skips the loop and also
    // counts as a break.
    if (line.startsWith('-'))
        return true;
    for (char c : line)
        if (c != ' ')
            return false;
    return true;
}

QByteArray Escape(QByteArray line) {
    // '&' is replaced first; otherwise the '&' of "&lt;" and the others would be escaped again.
    line.replace("&", "&amp;");
    line.replace("<", "&lt;");
    line.replace(">", "&gt;");
    line.replace("\"", "&quot;");
    line.replace("''", "&quot;");
    return line;
}

// Builds the HTML paragraph by paragraph, as the notices file lays them out.
class NoticesWriter {
public:
    void Add(QByteArray line) {
        // Dropping CR lets CRLF files parse like LF ones; a line holding only "\r" becomes empty
        // and so a break.
        line.replace("\r", "");
        if (IsParagraphBreak(line)) {
            EndParagraph();
            return;
        }
        // Both prefixes are 22 bytes long. Only the first line of a paragraph is tested for them.
        if (mAtStart && line.size() >= 22) {
            if (line.startsWith("This product includes ")) {
                mHeading = true;
            } else if (line.startsWith("For more legal notices")) {
                mParagraph += "<br><br><br>";
                // The flag is never reset, so every later line of the file ends with "<br>".
                mSeparator = true;
            }
        }
        mParagraph += Escape(line);
        if (mSeparator)
            mParagraph += "<br>";
        // Counts the lines of the current paragraph; zero means nothing has been added since the
        // last break.
        ++mLines;
        mAtStart = false;
    }

    QByteArray Finish() {
        // The last paragraph stands as it is when no break ends it.
        if (!mParagraph.isEmpty())
            mOutput += mParagraph;
        return mOutput;
    }

private:
    void EndParagraph() {
        // Only a heading paragraph of exactly one line is made bold.
        if (mHeading && mLines == 1)
            mParagraph = "<strong>" + mParagraph + "</strong>";
        // Consecutive breaks leave the paragraph empty with zero lines, so they add no empty
        // "<p></p>".
        if (mLines >= 1)
            mParagraph = "<p>" + mParagraph + "</p>";
        mOutput += mParagraph;
        mParagraph.clear();
        mLines = 0;
        // Resetting lets the next paragraph's first line be tested again for the heading prefixes.
        mAtStart = true;
        mHeading = false;
    }

    QByteArray mOutput;
    QByteArray mParagraph;
    int mLines = 0;
    bool mHeading = false;
    bool mAtStart = true;
    bool mSeparator = false;
};

}  // namespace

CopyrightDialog::CopyrightDialog(QWidget* parent) : CopyrightDialog(parent, GetNoticesPath()) {}

CopyrightDialog::CopyrightDialog(QWidget* parent, GPathName const& notices) : QDialog(parent) {
    setWindowTitle(Translate("Copyrights"));
    // Removes the context-help button, keeps the dialog on top and gives it a maximise button.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::CustomizeWindowHint |
                   Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint);
    auto* browser = new QTextBrowser;
    browser->setObjectName("noticesBrowser");
    // Reading happens here, so a failure's message box appears during construction, before the
    // dialog is shown.
    browser->setHtml(GetCopyrightLine() + NoticesOrNothing(notices));
    browser->setReadOnly(true);
    auto* done = new QPushButton(Translate("Done"));
    done->setObjectName("doneButton");
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addWidget(done, 0, Qt::AlignHCenter);
    setMinimumSize(550, 450);
}

CopyrightDialog::~CopyrightDialog() = default;

QString CopyrightDialog::GetCopyrightLine() {
    return "<p>" +
           Translate("Trovel Export, version 24. Copyright \u00A9 2024 Trovel. All rights reserved.").toHtmlEscaped() +
           "</p>";
}

// The notices file holds the licences, which stay in their own language; what it is comes from us.
QString CopyrightDialog::GetNoticesIntroduction() {
    return "<p>" +
           Translate("Trovel Export uses the software listed below. Each part is the work of its copyright holders "
                     "and is used under the licence named with it. The libraries are linked dynamically: each may be "
                     "replaced by another build of the same library. Their source code is available from the "
                     "addresses given and from the Debian archive.")
                   .toHtmlEscaped() +
           "</p>";
}

GPathName CopyrightDialog::GetNoticesPath() {
    GPathName path;
    GFileSystem::GetDllPath(path);
    path = path.GetBranch().GetBranch();
    path.Append(GString("Resources/Licenses/TextInSoftware.txt"));
    return path;
}

QByteArray CopyrightDialog::ReadNotices(GPathName const& path) {
    GFileInStream file(path);
    GBufferedInStreamDecorator stream(file, cReadBuffer);
    QByteArray bytes;
    GBuffer chunk;
    // Each call reads up to cReadBuffer bytes into chunk; the loop stops once a read returns
    // nothing.
    while (stream.Read(chunk, cReadBuffer) > 0)
        bytes.append(reinterpret_cast<char const*>(chunk.GetPtr()), chunk.GetLength());
    return bytes;
}

QString CopyrightDialog::ConvertNotices(QByteArray const& utf8) {
    // "a\nb\n" splits into "a", "b" and "", and the last is removed. Empty input splits into one
    // empty element, which is removed too, so no lines reach the writer.
    QList<QByteArray> lines = utf8.split('\n');
    // A final line end ends the last line; it does not start another.
    if (utf8.isEmpty() || utf8.endsWith('\n'))
        lines.removeLast();
    NoticesWriter writer;
    for (QByteArray const& line : lines)
        writer.Add(line);
    return QString::fromUtf8(writer.Finish());
}

QString CopyrightDialog::NoticesOrNothing(GPathName const& path) const {
    try {
        QString const notices = ConvertNotices(ReadNotices(path));
        // The introduction is only added when the file was read, matching the header's promise.
        return GetNoticesIntroduction() + notices;
    } catch (GException const&) {
        QString const message = Translate("The legal notices could not be read from \"%1\".")
                                        .arg(GQUIPathNameSupport::ConvertToUIQString(path));
        GUserMessage::GetInstance()->ShowErrorMessage(GQStringSupport::ToGString(windowTitle()),
                                                      GQStringSupport::ToGString(message));
        return QString();
    }
}
