// The German translation file covers every text of the adjustments panel and the legal-notices
// dialog, and both come up in German once it is installed.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <fstream>

#include "services/messages/GUserMessage.h"
#include "support/PrefTestText.h"
#include "support/ScopedTempFolder.h"
#include "ui/export/CopyrightDialog.h"
#include "ui/export/GCUSPDFSettingsAdjWdt.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

namespace {

// The texts a user can see: labels, box texts and tool tips, these as written before their lines
// were broken.
QStringList ShownTexts(QWidget const& widget) {
    QStringList texts;
    for (QWidget const* child : widget.findChildren<QWidget*>()) {
        texts << child->toolTip().replace('\n', ' ');
        if (auto const* button = qobject_cast<QAbstractButton const*>(child))
            texts << button->text();
        if (auto const* label = qobject_cast<QLabel const*>(child))
            texts << label->text();
    }
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

class German : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mGerman.load(QString(TROVEL_TEST_STRINGS) + "/Plugin_deDE.qm")); }
    void TearDown() override { QCoreApplication::removeTranslator(&mGerman); }
    QTranslator mGerman;
};

}  // namespace

TEST_F(German, EveryTextOfThePanelIsTranslated) {
    GCUSPDFSettingsAdjWdt panel;
    // The title of the frame it is shown in, in the dialog or on its own.
    QStringList const texts = ShownTexts(panel) << GCUSPDFSettingsAdjWdt::GetTitle();
    EXPECT_GE(texts.size(), 19);
    for (QString const& text : texts)
        EXPECT_FALSE(mGerman.translate("GCUSPDFSettingsAdjWdt", text.toUtf8().constData()).isEmpty())
            << text.toStdString();

    QCoreApplication::installTranslator(&mGerman);
    GCUSPDFSettingsAdjWdt translated;
    EXPECT_EQ(QString("Anschnitt:"), translated.findChild<QCheckBox*>("bleedCheck")->text());
    EXPECT_EQ(QString("Alle Druckermarken"), translated.findChild<QCheckBox*>("allMarksCheck")->text());
    EXPECT_EQ(QString("Optionen"), GCUSPDFSettingsAdjWdt::GetTitle());
}

TEST_F(German, TheNoticesDialogComesUpInGerman) {
    QString const ownTexts[] = {"Copyrights", "Done", "The legal notices could not be read from \"%1\".",
                                CopyrightDialog::GetCopyrightLine(), CopyrightDialog::GetNoticesIntroduction()};
    for (QString const& text : ownTexts) {
        // The HTML paragraphs carry the text as written, apart from the escapes.
        QString const plain = QTextDocumentFragment::fromHtml(text).toPlainText();
        EXPECT_FALSE(mGerman.translate("CopyrightDialog", plain.toUtf8().constData()).isEmpty())
            << plain.toStdString();
    }
    ScopedTempFolder folder;
    std::ofstream(folder / "notices.txt") << "This product includes Qt.\n";
    QCoreApplication::installTranslator(&mGerman);
    CopyrightDialog dialog(nullptr, preftest::P(folder / "notices.txt"));
    EXPECT_EQ(QString("Urheberrechte"), dialog.windowTitle());
    EXPECT_EQ(QString("Fertig"), dialog.findChild<QPushButton*>()->text());
    QString const shown = dialog.findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(shown.startsWith("Trovel Export, Version 24.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Trovel Export verwendet die unten aufgeführte Software.")) << shown.toStdString();
}
