// Qt's own texts in German whatever the locale: the name box's context menu, the message boxes'
// buttons and the key names in the tool bar's hints. CTest runs it under LANG=C and en_US.UTF-8.
#include "gemino_application.h"
#include "test_support.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

// Each slot builds a stock Qt widget, reads the text Qt gave it and compares that text with the
// expected German words.
class TestGerman : public QObject
{
    Q_OBJECT

private slots:
    void lineEditContextMenuIsGerman();
    void standardButtonsAreGerman_data();
    void standardButtonsAreGerman();
    void keyNamesAreGerman();
};

void TestGerman::lineEditContextMenuIsGerman()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("Anna"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // Separators have no text, so they are skipped rather than added as empty entries.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(texts.contains(QStringLiteral("Rückgängig")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Einfügen")));
    QVERIFY(texts.contains(QStringLiteral("Alles auswählen")));
    // The absence of the English word shows that no untranslated entry sits beside the German
    // ones.
    QVERIFY(!texts.contains(QStringLiteral("Paste")));
}

void TestGerman::standardButtonsAreGerman_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    // The int columns are the StandardButton values, cast back to flags and to the enum in the
    // test.
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Abbrechen";
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << "Schließen";
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << "Speichern";
    // Abort and Cancel are both expected as "Abbrechen", so these rows share one text.
    QTest::newRow("Abort") << int(QDialogButtonBox::Abort) << "Abbrechen";
}

void TestGerman::standardButtonsAreGerman()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The box holds only this one button, so button() below finds it.
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text().remove(QLatin1Char('&')), text);
    // The game's message boxes take theirs from the same catalogue.
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Hinweis"), QStringLiteral("Text"),
                        QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(message.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
}

void TestGerman::keyNamesAreGerman()
{
    // NativeText asks for the key names as they are shown to the user, which the catalogue
    // translates.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText), QStringLiteral("Strg+N"));
    QCOMPARE(QKeySequence(Qt::SHIFT | Qt::Key_F1).toString(QKeySequence::NativeText), QStringLiteral("Umschalt+F1"));
}

GEMINO_TEST_MAIN(TestGerman)
#include "tst_german.moc"
