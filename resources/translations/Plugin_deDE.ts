<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Export to Trovelor...</source>
        <translation>Nach Trovelor exportieren...</translation>
    </message>
    <message>
        <source>Export to Trovelor</source>
        <translation>Nach Trovelor exportieren</translation>
    </message>
</context>
<context>
    <name>Kelvora::ZipArchive</name>
    <message>
        <source>No last error, the user should not get this message.</source>
        <translation>Kein letzter Fehler, diese Meldung sollte nicht erscheinen.</translation>
    </message>
    <message>
        <source>Can't write in %1.</source>
        <translation>In %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Can't create folder %1.</source>
        <translation>Der Ordner %1 kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Can't read file %1 from %2. %2 is probably corrupt.</source>
        <translation>Die Datei %1 kann nicht aus %2 gelesen werden. %2 ist wahrscheinlich beschädigt.</translation>
    </message>
    <message>
        <source>Can't write to %1.</source>
        <translation>In die Datei %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Can't read from %1</source>
        <translation>Aus %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Can't close current file %1.</source>
        <translation>Die aktuelle Datei %1 kann nicht geschlossen werden.</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
    <message>
        <source>Can't extract %1 from %2: it is larger than %3.</source>
        <translation>%1 kann nicht aus %2 entpackt werden: Die Datei ist größer als %3.</translation>
    </message>
</context>
<context>
    <name>GQUISlotGuard</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>GCUSPDFSettingsAdjWdt</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>The package&apos;s bleeds differ: top %1, bottom %2, inside %3, outside %4. They are kept unless you change this value.</source>
        <translation>Die Anschnitte des Pakets sind verschieden: oben %1, unten %2, innen %3, außen %4. Sie bleiben erhalten, solange Sie diesen Wert nicht ändern.</translation>
    </message>
    <message>
        <source>Bleed:</source>
        <translation>Anschnitt:</translation>
    </message>
    <message>
        <source>Check this option and enter the bleed amount.</source>
        <translation>Aktivieren Sie diese Option und geben Sie den Anschnitt ein.</translation>
    </message>
    <message>
        <source>Use Document Bleed Settings</source>
        <translation>Anschnitteinstellungen des Dokuments verwenden</translation>
    </message>
    <message>
        <source>Check this option to use the bleed amounts defined within the original document</source>
        <translation>Aktivieren Sie diese Option, um die im Originaldokument festgelegten Anschnittwerte zu verwenden</translation>
    </message>
    <message>
        <source>Include Slug Area (For Bleed)</source>
        <translation>Infobereich einschließen (für Anschnitt)</translation>
    </message>
    <message>
        <source>Check this option to include a slug area in the bleed.</source>
        <translation>Aktivieren Sie diese Option, um einen Infobereich in den Anschnitt aufzunehmen.</translation>
    </message>
    <message>
        <source>Print Spreads</source>
        <translation>Druckbögen</translation>
    </message>
    <message>
        <source>Check this to print spreads from an InDesign document.</source>
        <translation>Aktivieren Sie diese Option, um Druckbögen eines InDesign-Dokuments auszugeben.</translation>
    </message>
    <message>
        <source>All Printer's Marks</source>
        <translation>Alle Druckermarken</translation>
    </message>
    <message>
        <source>Select marks to be included in the final PDF.</source>
        <translation>Wählen Sie die Marken, die das fertige PDF enthalten soll.</translation>
    </message>
    <message>
        <source>Weight:</source>
        <translation>Stärke:</translation>
    </message>
    <message>
        <source>Enter the line weight amount for crop and bleed mark lines.</source>
        <translation>Geben Sie die Linienstärke der Schnitt- und Anschnittmarken ein.</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Versatz:</translation>
    </message>
    <message>
        <source>Marks are offset from the page by this value.</source>
        <translation>Die Marken werden um diesen Wert von der Seite abgesetzt.</translation>
    </message>
    <message>
        <source>Color Bars</source>
        <translation>Farbkontrollstreifen</translation>
    </message>
    <message>
        <source>Page Information</source>
        <translation>Seiteninformationen</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Schnittmarken</translation>
    </message>
    <message>
        <source>Bleed</source>
        <translation>Anschnittmarken</translation>
    </message>
    <message>
        <source>Registration</source>
        <translation>Passermarken</translation>
    </message>
