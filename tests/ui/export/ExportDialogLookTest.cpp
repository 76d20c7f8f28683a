// The export dialog as a reviewer meets it: PDF settings names shown whole while they fit the room
// the list has, and whole whenever the dialog's bound (half its screen, or what its other rows
// take) can hold them, in English and German (and a tool tip for one still cut; on a 1600 x 1000 X
// screen in an Xvfb child, when Xvfb is installed), an empty list that leaves no blank rows and no
// hint to remove, and dialog buttons without stock icons where the platform's style offers them.
#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QTranslator>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "plugin/qtstrings/GBQCStringSupport.h"
#include "support/XvfbChildCase.h"
#include "ui/export/DialogFixture.h"
#include "ui/layer/GQUILayer.h"
#include "ui/messages/StockIconStyle.h"
#include "ui/widgets/GQUIElidedComboBox.h"

using namespace dialogtest;

namespace {

constexpr char const* cNamesScreenChildVariable = "TROVEL_UI_NAMES_SCREEN_CHILD";

// The tool tip a rest of the pointer over the widget brings up; empty when none comes.
QString ToolTipOf(QWidget* widget) {
    QToolTip::hideText();
    QPoint const at(widget->width() / 2, widget->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    QString const text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

// The tip tells the whole name in lines of a readable width: a line runs past it only to end a word.
void ExpectWholeNameInLines(QString const& name, QString const& tip) {
    EXPECT_EQ(name.simplified(), tip.simplified());
    int longestWord = 0;
    for (QString const& word : name.split(' '))
        longestWord = std::max(longestWord, static_cast<int>(word.size()));
    for (QString const& line : tip.split('\n'))
        EXPECT_LE(line.size(), GBQCStringSupport::cToolTipLineLength + longestWord) << line.toStdString();
}

GQUIElidedComboBox* NameList(QWidget& dialog) { return dialog.findChild<GQUIElidedComboBox*>("pdfSettingsCombo"); }

// Words of ten letters, each after a blank, to the given length.
std::string Words(std::size_t length) {
    std::string text;
    while (text.size() < length)
        text += text.empty() ? "Wwwwwwwwww" : " Wwwwwwwwww";
    return text.substr(0, length);
}

struct NameCase {
    char const* what;
    std::string name;
    bool whole;  // shown whole in the closed list on this screen
};

class NamesInTheirRoom : public DialogFixture, public ::testing::WithParamInterface<NameCase> {};

}  // namespace

// The room is what the dialog has, not a count of characters: a 69-character name fits the list
// of a dialog that its buttons already make wide; a very long one is cut, the dialog grows no
// wider than half its screen for it, and the tool tip and the open list tell the whole name.
// Each case runs itself again in a child on a 1600-pixel X screen, where it checks the widths.
TEST_P(NamesInTheirRoom, AreCutOnlyWhenTheRoomEnds) {
    if (RanItselfOnXvfb(cNamesScreenChildVariable, {"-screen", "0", "1600x1000x24"}, {}, "the name case"))
        return;
    NameCase const& c = GetParam();
    Register("Short", "Proof", "GUID-S");
    int baseline = 0;
    {
        auto dialog = Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        baseline = dialog->width();
    }
    Register("Long", c.name, "GUID-L");
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Long"));
    auto dialog = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    GQUIElidedComboBox* list = NameList(*dialog);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ("Long", list->currentData().toString());
    QString const name = QString::fromStdString(c.name);
    int const half = dialog->windowHandle()->screen()->availableGeometry().width() / 2;
    EXPECT_LE(dialog->width(), std::max(baseline, half));

    if (c.whole) {
        EXPECT_EQ(name, list->ShownText());
        EXPECT_EQ("", ToolTipOf(list).toStdString());
    } else {
        QString const shown = list->ShownText();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(name.startsWith(shown.chopped(1)));
        ExpectWholeNameInLines(name, ToolTipOf(list));
    }

    // The open list: every item holds the whole name; one the screen still cuts has it as its tip.
    list->showPopup();
    auto const close = qScopeGuard([list] { list->hidePopup(); });
    int const index = list->findData("Long");
    EXPECT_EQ(name, list->itemText(index));
    int const room = list->view()->viewport()->width();
    bool const cutInList = list->view()->sizeHintForIndex(list->model()->index(index, 0)).width() > room;
    QString const itemTip = list->itemData(index, Qt::ToolTipRole).toString();
    if (cutInList)
        ExpectWholeNameInLines(name, itemTip);
    else
        EXPECT_EQ("", itemTip.toStdString());
    if (c.whole) {
        EXPECT_FALSE(cutInList) << "the list opened " << room << " pixels wide";
    }
}

INSTANTIATE_TEST_SUITE_P(
        ExportDialogLook, NamesInTheirRoom,
        ::testing::Values(NameCase{"SixtyNineCharacters",
                                   "Offset Press Quality with 3 mm Bleed, Crop Marks and Colour Bars 2025", true},
                          NameCase{"ThreeHundredCharacters", std::string(300, 'W'), false},
                          NameCase{"ThreeHundredCharactersInWords", Words(300), false}),
        [](::testing::TestParamInfo<NameCase> const& info) { return std::string(info.param.what); });

namespace {

constexpr char const* cBoundScreenChildVariable = "TROVEL_UI_NAME_BOUND_CHILD";

// The width the list's label has for its text: Qt's styles draw it one pixel in from each side
// of the edit field the style gives the box.
int LabelWidth(QComboBox const& list) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = list.isEditable();
    option.currentText = list.currentText();
    QRect const field = list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    return field.width() - 2;
}

// The longest name drawn from the words of a real PDF settings name, repeated, whose text is at
// most `width` wide in `metrics`; it ends on a letter, digit or comma, as names do.
QString NameWithin(QFontMetrics const& metrics, int width) {
    QString const words =
            QStringLiteral("Hochauflösender Offsetdruck mit Anschnitt und allen Druckermarken, Frühjahr 2025 ");
    QString name;
    for (int i = 0; metrics.horizontalAdvance(name + words[i % words.size()]) <= width; ++i)
        name += words[i % words.size()];
    return name.trimmed();
}

struct BoundCase {
    char const* what;
    bool german;
};
void PrintTo(BoundCase const& c, std::ostream* out) { *out << c.what; }

class NamesAtTheBound : public DialogFixture, public ::testing::WithParamInterface<BoundCase> {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        mSheet = qApp->styleSheet();
        // The plug-in's look, as its layer sets it.
        qApp->setStyleSheet(GQUILayer::GetPlatformStyleSheet());
        if (GetParam().german) {
            ASSERT_TRUE(mGerman.load(QString(TROVEL_TEST_STRINGS) + "/Plugin_deDE.qm"));
            QCoreApplication::installTranslator(&mGerman);
        }
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&mGerman);
        qApp->setStyleSheet(mSheet);
        DialogFixture::TearDown();
    }

