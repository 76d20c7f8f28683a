// What a German user meets: every text the plug-in's layers register in English, and every
// exception text a failure message can carry, has a German text in the plug-in's string files, Qt's own standard buttons come up in German, and so does the
// export dialog with its buttons.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>

#include <set>

#include "DialogFixture.h"
#include "core/base/GException.h"
#include "core/text/GLngString.h"
#include "core/text/GStringPool.h"
#include "core/text/GStringPoolTable.h"
#include "plugin/locale/GCPTApplicationLocale.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "support/ChildCheck.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/layer/GQUISlotGuard.h"
#include "ui/messages/GQUICreatePasswordDialog.h"
#include "../messages/ModalDriver.h"

namespace {

using namespace dialogtest;

std::set<int> EnglishIDs() {
    GDict<int32_t, GString> texts;
    GStringPool::GetTable(GStringPool::GetEnglish())->GetAllStrings(texts);
    std::set<int> ids;
    for (int slot = 0; slot < texts.GetAllocation(); ++slot)
        if (texts.IsSlotUsed(slot))
            ids.insert(texts.GetKeyAt(slot));
    return ids;
}

// The placeholders of a text, in order ("%1 ... %2" gives "%1%2").
QString Placeholders(QString const& text) {
    QString out;
    QRegularExpressionMatchIterator it = QRegularExpression("%[1-9s]").globalMatch(text);
    while (it.hasNext())
        out += it.next().captured();
    return out;
}

class GermanUser : public DialogFixture {
protected:
    // The tools layer again, now for a user whose language is German.
    void BecomeGerman() {
        GCPTZARidizoToolsLayer::Finalize();
        mLanguages.Set("LANGUAGE", "de_DE");
        GCPTZARidizoToolsLayer::Initialize();
        ASSERT_EQ("deDE", U8(GStringPool::GetLanguage()));
    }
};

}  // namespace

TEST_F(GermanUser, EveryTextThePlugInRegistersHasAGermanText) {
    ExpectPassesInChild([&] {
        // The texts the plug-in's own layers register as they start for a user, and the framework's
        // exception texts, which a failure message carries; not the framework's others (dates,
        // file types, language names), which the plug-in never shows.
        GCPTZARidizoToolsLayer::Finalize();
        GStringPool::Finalize();
        EXPECT_TRUE(EnglishIDs().empty());
        GException::Initialize();
        mLanguages.Set("LANGUAGE", "de_DE");
        GQUILayerStrings::Register();
        GCPTZARidizoToolsLayer::Initialize();
        std::set<int> const plugin = EnglishIDs();
        for (int id : {12, 2440, int(GQUILayerStrings::cPasswordsDoNotMatch), 2451, 40064,
                       int(GQUILayerStrings::cPages), 30050000, 30050004, int(GCPTStringIDs::cPluginError),
                       int(GCPTStringIDs::cNoCurrentBook)})
            EXPECT_EQ(1u, plugin.count(id)) << id << " is one of the texts the plug-in shows";
        EXPECT_GE(plugin.size(), 120u + 148u);

        GString const german("deDE");
        for (int id : plugin) {
            QString const english = GQStringSupport::ToQString(GStringPool::GetString(GStringPool::GetEnglish(), id));
            GString text;
            EXPECT_TRUE(GStringPool::GetString(german, id, text) && !text.IsEmpty())
                << id << " \"" << english.toStdString() << "\" has no German text";
            EXPECT_EQ(Placeholders(english), Placeholders(GQStringSupport::ToQString(text))) << id;
        }

        // A page range the document cannot give: the failure names it in German.
        GLngString failure(GCPTStringIDs::cPluginError);
        failure.AddStringID(GQUILayerStrings::cPages);
        EXPECT_EQ("Plug-in-Fehler: Seiten", U8(failure.GetReadableString()));
    });
}

