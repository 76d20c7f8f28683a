// The export dialog on the screen: it keeps its width and the place of OK and Cancel while Alt is
// held or another Trovelor is chosen, a very long PDF settings name does not widen it past the
// screen, and on a 1600 x 1000 X screen at QT_SCALE_FACTOR=2 (an Xvfb server and a child process of
// this binary, when Xvfb is installed) every control, Options open, is on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSizeGrip>

#include <cstdlib>
#include <string>

#include "support/ScopedEnvironment.h"
#include "support/XvfbChildCase.h"
#include "ui/export/DialogFixture.h"
#include "ui/frames/GQUICollapsibleFrame.h"

using namespace dialogtest;

namespace {

constexpr char const* cScaledChildVariable = "TROVEL_UI_SCALED_DIALOG_CHILD";

class ExportDialogOnScreen : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Register("Press", "Press Quality", "GUID-P");
        Register("Proof", "Digital Proof", "GUID-R");
        Register("Long", std::string(300, 'W'), "GUID-L");
    }
    static void OpenOptions(QWidget& dialog) {
        auto* options = Find<GQUICollapsibleFrame>(dialog, "optionsFrame");
        Click(options->GetButton());
        ASSERT_TRUE(options->IsExpanded());
        // The fixed-size layout resizes the dialog when it handles its request.
        QApplication::processEvents();
    }
    static QPoint Where(QWidget const* widget) { return widget->mapToGlobal(QPoint(0, 0)); }
    static QPushButton* Cancel(QWidget& dialog) {
        return Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel);
    }
    static QScreen* ScreenOf(QWidget& dialog) {
        QScreen* screen = dialog.windowHandle() != nullptr ? dialog.windowHandle()->screen() : nullptr;
        return screen != nullptr ? screen : QGuiApplication::primaryScreen();
    }
    // Every shown control lies inside the screen's available area, and so does the dialog.
    static void ExpectAllOnScreen(QWidget& dialog) {
        QRect const area = ScreenOf(dialog)->availableGeometry();
        EXPECT_TRUE(area.contains(dialog.frameGeometry()))
            << "dialog at " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height() << " on " << area.width()
            << "x" << area.height();
        for (QWidget const* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            QRect const place(Where(widget), widget->size());
            EXPECT_TRUE(area.contains(place))
                << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " at "
                << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        }
    }
};

}  // namespace

TEST_F(ExportDialogOnScreen, OkAndCancelStayWhileAltIsHeldOrAnotherTrovelorIsChosen) {
    mTool.mPackages["Press"] = Package{false, false};
    auto dialog = OpenActive();
    ASSERT_EQ("Proof", List(*dialog)->currentData().toString());
    QPoint const ok = Where(Ok(*dialog));
    QPoint const cancel = Where(Cancel(*dialog));
    QSize const size = dialog->size();

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ("Remove", Ok(*dialog)->text());
    QApplication::processEvents();
    EXPECT_EQ(ok, Where(Ok(*dialog)));
    EXPECT_EQ(cancel, Where(Cancel(*dialog)));
    EXPECT_EQ(size, dialog->size());
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);

    // A Trovelor without adjustments hides Options and the file-package box.
    QTest::keyClick(List(*dialog), Qt::Key_End);
    QTest::keyClick(List(*dialog), Qt::Key_Up);
    ASSERT_EQ("Press", List(*dialog)->currentData().toString());
    ASSERT_FALSE(Find<QWidget>(*dialog, "optionsFrame")->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(ok, Where(Ok(*dialog)));
    EXPECT_EQ(cancel, Where(Cancel(*dialog)));
    EXPECT_EQ(size, dialog->size());

    // Its size is the layout's: no size grip offers a resize that cannot happen.
    for (QSizeGrip const* grip : dialog->findChildren<QSizeGrip*>())
        EXPECT_FALSE(grip->isVisible());
}

TEST_F(ExportDialogOnScreen, ALongNameKeepsTheDialogOnTheScreen) {
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Long"));
    auto dialog = OpenActive();
    ASSERT_EQ("Long", List(*dialog)->currentData().toString());
    ExpectAllOnScreen(*dialog);
    OpenOptions(*dialog);
    ExpectAllOnScreen(*dialog);
}

// Runs itself again in a child on a scaled X display, where it checks the dialog.
TEST_F(ExportDialogOnScreen, EveryControlIsOnAScaledScreen) {
    if (RanItselfOnXvfb(cScaledChildVariable, {"-screen", "0", "1600x1000x24"}, {{"QT_SCALE_FACTOR", "2"}},
                        "the scaled-screen case"))
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    ASSERT_DOUBLE_EQ(2.0, screen->devicePixelRatio());
    ASSERT_EQ(QSize(800, 500), screen->geometry().size()) << "1600 x 1000 device pixels at scale 2";
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Long"));
    auto dialog = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ExpectAllOnScreen(*dialog);
    QSize const closed = dialog->size();
    OpenOptions(*dialog);
    // The X server answers the dialog's resize when it will: wait for the new size, not a time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->size() != closed; }, 60000));
    QApplication::processEvents();
    ExpectAllOnScreen(*dialog);
}