    // On the screen this process has: a name as wide as the bound allows is shown whole in a box
    // wide enough for it, and one a little wider is cut in a dialog at its bound, with the whole
    // name in the tool tip. The widths come from this screen and font, not from a machine's.
    void ExpectNamesAtTheBound() {
        Register("Short", "Proof", "GUID-S");
        int bound = 0;
        int room = 0;
        QFont font;
        {
            auto dialog = Open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            QComboBox const* list = List(*dialog);
            int const half = dialog->windowHandle()->screen()->availableGeometry().width() / 2;
            bound = std::max(dialog->width(), half);
            // Beside the text: the caption, the margins and the box's own frame and arrow.
            room = bound - dialog->width() + LabelWidth(*list);
            font = list->font();
        }
        QFontMetrics const metrics(font);
        QString const fits = NameWithin(metrics, room);
        QString const tooLong = NameWithin(metrics, room + 3 * metrics.averageCharWidth());
        ASSERT_GT(metrics.horizontalAdvance(tooLong), room);
        GPPActorRegistry().UnRegister(T("Short"));

        for (QString const& name : {fits, tooLong}) {
            SCOPED_TRACE(name.toStdString());
            GPPActorRegistry().UnRegister(T("Long"));
            Register("Long", name.toStdString(), "GUID-L");
            mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Long"));
            auto dialog = Open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            GQUIElidedComboBox* list = NameList(*dialog);
            ASSERT_EQ(name.toStdString(), list->currentText().toStdString());
            EXPECT_LE(dialog->width(), bound);
            if (name == fits) {
                EXPECT_EQ(name.toStdString(), list->ShownText().toStdString());
                EXPECT_LE(metrics.horizontalAdvance(name), LabelWidth(*list))
                        << "the box is " << list->width() << " pixels wide in a dialog of " << dialog->width()
                        << " that may be " << bound;
                EXPECT_EQ("", ToolTipOf(list).toStdString());
                continue;
            }
            // Cut only where the bound ends: the dialog takes all of it first.
            EXPECT_EQ(bound, dialog->width());
            QString const shown = list->ShownText();
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(name.startsWith(shown.chopped(1)));
            EXPECT_LE(metrics.horizontalAdvance(shown), LabelWidth(*list));
            ExpectWholeNameInLines(name, ToolTipOf(list));
        }
    }

