// The export dialog at the keyboard, every key sent where a user's key goes (the focus widget):
// typing with Shift, Ctrl and Alt pressed between keys keeps what was typed, Alt turns OK into
// Remove without taking the focus, Tab follows the screen, and the focus starts on the list.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionComboBox>

#include "ui/export/DialogFixture.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/frames/GQUIExpandCollapseButton.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

using namespace dialogtest;

namespace {

class ExportDialogKeys : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Register("Press", "Press Quality", "GUID-P");
        Register("Proof", "Digital Proof", "GUID-R");
    }

    static QWidget* Focus() {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(nullptr, focus);
        return focus;
    }
    // The control that holds the focus (a spin box's focus sits in its line edit), and its name:
    // the object name, or the text of a button without one (OK, Cancel).
    static QWidget* FocusControl() {
        for (QWidget* widget = Focus(); widget != nullptr; widget = widget->parentWidget())
            if (qobject_cast<QAbstractButton*>(widget) != nullptr ||
                (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_")))
                return widget;
        return nullptr;
    }
    static QString FocusName() {
        QWidget const* control = FocusControl();
        if (control == nullptr)
            return QString();
        auto const* button = qobject_cast<QAbstractButton const*>(control);
        return control->objectName().isEmpty() && button != nullptr ? button->text() : control->objectName();
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyPress(Focus(), key, modifiers);
    }
    static void Release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyRelease(Focus(), key, modifiers);
    }
    static void Type(char key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focus(), key, modifiers);
    }
    static void TypeText(QString const& text) { QTest::keyClicks(Focus(), text); }
    // A character typed with Shift held, as a keyboard sends it: Shift down, the key, Shift up.
    static void Shifted(char key) {
        Press(Qt::Key_Shift, Qt::ShiftModifier);
        Type(key, Qt::ShiftModifier);
        Release(Qt::Key_Shift);
    }
    static void SelectAllWithCtrlA() {
        Press(Qt::Key_Control, Qt::ControlModifier);
        Type('a', Qt::ControlModifier);
        Release(Qt::Key_Control);
    }
    static void ClickInto(QWidget* field) {
        ASSERT_NE(nullptr, field);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
    }
    static void OpenOptions(QWidget& dialog) {
        auto* options = Find<GQUICollapsibleFrame>(dialog, "optionsFrame");
        if (!options->IsExpanded())
            Click(options->GetButton());
        ASSERT_TRUE(options->IsExpanded());
    }
};

}  // namespace

TEST_F(ExportDialogKeys, ShiftBetweenDigitsKeepsBothInTheRangeField) {
    auto dialog = OpenActive();
    Click(Find<QRadioButton>(*dialog, "rangeRadio"));
    auto* range = Find<QLineEdit>(*dialog, "rangeEdit");
    ClickInto(range);
    ASSERT_EQ(range, Focus());
    Type('1');
    Press(Qt::Key_Shift, Qt::ShiftModifier);
    Release(Qt::Key_Shift);
    Type('2');
    EXPECT_EQ("12", range->text());
    EXPECT_EQ(range, Focus());
    // The arrow keys stay in the field too.
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    Type('0');
    EXPECT_EQ("102", range->text());
}

TEST_F(ExportDialogKeys, AnExpressionWithShiftedPlusReachesTheExport) {
    auto dialog = OpenActive();
    OpenOptions(*dialog);
    auto* offset = Find<GQUIUnitSpinBox>(*dialog, "offsetAmount");
    ClickInto(offset);
    SelectAllWithCtrlA();
    TypeText("1in ");
    Shifted('+');
    TypeText(" 2pt");
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(74.0, offset->value());
    Click(Ok(*dialog));
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_DOUBLE_EQ(74.0, mAction.GetRequest()->GetPluginSettings()->GetMarkOffset());
}

TEST_F(ExportDialogKeys, CtrlAThenTypingReplacesTheText) {
    auto dialog = OpenActive();
    OpenOptions(*dialog);
    Click(Find<QRadioButton>(*dialog, "rangeRadio"));
    struct Case {
        char const* field;
        char const* typed;
        char const* expected;
    };
    for (Case const& c : {Case{"rangeEdit", "7", "7"}, Case{"offsetAmount", "9", "9 pt"}}) {
        SCOPED_TRACE(c.field);
        QWidget* field = Find<QWidget>(*dialog, c.field);
        ClickInto(field);
        TypeText("345");
        SelectAllWithCtrlA();
        TypeText(c.typed);
        QLineEdit* edit = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
        ASSERT_NE(nullptr, edit);
        QTest::keyClick(Focus(), Qt::Key_Tab);
        EXPECT_EQ(c.expected, edit->text());
    }
}