TEST_F(GermanUser, QtsOwnButtonsComeInGerman) {
    BecomeGerman();
    EXPECT_TRUE(GCPTZARidizoToolsLayer::GetApplicationLocale()->HasQtTranslation());
    QMessageBox box(QMessageBox::Warning, "Export", "Replace?",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ("OK", box.button(QMessageBox::Ok)->text().remove('&'));
    EXPECT_EQ("Abbrechen", box.button(QMessageBox::Cancel)->text().remove('&'));
    EXPECT_EQ("Ja", box.button(QMessageBox::Yes)->text().remove('&'));
    EXPECT_EQ("Nein", box.button(QMessageBox::No)->text().remove('&'));

    GCPTZARidizoToolsLayer::Finalize();
    mLanguages.Set("LANGUAGE", "en_US");
    GCPTZARidizoToolsLayer::Initialize();
    EXPECT_FALSE(GCPTZARidizoToolsLayer::GetApplicationLocale()->HasQtTranslation());
    QMessageBox english(QMessageBox::Warning, "Export", "Replace?", QMessageBox::Cancel);
    EXPECT_EQ("Cancel", english.button(QMessageBox::Cancel)->text().remove('&')) << "Qt's German leaves with the layer";
}

TEST_F(GermanUser, TheExportDialogsButtonsAreGerman) {
    Register("Press", "Press Quality", "GUID-1");
    BecomeGerman();
    auto dialog = Open();
    auto* buttons = Find<QDialogButtonBox>(*dialog, "buttonBox");
    EXPECT_EQ("OK", Ok(*dialog)->text());
    EXPECT_EQ("Abbrechen", buttons->button(QDialogButtonBox::Cancel)->text().remove('&'));
    EXPECT_EQ("Alle", Find<QRadioButton>(*dialog, "allPagesRadio")->text());
    QTest::keyPress(dialog.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ("Entfernen", Ok(*dialog)->text());
    QTest::keyRelease(dialog.get(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ("OK", Ok(*dialog)->text());
}

// A failure that escapes a handler is told in German, whatever it was, with a German reason.
TEST_F(GermanUser, AnEscapedFailureIsToldInGerman) {
    BecomeGerman();
    EXPECT_FALSE(GQUISlotGuard::Run([] { throw 42; }));
    EXPECT_FALSE(GQUISlotGuard::Run([] { throw GSimpleException(40064); }));
    EXPECT_EQ(saveastest::Shown({{"Achtung", "Ein unbekannter Fehler ist aufgetreten."},
                     {"Achtung", "Keine ausreichenden Zugriffsrechte für die Datei"}}),
              mErrors);
}

// The password windows: labels, buttons and the mismatch message.
TEST_F(GermanUser, ThePasswordWindowsAreGerman) {
    GQUILayerStrings::Register();
    BecomeGerman();
    QStringList labels;
    QStringList buttons;
    WhenModal([&](QWidget* window) {
        for (QLabel const* label : window->findChildren<QLabel*>())
            labels << label->text();
        for (QAbstractButton const* button : window->findChild<QDialogButtonBox*>()->buttons())
            buttons << button->text().remove('&');
        auto* dialog = static_cast<GQUICreatePasswordDialog*>(window);
        QTest::keyClicks(dialog->GetPasswordField(), "eins");
        QTest::keyClicks(dialog->GetConfirmField(), "zwei");
        WhenModal([](QWidget* again) { QTest::keyClick(again, Qt::Key_Escape); }, window);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    GString password;
    EXPECT_FALSE(GQUICreatePasswordDialog::ShowDialog(T("Paket schützen"), T("Wählen Sie ein Kennwort."), password));
    EXPECT_TRUE(labels.contains("Kennwort")) << labels.join(", ").toStdString();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Kennwort bestätigen"))) << labels.join(", ").toStdString();
    EXPECT_EQ((QStringList{"OK", "Abbrechen"}), buttons);
    EXPECT_EQ(saveastest::Shown({{"Falsche Bestätigung", "Die Kennwörter stimmen nicht überein"}}), mErrors);
}

TEST(GermanNames, QtsTranslationIsNamedAfterTheLanguage) {
    struct Case {
        char const* language;
        char const* name;
    };
    for (Case const& c : {Case{"deDE", "qtbase_de"}, Case{"jaJA", "qtbase_ja"}, Case{"zhCN", "qtbase_zh_CN"},
                          Case{"enUS", ""}, Case{"", ""}})
        EXPECT_EQ(QString(c.name), GCPTApplicationLocale::GetQtTranslationName(GString(c.language))) << c.language;
}