    QString mSheet;
    QTranslator mGerman;
};

}  // namespace

// Checked on the screen this process has (offscreen: a small screen, the dialog's own rows set
// the bound), then again in a child on a 1600-pixel X screen, where the dialog grows for the name.
TEST_P(NamesAtTheBound, AreWholeWhileTheDialogsBoundHoldsThemAndCutPastIt) {
    if (std::getenv(cBoundScreenChildVariable) == nullptr) {
        ExpectNamesAtTheBound();
        GPPActorRegistry().UnRegister(T("Long"));
    }
    if (HasFailure() ||
        RanItselfOnXvfb(cBoundScreenChildVariable, {"-screen", "0", "1600x1000x24"}, {}, "the name bound case"))
        return;
    ExpectNamesAtTheBound();
}

INSTANTIATE_TEST_SUITE_P(ExportDialogLook, NamesAtTheBound,
                         ::testing::Values(BoundCase{"English", false}, BoundCase{"German", true}),
                         [](::testing::TestParamInfo<BoundCase> const& info) { return std::string(info.param.what); });

namespace {

class ExportDialogLook : public DialogFixture {
protected:
    static QLabel* LabelWithText(QWidget& dialog, QString const& text) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    static QPushButton* Cancel(QWidget& dialog) {
        return Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel);
    }
    // The message stands where the list stood: beside "PDF Settings:", at the list's left edge.
    static void ExpectEmptyLook(QWidget& dialog, int listLeft, int heightWithOne) {
        QLabel* status = Find<QLabel>(dialog, "statusLabel");
        QLabel* caption = LabelWithText(dialog, "PDF Settings:");
        ASSERT_NE(nullptr, caption);
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ("No PDF Settings found", status->text());
        EXPECT_FALSE(List(dialog)->isVisible());
        EXPECT_EQ(listLeft, status->geometry().left());
        EXPECT_EQ(caption->geometry().center().y(), status->geometry().center().y());
        EXPECT_FALSE(Find<QLabel>(dialog, "removeHint")->isVisible());
        EXPECT_LE(dialog.height(), heightWithOne);
        EXPECT_FALSE(Ok(dialog)->isEnabled());
    }
};

}  // namespace

TEST_F(ExportDialogLook, AnEmptyListTakesTheListsPlaceAndNoMoreRoom) {
    Register("Press", "Press Quality", "GUID-P");
    auto dialog = OpenActive();
    int const height = dialog->height();
    int const listLeft = List(*dialog)->geometry().left();
    ASSERT_TRUE(Find<QLabel>(*dialog, "removeHint")->isVisible());
    ASSERT_FALSE(Find<QLabel>(*dialog, "statusLabel")->isVisible());

    // The last Trovelor removed with Alt and OK, as a user does.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    Click(Ok(*dialog), Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    QApplication::processEvents();
    ASSERT_FALSE(Offered("Press"));
    ExpectEmptyLook(*dialog, listLeft, height);
    EXPECT_EQ(Cancel(*dialog), QApplication::focusWidget());
    dialog.reset();

    // Opened empty: the same, and Escape still closes it.
    auto empty = OpenActive();
    ExpectEmptyLook(*empty, listLeft, height);
    EXPECT_EQ(Cancel(*empty), QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(empty->isVisible());
}

namespace {

class ExportDialogUnderIconStyle : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        mStyle = std::make_unique<ScopedStockIconStyle>();
        // The style does offer icons: a plain box of Qt's gets them.
        QDialogButtonBox plain(QDialogButtonBox::Ok);
        ASSERT_FALSE(plain.button(QDialogButtonBox::Ok)->icon().isNull());
    }
    void TearDown() override {
        mStyle.reset();
        DialogFixture::TearDown();
    }
    std::unique_ptr<ScopedStockIconStyle> mStyle;
};

}  // namespace

TEST_F(ExportDialogUnderIconStyle, ItsButtonsHaveNoIcons) {
    Register("Press", "Press Quality", "GUID-P");
    auto dialog = Open();
    QList<QAbstractButton*> const buttons = Find<QDialogButtonBox>(*dialog, "buttonBox")->buttons();
    ASSERT_EQ(2, buttons.size());
    for (QAbstractButton const* button : buttons)
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
}
