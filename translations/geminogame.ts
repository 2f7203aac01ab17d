<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="de_DE">
<context>
    <name>TBoardView</name>
    <message>
        <source>Karte %1, offen: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Karte %1, gefunden: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Karte %1, verdeckt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gefundene Paare: %1 von %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spielzeit %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_Gemino</name>
    <message>
        <source>Gemino Game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neues Spiel beginnen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letzte Spielstände</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spielanleitung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programm beenden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ende</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0/10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>00:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_Help</name>
    <message>
        <source>Anleitung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anleitungstext</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Versuchen Sie alle Bildpaare in kürzester Zeit zu finden.

Klicken Sie nacheinander auf zwei verdeckte Felder, um die Bilder aufzudecken. Sind die Bilder identisch, bleiben sie aufgedeckt.

Tipp: Halten Sie die Maustaste beim zweiten Bild etwas länger gedrückt, um sich die aufgedeckten Motive in Ruhe anzuschauen.

In den Einstellungen können verschiedene Motive Sets gewählt und die Soundausgabe deaktiviert werden.

Tasten: Pfeile wählen ein Feld, Leertaste/Eingabe deckt es auf wie die Maustaste, Tab wechselt zwischen Spielfeld und Knöpfen.
Strg+N&#xa0;Neu; Strg+Komma&#xa0;Setup; Strg+H&#xa0;Statistik; Strg+I&#xa0;Info; F1&#xa0;Hilfe; Strg+Q&#xa0;Ende.
In der Statistik sortieren Strg+1 bis Strg+4 nach Name, Datum, Zeit und Motive, ein zweites Mal umgekehrt.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_Info</name>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kalvuno übernimmt keine Haftung für Schäden, die sich aus der Nutzung dieses Produkts ergeben. Dies gilt insbesondere für Daten- sowie Gewinnverluste jeglicher Art und deren Folgeschäden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version 1.2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Öffnet die Webseite im Browser</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_Setup</name>
    <message>
        <source>Einstellungen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound abspielen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fotos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cartoons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Formen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motive:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deckblatt:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deckblatt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vorschau der Motive</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_Statist</name>
    <message>
        <source>Statistik</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statistik löschen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ergebnisliste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noch keine Ergebnisse gespeichert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hinweis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alle Spielstände werden gelöscht!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statistik konnte nicht gelöscht werden!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm_StatistDLG</name>
    <message>
        <source>Statistik</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deine Zeit: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitte den Namen angeben!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>Die Einstellungen wurden nicht gespeichert: &quot;%1&quot; würde größer als 1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStatistFile</name>
    <message>
        <source>Die Statistik &quot;%1&quot; ist zu groß: Mehr als %2 Spielstände werden nicht angezeigt, die Datei bleibt unverändert</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStatistModel</name>
    <message>
        <source>Bestzeit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, Bestzeit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, aufsteigend sortiert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, absteigend sortiert</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