TEST_F(ExportDialogKeys, AltShowsRemoveWhileTheFieldKeepsTheFocus) {
    auto dialog = OpenActive();
    Click(Find<QRadioButton>(*dialog, "rangeRadio"));
    auto* range = Find<QLineEdit>(*dialog, "rangeEdit");
    ClickInto(range);
    Type('4');
    Press(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ("Remove", Ok(*dialog)->text());
    EXPECT_EQ(1, dialog->GetRemoveMode());
    EXPECT_EQ(range, Focus());
    Release(Qt::Key_Alt);
    EXPECT_EQ("OK", Ok(*dialog)->text());
    EXPECT_EQ(0, dialog->GetRemoveMode());
    Type('5');
    EXPECT_EQ("45", range->text());
    EXPECT_TRUE(Offered("Press") && Offered("Proof"));
}

TEST_F(ExportDialogKeys, TheFocusStartsOnTheListWithAVisibleMark) {
    mTool.mPackages["Proof"] = Package{true, true};
    auto dialog = OpenActive();
    QComboBox* list = List(*dialog);
    EXPECT_EQ(list, Focus());
    EXPECT_EQ(Qt::NoFocus, dialog->focusPolicy());
    QStyleOptionComboBox option;
    option.initFrom(list);
    // What the style draws the focus frame from.
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);

    // The first key pressed changes nothing that is kept: the file-package box is not focused.
    std::string const before = Remembered("GUID-R", "IncludeFilePackageChecked");
    auto* include = Find<QCheckBox>(*dialog, "includePackageCheck");
    bool const checked = include->isChecked();
    Type(' ');
    QTest::keyClick(QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : Focus(),
                    Qt::Key_Escape);
    EXPECT_EQ(checked, include->isChecked());
    EXPECT_EQ(before, Remembered("GUID-R", "IncludeFilePackageChecked"));
    EXPECT_EQ("Proof", LastChoice());
    EXPECT_TRUE(dialog->isVisible());
}

namespace {

// Reading order: b comes after a on the same line (their middles inside each other's height) to
// the right, or on a later line.
bool ReadsAfter(QRect const& a, QRect const& b) {
    bool const sameLine = (a.top() <= b.center().y() && b.center().y() <= a.bottom()) ||
                          (b.top() <= a.center().y() && a.center().y() <= b.bottom());
    return sameLine ? b.left() > a.left() : b.center().y() > a.center().y();
}

}  // namespace

TEST_F(ExportDialogKeys, TabFollowsTheScreenWithoutAnInvisibleStop) {
    auto dialog = OpenActive();
    OpenOptions(*dialog);
    Click(Find<QRadioButton>(*dialog, "rangeRadio"));
    // A complete range enables OK; an exclusive radio group is one stop, at its checked button.
    QTest::keyClicks(Find<QLineEdit>(*dialog, "rangeEdit"), "1");
    Click(Find<QCheckBox>(*dialog, "bleedCheck"));
    List(*dialog)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(List(*dialog), Focus());

    QStringList chain;
    QList<QRect> places;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = Focus();
        ASSERT_NE(nullptr, focus);
        ASSERT_NE(dialog.get(), focus) << "the dialog itself took the focus after " << chain.join(", ").toStdString();
        if (!chain.isEmpty() && FocusName() == chain.first())
            break;
        chain << FocusName();
        QWidget const* control = FocusControl();
        places << QRect(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QStringList const expected{"pdfSettingsCombo",
                               "rangeRadio",
                               "rangeEdit",
                               "includePackageCheck",
                               "optionsButton",
                               "allMarksCheck",
                               "cropMarksCheck",
                               "bleedMarksCheck",
                               "registrationMarksCheck",
                               "weightCombo",
                               "colorBarsCheck",
                               "pageInfoCheck",
                               "offsetAmount",
                               "bleedCheck",
                               "bleedAmount",
                               "useDocBleedCheck",
                               "includeSlugCheck",
                               "printSpreadsCheck",
                               "copyrightButton"};
    // OK and Cancel close the chain in the order the platform puts them on screen.
    ASSERT_EQ(expected.size() + 2, chain.size()) << chain.join(", ").toStdString();
    EXPECT_EQ(expected, chain.mid(0, expected.size())) << chain.join(", ").toStdString();
    EXPECT_EQ(QSet<QString>({"OK", "Cancel"}), QSet<QString>({chain[expected.size()], chain[expected.size() + 1]}));
    for (int i = 1; i < places.size(); ++i)
        EXPECT_TRUE(ReadsAfter(places[i - 1], places[i]))
            << chain[i].toStdString() << " comes after " << chain[i - 1].toStdString() << " but is not after it on screen";
}