</context>
<context>
    <name>CopyrightDialog</name>
    <message>
        <source>Copyrights</source>
        <translation>Urheberrechte</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Trovel Export, version 24. Copyright © 2024 Trovel. All rights reserved.</source>
        <translation>Trovel Export, Version 24. Copyright © 2024 Trovel. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Trovel Export uses the software listed below. Each part is the work of its copyright holders and is used under the licence named with it. The libraries are linked dynamically: each may be replaced by another build of the same library. Their source code is available from the addresses given and from the Debian archive.</source>
        <translation>Trovel Export verwendet die unten aufgeführte Software. Jeder Teil ist das Werk seiner Urheberrechtsinhaber und wird unter der jeweils genannten Lizenz verwendet. Die Bibliotheken sind dynamisch gebunden: Jede kann durch einen anderen Build derselben Bibliothek ersetzt werden. Ihr Quellcode ist unter den angegebenen Adressen und im Debian-Archiv erhältlich.</translation>
    </message>
    <message>
        <source>The legal notices could not be read from &quot;%1&quot;.</source>
        <translation>Die rechtlichen Hinweise konnten nicht aus „%1“ gelesen werden.</translation>
    </message>
</context>
<context>
    <name>GCSPUSaveAsAmbrelledPDFDialog</name>
    <message>
        <source>PDF Settings:</source>
        <translation>PDF-Einstellungen:</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>e.g. 1-5,8,11-13</source>
        <translation>z. B. 1-5,8,11-13</translation>
    </message>
    <message>
        <source>Pages:</source>
        <translation>Seiten:</translation>
    </message>
    <message>
        <source>Include File Package</source>
        <translation>Dateipaket einschließen</translation>
    </message>
    <message>
        <source>Check this option to deliver an InDesign file Package.</source>
        <translation>Aktivieren Sie diese Option, um ein InDesign-Dateipaket zu liefern.</translation>
    </message>
    <message>
        <source>Hold down the &quot;Alt&quot; key to remove a Trovelor from the list.</source>
        <translation>Halten Sie die Taste „Alt“ gedrückt, um einen Trovelor aus der Liste zu entfernen.</translation>
    </message>
    <message>
        <source>Copyrights</source>
        <translation>Urheberrechte</translation>
    </message>
    <message>
        <source>No PDF Settings found</source>
        <translation>Keine PDF-Einstellungen gefunden</translation>
    </message>
    <message>
        <source>Export as Ambrelled PDF Error</source>
        <translation>Fehler beim Export als Ambrelled-PDF</translation>
    </message>
    <message>
        <source>Could not read data from file</source>
        <translation>Daten konnten nicht aus der Datei gelesen werden</translation>
    </message>
    <message>
        <source>PDF settings are missing for </source>
        <translation>PDF-Einstellungen fehlen für </translation>
    </message>
    <message>
        <source>the registry record %1</source>
        <translation>den Registrierungseintrag %1</translation>
    </message>
    <message>
        <source>. Launch the Trovelor manually and try again.</source>
        <translation>. Starten Sie den Trovelor manuell und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Export as Ambrelled PDF error</source>
        <translation>Fehler beim Export als Ambrelled-PDF</translation>
    </message>
    <message>
        <source>Unable to remove selected PDF setting.</source>
        <translation>Die ausgewählte PDF-Einstellung konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The bleed must be from %1 to %2.</source>
        <translation>Der Anschnitt muss zwischen %1 und %2 liegen.</translation>
    </message>
    <message>
        <source>The offset of the printer&apos;s marks must be from %1 to %2.</source>
        <translation>Der Versatz der Druckermarken muss zwischen %1 und %2 liegen.</translation>
    </message>
    <message>
        <source>The weight of the printer&apos;s marks must be above 0 pt and at most %1 pt.</source>
        <translation>Die Stärke der Druckermarken muss größer als 0 pt und höchstens %1 pt sein.</translation>
    </message>
</context>
</TS>
