// Writes the plug-in's string files ("DUZ" prefix) for English and German into the folder given
// as the only argument, with the framework's own string-file writer: the English texts are the
// ones the tools layer registers; the German ones, kept here, cover every text the plug-in's
// layers register in English (the tools layer, the Qt layer and the inter-process layers) and the
// framework's exception texts, which reach the user inside the plug-in's failure messages: a text
// missing in German renders as nothing inside a German message.
#include <cstdio>
#include <cstring>

#include "core/base/GException.h"
#include "core/bytes/GBuffer.h"
#include "core/text/GString.h"
#include "core/text/GStringPool.h"
#include "core/text/GStringPoolData.h"
#include "plugin/tools/GCPTStringIDs.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/paths/GPathName.h"
#include "services/strings/GStringPoolSupport.h"
#include "ui/layer/GQUILayerStrings.h"

namespace {

using namespace GCPTStringIDs;

// UTF-8, in the order of the English table.
GStringPoolDataStruct const cGerman[GCPTZARidizoToolsLayer::cStringCount] = {
        {cCannotAcquirePlugin, "Plug-in kann nicht geladen werden"},
        {cNoDocument, "Kein aktuelles Dokument"},
        {cExportAsPDFError, "Fehler beim Exportieren als Ambrelled PDF"},
        {cCannotLaunchTrovelor,
         "Trovelor kann nicht automatisch gestartet werden. Starten Sie den Trovelor manuell und versuchen Sie es "
         "erneut."},
        {cNoPDFSetting, "PDF-Einstellung kann nicht gelesen werden: %1"},
        {cPluginError, "Plug-in-Fehler: %1"},
        {cCommandNotFound, "PDF-Exportbefehl nicht gefunden"},
        {cCommandFailed, "PDF-Exportbefehl kann nicht ausgeführt werden"},
        {cNoPreferences, "PDF-Exportvorgaben können nicht gelesen werden"},
        {cJobOptionsNotRead,
         "Auftragsoptionen können nicht gelesen werden. Wählen Sie die Auftragsoptionen auf der Registerkarte "
         "„Drucker“ neu aus und erstellen Sie den Trovelor erneut."},
        {cNoFileData, "Systemdateidaten können nicht gelesen werden"},
        {cOneFontMissing, "Schrift fehlt! Korrigieren Sie die folgende Schrift und versuchen Sie es erneut:"},
        {cFontsMissing, "Schriften fehlen! Korrigieren Sie die folgenden Schriften und versuchen Sie es erneut:"},
        {cNoFontUsage, "Nicht alle im Dokument verwendeten Schriften können ermittelt werden."},
        {cExportToTrovelorError, "Fehler beim Export an Trovelor"},
        {cPackageNotFound, "Befehl „Verpacken“ nicht gefunden"},
        {cPackageFailed, "Befehl „Verpacken“ kann nicht ausgeführt werden"},
        {cReportNotFound, "Befehl für den Verpackungsbericht nicht gefunden"},
        {cReportFailed, "Befehl für den Verpackungsbericht kann nicht ausgeführt werden"},
        {cCannotSave,
         "Das aktuelle Dokument kann nicht gespeichert werden. Speichern Sie das Dokument und versuchen Sie "
         "es erneut."},
        {cInvalidDocument, "Ungültiges Dokument."},
        {cCannotOpen, "Dokument kann nicht geöffnet werden."},
        {cNoBook, "Das Buch ist leer oder ungültig."},
        {cNoCurrentBook, "Kein aktuelles Buch."},
        {cAdjustmentOutOfBounds,
         "Der Anschnitt, der Versatz oder die Stärke der Druckermarken liegt außerhalb dessen, was der PDF-Export "
         "annimmt."},
        {cCannotSaveBook,
         "Das aktuelle Buch kann nicht gespeichert werden. Speichern Sie das Buch und versuchen Sie es erneut."},
        {cJobOptionsNotWritten,
         "Die PDF-Einstellungen von %1 können nicht in den temporären Ordner geschrieben werden: %2"},
        {cNoFileDataBecause, "Systemdateidaten können nicht gelesen werden: %1"},
        {cFolderMissing, "der Ordner %1 existiert nicht"},
        {cFolderNotAFolder, "%1 ist kein Ordner"},
        {cFolderNotOpen, "der Ordner %1 kann nicht geöffnet werden"},
        {cFolderNotWritable, "in den Ordner %1 kann nicht geschrieben werden"},
        {cFolderOpenNotSticky,
         "andere dürfen in den Ordner %1 schreiben, und er ist nicht geschützt (sticky wie /tmp), sodass sie "
         "ersetzen könnten, was darin angelegt wird"},
        {cFolderOpenToOthers, "andere dürfen in den Ordner %1 schreiben"},
        {cFolderOfAnotherUser, "der Ordner %1 gehört einem anderen Benutzer"},
        {cFolderIsLink, "%1 ist ein symbolischer Link, kein eigener Ordner"},
        {cFolderNotUsable, "der Ordner %1 kann nicht verwendet werden"},
};

// The Qt layer's texts (buttons, message and password dialogs, page ranges, colours, lists).
GStringPoolDataStruct const cGermanToolkit[] = {
        {1, "Framework-DEBUG-Warnung\n\n%1\n\n"},
        {11, "OK"},
        {12, "Abbrechen"},
        {GQUILayerStrings::cCaution, "Achtung"},
        {14, "Warnung"},
        {GQUILayerStrings::cYes, "Ja"},
        {GQUILayerStrings::cNo, "Nein"},
        {17, "Anwenden"},
        {18, "von"},
        {19, "%"},
        {20, "Durchsuchen..."},
        {21, "Ja, alle"},
        {GQUILayerStrings::cDontShowAgain, "Diese Meldung nicht mehr anzeigen"},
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
        {GQUILayerStrings::cWrongConfirm, "Falsche Bestätigung"},
        {GQUILayerStrings::cPasswordsDoNotMatch, "Die Kennwörter stimmen nicht überein"},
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
        {GQUILayerStrings::cPages, "Seiten"},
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

// The framework's exception texts: a failure inside an export reaches the user as "Plug-in-Fehler: "
// followed by the exception's description.
GStringPoolDataStruct const cGermanExceptions[] = {
        {GException::cGeneralException, "Allgemeiner Ausnahmefehler"},
        {GMemoryException::cID, "Nicht genügend Arbeitsspeicher"},
        {2452, "Ungültige Daten beim Dekodieren"},
        {2453, "Unerwartetes Ende der Daten"},
        {2454, "Daten konnten nicht aus der Datei gelesen werden"},
        {2455, "Fehler in der ZLib-Komprimierungsbibliothek"},
        {2456, "Schwerer Fehler in der JPEG-Bibliothek"},
        {2457, "Falsche oder unbekannte PNG-Filterkennung beim Dekodieren eines Bildes"},
        {2458, "Schwerer Fehler in der TIFF-Bibliothek"},
        {2459, "Der Vorgang wurde abgebrochen"},
        {2460, "Die Zieldatei konnte nicht geöffnet werden"},
        {2461, "Schwerer Fehler in der Jasper-Bibliothek"},
        {2462, "Ungültige Daten beim Kodieren"},
        {2463, "Falsche Schlüssellänge für die AES-Ver- oder -Entschlüsselung"},
        {2464, "Daten konnten nicht in die Datei geschrieben werden"},
        {40000, "Das Verzeichnis ist voll"},
        {40001, "Der Datenträger ist voll"},
        {40002, "Datenträger nicht gefunden"},
        {40003, "Ein-/Ausgabefehler"},
        {40004, "Ungültiger Datei- oder Datenträgername"},
        {40005, "Die Datei ist nicht geöffnet"},
        {40006, "Das logische Dateiende wurde erreicht"},
        {40007, "Versuch, die Position vor den Anfang der Datei zu setzen"},
        {40008, "Speicher voll (beim Öffnen) oder die Datei passt nicht in den Speicher (beim Laden)"},
        {40009, "Zu viele Dateien geöffnet"},
        {40010, "Datei oder Ordner nicht gefunden oder unvollständiger Pfad"},
        {40011, "Der Datenträger ist durch die Hardware gesperrt"},
        {40012, "Die Datei ist gesperrt"},
        {40013, "Der Datenträger ist durch die Software gesperrt"},
        {40014, "Der Ordner ist nicht leer (oder: Eine oder mehrere Dateien sind geöffnet bzw. die Datei wird "
                "verwendet)"},
        {40015, "Doppelter Dateiname und Version / Die Zieldatei ist bereits vorhanden / Datei statt Ordner gefunden"},
        {40016, "Die Datei ist bereits zum Schreiben geöffnet"},
        {40017, "Ungültiger Wert als Parameter übergeben"},
        {40018, "Ungültige Referenznummer"},
        {40019, "Der Datenträger ist offline"},
        {40020, "Versuch, eine gesperrte Datei zum Schreiben zu öffnen; Zugriffsrechte fehlen"},
        {40021, "Laufwerk nicht vorhanden"},
        {40022, "Kein Macintosh-Datenträger"},
        {40023, "Fehler beim Umbenennen"},
        {40024, "Die Lese-/Schreibrechte erlauben kein Schreiben"},
        {40025, "Ordner nicht gefunden oder unvollständiger Pfad"},
        {40026, "Versuch zu verschieben"},
        {40027, "Der Datenträger unterstützt den Desktop-Manager nicht. Kein HFS-Datenträger."},
        {40028, "Interner Fehler des Dateisystems (nicht durch die Hardware)"},
        {40029, "Die Hardware des Datenträgertreibers wurde getrennt"},
        {40030, "Datei-ID nicht gefunden"},
        {40031, "Die Datei-ID ist bereits vorhanden"},
        {40032, "Die angegebene Datei ist ein Ordner"},
        {40033, "Die Dateien liegen auf verschiedenen Datenträgern"},
        {40034, "Der Katalog hat sich geändert; die Katalogposition ist möglicherweise ungültig"},
        {40035, "Eine Datei kann nicht mit sich selbst getauscht werden"},
        {40036, "Dateiende, Versatz, Markierung oder Größe der Datei ist zu groß"},
        {40037, "Datei oder Datenträger ist für das System zu groß"},
        {40038, "Ein FSRef-Parameter war ungültig"},
        {40039, "Ein angegebener Zweigname war ungültig (für den Datenträger syntaktisch nicht zulässig)"},
        {40040, "Ein erforderlicher Pufferzeiger war NULL"},
        {40041, "Eine Dateireferenznummer gehört zu keinem Zweig, der mit FSOpenFork, PBOpenForkSync oder "
                "PBOpenForkAsync geöffnet wurde"},
        {40042, "Eine FSCatalogInfoBitmap oder FSVolumeInfoBitmap hat reservierte oder nicht definierte Bits gesetzt"},
        {40043, "Ein FSCatalogInfo-Zeiger ist NULL"},
        {40044,
         "Ein Parameter sollte einen Ordner bezeichnen, bezeichnete aber ein anderes Objekt (z. B. eine Datei)."},
        {40045, "Der angegebene Zweig der Datei oder des Ordners ist nicht vorhanden"},
        {40046, "Ein Datei- oder Zweigname war zu lang"},
        {40047,
         "Ein erforderlicher Datei- oder Zweigname war ein NULL-Zeiger, oder ein Dateiname hatte die Länge null"},
        {40048, "Versuch, einen Zweig zu erstellen, der bereits vorhanden ist"},
        {40049, "Die an FSOpenIterator übergebenen Flags sind ungültig"},
        {40050, "Der Wert eines FSIterator-Parameters gehört zu keinem geöffneten Iterator"},
        {40051, "Die Iterator-Flags oder der Container eines FSIterator werden von diesem Aufruf nicht unterstützt"},
        {40052, "Ein unbekannter Fehler ist aufgetreten"},
        {40053, "Das zu registrierende Objekt ist kein Programm"},
        {40054, "Daten des gewünschten Typs sind nicht verfügbar"},
        {40055, "Kein Programm in der Launch-Services-Datenbank entspricht den Kriterien"},
        {40056, "Die Daten sind falsch strukturiert"},
        {40057, "Das Programm wird bereits gestartet"},
        {40058, "Fehler bei der Verbindung zum Serverprozess, der die Launch-Services-Datenbank verwaltet"},
        {40059, "Die Dateinamenerweiterung kann nicht ausgeblendet werden"},
        {40060, "Programmversion nicht gefunden"},
        {40061, "Paketstamm nicht gefunden"},
        {40062, "Frameworkstamm nicht gefunden"},
        {40063, "Eindeutige Datei oder eindeutiger Ordner kann nicht erstellt werden"},
        {40064, "Keine ausreichenden Zugriffsrechte für die Datei"},
        {40065, "Die Zieldatei ist bereits vorhanden"},
        {40066, "Der Pfad ist nicht relativ"},
        {40067, "Der Pfad ist nicht absolut"},
        {40068, "Ungültiger Pfad"},
        {40069, "Programmstamm nicht gefunden"},
        {40070, "Bundle-Referenz nicht gefunden"},
        {40071, "Ein Win32-HRESULT-Fehler ist aufgetreten"},
        {40072, "Ein Win32-Shell-Fehler ist aufgetreten"},
        {40073, "Ein Win32-Systemfehler ist aufgetreten"},
        {40074, "Ein UNIX-Systemfehler ist aufgetreten"},
        {40075, "%1 wird nach %2 verschoben"},
        {40076, "%1 wird nach %2 kopiert"},
        {40077, "Zugriffsrechte werden von %1 auf %2 übertragen"},
        {40078, "Alias %1 für %2 wird erstellt"},
        {40079, "%1 wird im Programm %2 geöffnet"},
        {40090, "URLs werden als Pfadnamen nicht unterstützt"},
        {40091, "Interner Fehler. Die Datei war nicht gesperrt. Hilfe finden Sie auf der Support-Website des "
                "Herstellers dieser Software."},
        {40092, "Interner Fehler. Sperren nicht möglich."},
        {40093, "Interner Fehler. Die Sperrdatei wird noch verwendet."},
        {40094, "Das Programm konnte %1 nicht öffnen, weil die Datei von einem anderen Benutzer erstellt wurde. "
                "Bitten Sie Ihren Administrator, die Zugriffsrechte dieser Datei zu ändern."},
        {40100, "Das Programm %1 ist nicht geöffnet"},
        {40101, "Die Prozessnummer von %1 konnte nicht ermittelt werden"},
        {40102, "Das AppleEvent konnte nicht erstellt werden, Fehlercode: %1"},
        {40103, "Das AppleEvent konnte nicht gesendet werden, Fehlercode: %1"},
        {40104, "%1 konnte nicht gestartet werden, Fehlercode: %2"},
        {40105, "Das Programm meldete den Fehlercode %1"},
        {40106, "Das Programm konnte den Befehl nicht ausführen"},
        {40150, "Das Zielprogramm hat nicht empfangen"},
        {40151, "Nicht alle empfangenden Programme haben die Rundsendung erhalten"},
        {40152, "Das Zielprogramm lief nicht"},
        {40153, "Die zu sendende Nachricht war zu groß"},
        {40154, "Unbekannte IPC-Version"},
        {40155, "Die Nachricht enthält keine Daten"},
        {40160, "Nicht genug Platz für den angegebenen Schreibvorgang"},
        {40161, "Nicht genug Daten, um ein Objekt des angegebenen Typs zu lesen"},
        {40162, "Die Kennung des gemeinsamen Speichers enthält ungültige Zeichen"},
        {40163, "Unbekannter Fehler beim Lesen aus dem gemeinsamen Speicher"},
        {40164, "Unbekannter Fehler beim Schreiben in den gemeinsamen Speicher"},
        {40165, "Der angegebene gemeinsame Speicher konnte nicht geöffnet werden"},
        {40166, "Der angegebene gemeinsame Speicher konnte nicht erstellt werden"},
        {40167, "Der angegebene gemeinsame Speicher konnte nicht eingeblendet werden"},
        {40168, "Der angegebene gemeinsame Speicher wurde bereits mit einer anderen Dateigröße erstellt"},
        {40169, "Die Schicht des gemeinsamen Speichers konnte nicht gestartet werden"},
        {40170, "Die Größe des gemeinsamen Speichers konnte nicht geändert werden"},
        {40171, "Zu viele Instanzen desselben gemeinsamen Speicherobjekts geöffnet"},
        {40200, "Der angegebene Mutex konnte nicht erstellt werden"},
        {40201, "Die Kennung des Mutex enthält ungültige Zeichen"},
        {40202, "Der Mutex konnte nicht gesperrt werden"},
        {40203, "Der Mutex konnte nicht freigegeben werden"},
        {40204, "Der Mutex (Sperre der gemeinsamen Ressourcen) konnte nicht erstellt werden"},
        {40205, "Das Ereignis konnte nicht erstellt werden"},
        {40206, "Das Ereignis konnte nicht gesetzt werden"},
        {40207, "Das Ereignis konnte nicht freigegeben werden"},
        {40250, "Das angegebene Framework-Bundle konnte nicht geladen werden"},
        {40251, "Die angegebene Methode konnte nicht geladen werden"},
        {40252, "Die angegebene Variable konnte nicht geladen werden"},
        {40253, "Systemfehler, wenden Sie sich an Ihren Systemadministrator: „Dem System fehlten die Ressourcen, "
                "um einen weiteren Thread zu erstellen, oder die vom System festgelegte Höchstzahl von Threads "
                "in einem Prozess würde überschritten.“"},
        {40254, "Systemfehler, wenden Sie sich an Ihren Systemadministrator: „Fehler beim Erstellen des Threads: "
                "Der in attr angegebene Wert ist ungültig.“"},
        {40255, "Systemfehler, wenden Sie sich an Ihren Systemadministrator: „Fehler beim Erstellen des Threads: "
                "Zugriff verweigert“"},
        {40256, "Systemfehler, wenden Sie sich an Ihren Systemadministrator: „Fehler beim Erstellen des Threads“"},
        {40270, "Der Zufallsgenerator ist bereits initialisiert"},
        {40275, "Interner Fehler des Cocoa-Dateisystems"},
        {40276, "Ungültiger Suchbereich: Nur Benutzer- und lokale Bereiche werden unterstützt"},
        {40277, "Ungültiger Ordnertyp: Der Pfad des angegebenen Sonderordners kann nicht ermittelt werden."},
        {40278, "Die Datei ist nicht vorhanden: Datum und Uhrzeit konnten nicht abgefragt werden"},
        {40279, "Dateiattribute können nicht gelesen werden: Zugriffsrechte fehlen"},
        {40280, "Die Datei kann nicht erstellt werden: Schreiben am Speicherort nicht möglich, oder ein "
                "vorhandenes Objekt kann nicht überschrieben werden"},
        {40281, "Die Datei wird nicht gefunden: Leserechte fehlen, oder die Datei ist nicht vorhanden"},
};

// N is taken from the array's declared size, so the count passed to the pool cannot drift from the
// table. cGerman's size is fixed at cStringCount, so it can hold no more rows than that count.
template <int N>
void AddGerman(GStringPoolDataStruct const (&rows)[N]) {
    // Every German table is added under "deDE" and "UTF8Encoding", matching the UTF-8 text of the
    // rows, while the English rows are added under "enUS" with "WinAnsiEncoding".
    GStringPoolSupport::AddStringPoolData(GBuffer("deDE"), "UTF8Encoding", rows, N, false);
}

}  // namespace

// The exit status is 0 for success or help, 2 for a wrong command line, and 1 when the framework
// does not start or the files cannot be written.
int main(int argc, char** argv) {
    // Help is given only when it is the sole argument. "--help" together with another argument is
    // a usage error with status 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s <output folder>\nWrites the plug-in's English and German string files.\n", argv[0]);
        return 0;
    }
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The framework is started before any string-pool call. If it does not start, the program ends
    // with 1 without writing anything.
    if (!GBasicFrameworkCoreLayer::Initialize()) {
        std::fprintf(stderr, "the foundation did not start\n");
        return 1;
    }
    // Any exception from the pool or the writer ends with status 1. The catch-all keeps no
    // description of the failure.
    try {
        // The writer writes every table of the pool: only the plug-in's texts are to be in these files.
        GStringPool::Finalize();
        // The English rows come from the tools layer itself, with its own count, so only that
        // layer's English texts go into the pool after it was emptied.
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding",
                                              GCPTZARidizoToolsLayer::GetStringPoolData(),
                                              GCPTZARidizoToolsLayer::cStringCount, false);
        // The four German tables are added one after another under the same language, each with
        // its own row count.
        AddGerman(cGerman);
        // Rows here are keyed partly by GQUILayerStrings constants and partly by bare IDs. Each
        // row is added by its ID as written.
        AddGerman(cGermanToolkit);
        AddGerman(cGermanInterProcess);
        // The exception texts are added like the others, keyed by the exception IDs and numbers in
        // the table.
        AddGerman(cGermanExceptions);
        // The prefix is set after every table has been added and before the files are written.
        GStringPoolSupport::SetProductPrefix(GString("DUZ"));
        // argv[1] is passed to the writer as given, without any check here that the folder exists.
        GStringPoolSupport::WriteStringFiles(GPathName(GString(argv[1])));
    } catch (...) {
        // The message names the folder but not the reason.
        std::fprintf(stderr, "the string files could not be written into %s\n", argv[1]);
        return 1;
    }
    // Reached only when every pool call and the writer returned without throwing.
    return 0;
}
