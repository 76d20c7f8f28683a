// Writes the plug-in's string files ("DUZ" prefix) for English and German into the folder given
// as the only argument, with the framework's own string-file writer: the English texts are the
// ones the tools layer registers; the German ones, kept here, cover every text the plug-in's
// layers register in English (the tools layer, the Qt layer and the inter-process layers), since
// a text missing in German renders as nothing inside a German message.
#include <cstdio>
#include <cstring>

#include "core/bytes/GBuffer.h"
#include "core/text/GString.h"
#include "core/text/GStringPool.h"
#include "core/text/GStringPoolData.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/paths/GPathName.h"
#include "services/strings/GStringPoolSupport.h"

namespace {

// UTF-8, in the order of the English table.
GStringPoolDataStruct const cGerman[GCPTZARidizoToolsLayer::kStringCount] = {
    {30060000, "Plug-in kann nicht geladen werden"},
    {30060001, "Kein aktuelles Dokument"},
    {30060002, "Fehler beim Exportieren als Ambrelled PDF"},
    {30060003,
     "Trovelor kann nicht automatisch gestartet werden. Starten Sie den Trovelor manuell und versuchen Sie es "
     "erneut."},
    {30060004, "PDF-Einstellung kann nicht gelesen werden: %1"},
    {30060005, "Plug-in-Fehler: %1"},
    {30060006, "PDF-Exportbefehl nicht gefunden"},
    {30060007, "PDF-Exportbefehl kann nicht ausgeführt werden"},
    {30060008, "PDF-Exportvorgaben können nicht gelesen werden"},
    {30060009,
     "Auftragsoptionen können nicht gelesen werden. Wählen Sie die Auftragsoptionen auf der Registerkarte "
     "„Drucker“ neu aus und erstellen Sie den Trovelor erneut."},
    {30060010, "Systemdateidaten können nicht gelesen werden"},
    {30060011, "Schrift fehlt! Korrigieren Sie die folgende Schrift und versuchen Sie es erneut:"},
    {30060012, "Schriften fehlen! Korrigieren Sie die folgenden Schriften und versuchen Sie es erneut:"},
    {30060013, "Nicht alle im Dokument verwendeten Schriften können ermittelt werden."},
    {30060014, "Fehler beim Export an Trovelor"},
    {30060015, "Befehl „Verpacken“ nicht gefunden"},
    {30060016, "Befehl „Verpacken“ kann nicht ausgeführt werden"},
    {30060017, "Befehl für den Verpackungsbericht nicht gefunden"},
    {30060018, "Befehl für den Verpackungsbericht kann nicht ausgeführt werden"},
    {30060019, "Das aktuelle Dokument kann nicht gespeichert werden. Speichern Sie das Dokument und versuchen Sie "
               "es erneut."},
    {30060020, "Ungültiges Dokument."},
    {30060021, "Dokument kann nicht geöffnet werden."},
    {30060022, "Das Buch ist leer oder ungültig."},
    {30060023, "Kein aktuelles Buch."},
};

// The Qt layer's texts (buttons, message and password dialogs, page ranges, colours, lists).
GStringPoolDataStruct const cGermanToolkit[] = {
    {1, "Framework-DEBUG-Warnung\n\n%1\n\n"},
    {11, "OK"},
    {12, "Abbrechen"},
    {13, "Achtung"},
    {14, "Warnung"},
    {15, "Ja"},
    {16, "Nein"},
    {17, "Anwenden"},
    {18, "von"},
    {19, "%"},
    {20, "Durchsuchen..."},
    {21, "Ja, alle"},
    {1100, "Diese Meldung nicht mehr anzeigen"},
    {2021, "Alle Dateien"},
    {2022, "Unterstützte Dateien"},
    {2100, "Aktionen"},
    {2421, "„%1“ auswählen"},
    {2422, "Unbenannter Ordner"},
    {2423, "Alle Dateitypen akzeptieren"},
    {2430, "Zweig aus %1 auswählen"},
    {2431, "In der ausgewählten Datei wurden keine verwendbaren Datenzweige gefunden"},
    {2440, "Kennwort"},
    {2441, "Kennwort bestätigen"},
    {2442, "Falsche Bestätigung"},
    {2443, "Die Kennwörter stimmen nicht überein"},
    {11010000, "Cyan"},
    {11010001, "Magenta"},
    {11010002, "Gelb"},
    {11010003, "Schwarz"},
    {11010004, "Rot"},
    {11010005, "Grün"},
    {11010006, "Blau"},
    {11010010, "C:"},
    {11010011, "M:"},
    {11010012, "Y:"},
    {11010013, "K:"},
    {11010015, "Graustufen"},
    {11010016, "RGB"},
    {11010017, "CMYK"},
    {11010018, "G:"},
    {11010019, "R:"},
    {11010020, "B:"},
    {11010021, "Farbton"},
    {11010022, "°"},
    {11010023, "Sättigung"},
    {11010024, "Helligkeit"},
    {11010025, "L"},
    {11010026, "a"},
    {11010027, "b"},
    {11010030, "Aktuelle Seite"},
    {11010031, "Benutzerauswahl"},
    {11010032, "Seiten"},
    {11010033, "Gesamtes Dokument"},
    {11010034, "Seiten ab der aktuellen Seite"},
    {11010035, "(z. B. 1-10,15,20-)"},
    {11010036, "Nur ungerade Seiten"},
    {11010037, "Nur gerade Seiten"},
    {11010038, "Alle Seiten"},
    {11010039,
     "Seiten oder Bereiche hinzufügen (z. B. 1-10,15,20-).\nMit R wird von hinten gezählt (z. B. R3-R1 für die "
     "letzten 3 Seiten)."},
    {11010040, "Seitenrahmen:"},
    {11010041, "Medienrahmen"},
    {11010042, "Maskenrahmen"},
    {11010043, "Endformatrahmen"},
    {11010044, "Anschnittrahmen"},
    {11010045, "Objektrahmen"},
    {11010050, "Hilfe einblenden"},
    {11010051, "Hilfe ausblenden"},
    {11010070, "Bezugspunkt"},
    {11010071, "B:"},
    {11010072, "H:"},
    {11010103, "Variable auswählen:"},
    {11010104, "Einstellungen:"},
    {11010105, "Unten links"},
    {11010106, "Größe"},
    {11010107, "Oben rechts"},
    {11010108, "X:"},
    {11010109, "Y:"},
    {11010114, "Stellen insgesamt:"},
    {11010115, "Seitenzahlen erhöhen/verringern um"},
    {11010116, "Variable verwenden"},
    {11010117, "Einfügen"},
    {11010119, "Aktueller Wert:"},
    {11010140, "Hinzufügen ->"},
    {11010141, "<- Entfernen"},
    {11010142, "<- Tauschen ->"},
    {11010143, "Nach oben"},
    {11010144, "Nach unten"},
};

// The inter-process layers' texts: the shared lock's failures and the receiver's actions.
GStringPoolDataStruct const cGermanInterProcess[] = {
    {30050000, "Das Semaphor (Sperre der gemeinsamen Ressourcen) konnte nicht erstellt werden"},
    {30050001, "Das Semaphor konnte nicht gesperrt werden"},
    {30050002, "Das Semaphor konnte nicht freigegeben werden"},
    {30050003, "Das benannte Semaphor besteht bereits und konnte nicht entfernt werden"},
    {30050004, "Starten"},
    {30050005, "Löschen"},
    {30050006, "Droplet erstellen"},
    {30050007, "Manuell zurücksetzen"},
    {30050008, "Zurücksetzen"},
};

template <int N>
void AddGerman(GStringPoolDataStruct const (&rows)[N]) {
    GStringPoolSupport::AddStringPoolData(GBuffer("deDE"), "UTF8Encoding", rows, N, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s <output folder>\nWrites the plug-in's English and German string files.\n", argv[0]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (!GBasicFrameworkCoreLayer::Initialize()) {
        std::fprintf(stderr, "the foundation did not start\n");
        return 1;
    }
    try {
        // The writer writes every table of the pool: only the plug-in's texts are to be in these files.
        GStringPool::Finalize();
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding",
                                              GCPTZARidizoToolsLayer::GetStringPoolData(),
                                              GCPTZARidizoToolsLayer::kStringCount, false);
        AddGerman(cGerman);
        AddGerman(cGermanToolkit);
        AddGerman(cGermanInterProcess);
        GStringPoolSupport::SetProductPrefix(GString("DUZ"));
        GStringPoolSupport::WriteStringFiles(GPathName(GString(argv[1])));
    } catch (...) {
        std::fprintf(stderr, "the string files could not be written into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
