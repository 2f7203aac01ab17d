// The info and help dialogs: every way out ends with Cancel, the link underlines under the
// pointer and opens the fixed address, the help text is fixed and read-only.
#include "gemino_error.h"
#include "gemino_product.h"
#include "card_button.h"
#include "modal_answer.h"
#include "test_support.h"
#include "unit_func.h"
#include "unit_geminogame.h"
#include "unit_help.h"
#include "unit_info.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Any kind other than "info" gives the help dialog. The owner becomes the dialog's parent, as the
// main window is in the game.
std::unique_ptr<QDialog> MakeDialog(const QString &kind, QWidget *owner)
{
    if (kind == QLatin1String("info"))
        return std::make_unique<TForm_Info>(owner);
    return std::make_unique<TForm_Help>(owner);
}

// The underline flag on the label's font is the only sign these tests read for pointer hover and
// keyboard focus on the link.
bool Underlined(QLabel *label)
{
    return label->font().underline();
}

} // namespace

class TestInfoHelp : public QObject
{
    Q_OBJECT

private slots:
    void everyWayOutEndsWithCancel_data();
    void everyWayOutEndsWithCancel();
    void linkUnderlineFollowsThePointer();
    void linkClickOpensTheFixedAddressAndKeepsTheDialog();
    void linkTakesTheFocusByTabAndOpensWithEnter();
    void infoShowsNameVersionMakerAndDisclaimer();
    void emblemIsTransparentWhereItsCornerColourIs();
    void helpTextIsFixedFitsAndIsReadOnly();
    void commandsShowAFreshDialogAndLeaveTheGame_data();
    void commandsShowAFreshDialogAndLeaveTheGame();
};

// Builds two kinds times four ways, which is eight rows, named as for example "help, Esc".
void TestInfoHelp::everyWayOutEndsWithCancel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    for (const char *kind : {"info", "help"}) {
        for (const char *way : {"OK", "Enter", "Esc", "close box"})
            QTest::addRow("%s, %s", kind, way) << QString::fromLatin1(kind) << QString::fromLatin1(way);
    }
}

void TestInfoHelp::everyWayOutEndsWithCancel()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QWidget owner;
    // The dialog is declared after its owner so that it is destroyed first. The owner would
    // otherwise delete its child, and the unique_ptr would then delete it a second time.
    auto dlg = MakeDialog(kind, &owner);
    // The "close box" way needs the title-bar close button, so its flag must be set on both
    // dialogs.
    QVERIFY(dlg->windowFlags() & Qt::WindowCloseButtonHint);
    // Button1 is clicked for the "OK" way and is also expected to hold the initial focus.
    auto *ok = Child<QPushButton>(dlg.get(), "Button1");
    // Counts every rejected() emission, so a way out that rejects twice would be caught below.
    QSignalSpy rejected(dlg.get(), &QDialog::rejected);

    QWidget *focus = nullptr;
    // The handler receives the running modal dialog and picks one way out. exec() below blocks
    // until the dialog closes, and Answered() then confirms that the handler actually ran.
    TModalAnswer answer([&](QWidget *modal) {
        // Keys go where a player's would: to the focused control of the active dialog.
        if (QTest::qWaitForWindowActive(modal))
            focus = modal->focusWidget();
        // If the window never becomes active, focus stays null and keys go to the dialog itself.
        // The final check on focus then fails that row.
        if (way == QLatin1String("OK"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (way == QLatin1String("Enter"))
            QTest::keyClick(focus ? focus : modal, Qt::Key_Return);
        else if (way == QLatin1String("Esc"))
            QTest::keyClick(focus ? focus : modal, Qt::Key_Escape);
        else
            modal->close();
    });
    // Even the OK button must yield Rejected, so no path out of either dialog gives an Accepted
    // result.
    QCOMPARE(dlg->exec(), int(QDialog::Rejected));
    QVERIFY(answer.Answered());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    // Exactly one emission: Esc or the close box must not reject again through the close event.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(focus, ok); // "OK" is first in the tab order
}

// Covers the link's resting look: not underlined, a hand cursor and pure blue text. Entering
// underlines it and leaving removes the underline.
void TestInfoHelp::linkUnderlineFollowsThePointer()
{
    TForm_Info dlg(nullptr);
    auto *link = Child<QLabel>(&dlg, "Label_Link");
    QVERIFY(!Underlined(link));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Two full crossings show that the underline returns after a leave and is not latched after
    // the first hover.
    for (int crossing = 0; crossing < 2; ++crossing) {
        // Local, scene and global positions are all (2, 2), a point inside the label. sendEvent
        // delivers the event synchronously, so the next line already sees its effect.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
        QVERIFY(Underlined(link));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!Underlined(link));
    }
    // Checked after the toggling, so switching the underline on and off must keep the 13-pixel
    // font.
    QCOMPARE(link->font().pixelSize(), 13);
}

void TestInfoHelp::linkClickOpensTheFixedAddressAndKeepsTheDialog()
{
    QList<QUrl> opened;
    TForm_Info dlg(nullptr);
    // The opener is replaced by one that only records the address, so no browser is started and
    // each open can be counted.
    dlg.SetUrlOpener([&opened](const QUrl &url) { opened << url; });
    dlg.show();
    auto *link = Child<QLabel>(&dlg, "Label_Link");

    // A right click must open nothing; only the left button follows the link.
    QTest::mouseClick(link, Qt::RightButton);
    QVERIFY(opened.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{TForm_Info::HomePage()});
    // The label shows the address itself as its text, and that address must parse as a valid URL.
    QCOMPARE(link->text(), TForm_Info::HomePage().toString());
    QVERIFY(TForm_Info::HomePage().isValid());
    // Following the link leaves the dialog open.
    QVERIFY(dlg.isVisible());
}

void TestInfoHelp::linkTakesTheFocusByTabAndOpensWithEnter()
{
    QList<QUrl> opened;
    TForm_Info dlg(nullptr);
    dlg.SetUrlOpener([&opened](const QUrl &url) { opened << url; });
    dlg.show();
    // Key clicks go to the focused widget, so the window must be active before Tab is sent.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *link = Child<QLabel>(&dlg, "Label_Link");
    QVERIFY(!link->font().underline());
    // A mouse click does not take the focus, so the link looks as it did.
    QTest::mouseClick(link, Qt::LeftButton);
    QVERIFY(!link->hasFocus());
    // The click above recorded the address once; clearing the list means only the Enter press
    // below is counted.
    opened.clear();

    // One Tab from the initial focus reaches the link, so the link is the next stop in the tab
    // order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link);
    QVERIFY(link->font().underline()); // the keyboard player sees where the focus is
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(opened, QList<QUrl>{TForm_Info::HomePage()});
    QVERIFY(dlg.isVisible()); // Enter on the link is not the dialog's OK
    // The accessibility interface reports the label with the Link role and names it by the
    // address, which is what a screen reader announces.
    QCOMPARE(QAccessible::queryAccessibleInterface(link)->role(), QAccessible::Link);
    QCOMPARE(QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name), TForm_Info::HomePage().toString());
    // Moving the focus away removes the underline again, so the focus underline follows the focus.
    QTest::keyClick(link, Qt::Key_Tab);
    QVERIFY(!link->font().underline());
}

void TestInfoHelp::infoShowsNameVersionMakerAndDisclaimer()
{
    TForm_Info dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Info"));
    // The dialog has a fixed size of 353 by 321 pixels. The disclaimer's box checked below must
    // fit inside it.
    QCOMPARE(dlg.size(), QSize(353, 321));
    QCOMPARE(Child<QLabel>(&dlg, "Label1")->text(), QStringLiteral("Gemino Game"));
    QCOMPARE(Child<QLabel>(&dlg, "Label2")->text(), QStringLiteral("Freeware"));
    // The build's own version (what --version prints), as major and minor.
    const QStringList version = QStringLiteral(GEMINO_VERSION).split(QLatin1Char('.'));
    // GEMINO_VERSION must have three dot-separated parts; the label shows only the first two.
    QCOMPARE(version.size(), 3);
    QCOMPARE(Child<QLabel>(&dlg, "Label5")->text(),
             QStringLiteral("Version %1.%2").arg(version.at(0), version.at(1)));
    QVERIFY(Child<QLabel>(&dlg, "Label3")->text().contains(QStringLiteral("Kalvuno")));
    auto *disclaimer = Child<QLabel>(&dlg, "Label4");
    QCOMPARE(disclaimer->text(),
             QStringLiteral("Kalvuno übernimmt keine Haftung für Schäden, die sich aus der Nutzung "
                            "dieses Produkts ergeben. Dies gilt insbesondere für Daten- sowie "
                            "Gewinnverluste jeglicher Art und deren Folgeschäden."));
    QVERIFY(disclaimer->wordWrap());
    // The disclaimer's box is 305 wide and 96 high at (24, 168). The height-for-width check below
    // uses these same numbers.
    QCOMPARE(disclaimer->geometry(), QRect(24, 168, 305, 96));
    // The whole disclaimer fits its box once wrapped.
    QVERIFY(disclaimer->heightForWidth(305) <= 96);
    // Labels sized to their text show all of it.
    for (const char *name : {"Label1", "Label2", "Label5", "Label3", "Label_Link"}) {
        auto *label = Child<QLabel>(&dlg, name);
        // QVERIFY2 passes the label's name as the failure message, so a clipped label is reported
        // by name.
        QVERIFY2(label->width() >= label->sizeHint().width(), name);
    }
}

void TestInfoHelp::emblemIsTransparentWhereItsCornerColourIs()
{
    // The unmodified bitmap from the resources is the reference against which the shown picture is
    // compared pixel by pixel.
    QImage source(QStringLiteral(":/gemino/emblem.bmp"));
    QVERIFY(!source.isNull());
    TForm_Info dlg(nullptr);
    const QImage shown = Child<TImage>(&dlg, "Image1")->Picture()->Graphic();
    QCOMPARE(shown.size(), source.size());
    // The key colour is taken from the bottom-left pixel, at x 0 and y height minus 1.
    const QRgb key = source.pixel(0, source.height() - 1);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const bool keyed = source.pixel(x, y) == key;
            // The check works both ways. A pixel matching the key must have alpha 0, and any other
            // pixel must keep some opacity. A key pixel shown opaque fails, and so does a non-key
            // pixel shown transparent.
            QCOMPARE(qAlpha(shown.pixel(x, y)) == 0, keyed);
        }
    }
}

void TestInfoHelp::helpTextIsFixedFitsAndIsReadOnly()
{
    TForm_Help dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Anleitung"));
    auto *memo = Child<QPlainTextEdit>(&dlg, "Memo1");
    const QStringList expected = {
        QString(),
        QStringLiteral("Versuchen Sie alle Bildpaare in kürzester Zeit zu finden."),
        QString(),
        QStringLiteral("Klicken Sie nacheinander auf zwei verdeckte Felder, um die Bilder aufzudecken. "
                       "Sind die Bilder identisch, bleiben sie aufgedeckt."),
        QString(),
        QStringLiteral("Tipp: Halten Sie die Maustaste beim zweiten Bild etwas länger gedrückt, um "
                       "sich die aufgedeckten Motive in Ruhe anzuschauen."),
        QString(),
        QStringLiteral("In den Einstellungen können verschiedene Motive Sets gewählt und die "
                       "Soundausgabe deaktiviert werden."),
        QString(),
        QStringLiteral("Tasten: Pfeile wählen ein Feld, Leertaste/Eingabe deckt es auf wie die Maustaste, "
                       "Tab wechselt zwischen Spielfeld und Knöpfen."),
        QStringLiteral("Strg+N\u00a0Neu; Strg+Komma\u00a0Setup; Strg+H\u00a0Statistik; Strg+I\u00a0Info; "
                       "F1\u00a0Hilfe; Strg+Q\u00a0Ende."),
        QStringLiteral("In der Statistik sortieren Strg+1 bis Strg+4 nach Name, Datum, Zeit und Motive, "
                       "ein zweites Mal umgekehrt."),
        QString(),
        QStringLiteral("Mit Tastatur und Bildschirmleser genügt ein kurzer Druck auf die Leertaste; solange "
                       "Sie sie halten, bleiben die Bilder offen. Nach dem Loslassen auf dem zweiten Bild "
                       "sagt das Spiel beide Motive und ob sie ein Paar sind, bei einem Paar auch die Zahl "
                       "der gefundenen Paare. Zähler und Spielzeit oben liest Orca in der Flachansicht vor "
                       "(Nummernblock 7, 8 und 9)."),
    };
    // toRawText keeps QChar::ParagraphSeparator between blocks, so splitting on it gives exactly
    // one entry per paragraph.
    QCOMPARE(memo->document()->toRawText().split(QChar::ParagraphSeparator), expected);
    // Without scroll bars, every line must fit the memo; and the dialog is no taller than that
    // needs: one pixel less and the last line would be cut.
    dlg.show();
    // The layout and the scroll bar range are only settled once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A range maximum of 0 means the whole text fits without scrolling, even though the bars are
    // hidden.
    QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    QCOMPARE(dlg.width(), 434);
    QCOMPARE(dlg.height(), memo->height() + 40);
    memo->setFixedHeight(memo->height() - 1);
    // QTRY_COMPARE keeps polling because the document relayout after the resize may only happen in
    // the event loop. A maximum of 1 shows that the text overflows by exactly that one pixel.
    QTRY_COMPARE(memo->verticalScrollBar()->maximum(), 1);

    QVERIFY(memo->isReadOnly());
    memo->setFocus();
    // Typing two letters and one Backspace must leave every paragraph unchanged, because the memo
    // is read-only.
    QTest::keyClicks(memo, QStringLiteral("xy"));
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(memo->document()->toRawText().split(QChar::ParagraphSeparator), expected);
    // Read by the arrow keys, as a screen reader follows a caret: the caret moves and selects.
    memo->moveCursor(QTextCursor::Start);
    // From the start, Down lands in block 1, the first text paragraph after the leading blank
    // line.
    QTest::keyClick(memo, Qt::Key_Down);
    QCOMPARE(memo->textCursor().blockNumber(), 1);
    // Shift+End goes to the end of the displayed line. Selecting the whole of expected[1]
    // therefore also shows that this paragraph sits on a single line.
    QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(memo->textCursor().selectedText(), expected[1]);
    // Two Downs pass the blank block 2 and reach block 3, the paragraph beginning "Klicken".
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Home);
    QTest::keyClick(memo, Qt::Key_Right, Qt::ControlModifier);
    // Ctrl+Right stops at the start of the next word. That is position 8, the length of "Klicken "
    // including its trailing space.
    QCOMPARE(memo->textCursor().positionInBlock(), QStringLiteral("Klicken ").size());

    // The memo wraps at its own width and never shows a scroll bar, which is why the fit checks
    // above rely on the range maximum.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestInfoHelp::commandsShowAFreshDialogAndLeaveTheGame_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    // Each row gives the objectName of the tool button to click and the class name expected as the
    // shown dialog's objectName.
    QTest::newRow("Info") << "TB_Info" << "TForm_Info";
    QTest::newRow("Hilfe") << "TB_Help" << "TForm_Help";
}

void TestInfoHelp::commandsShowAFreshDialogAndLeaveTheGame()
{
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    QTemporaryDir configHome; // the main window's settings stay out of the real configuration
    QVERIFY(configHome.isValid());
    // No cue files where this window looks for them: quiet presses.
    const QString dir = configHome.path() + QLatin1Char('/');
    // All three paths lie in the temporary directory. The fixed seed 1234 makes the deal the same
    // on every run.
    TForm_Gemino window(TAppPaths{dir, dir + QStringLiteral("geminogame.ini"), dir + QStringLiteral("statistic.dat")},
                        std::make_unique<TRandomGenerator>(1234));
    // A game in progress: card 1 open, one second on the clock.
    QTest::mousePress(window.MemImageAt(1), Qt::LeftButton, {}, QPoint(100, 100));
    // The press and release are both at (100, 100) inside card 1, which turns the card face up.
    QTest::mouseRelease(window.MemImageAt(1), Qt::LeftButton, {}, QPoint(100, 100));
    // Calling the timer slot directly advances the clock by one second without waiting, which
    // gives the "00:01" checked at the end.
    window.Timer1Timer();

    // The first opening leaves the info link underlined by an enter event. The second opening must
    // start plain, which shows that each command builds a new dialog instead of reusing the old
    // one.
    for (int opening = 0; opening < 2; ++opening) {
        QString shown;
        QWidget *owner = nullptr;
        // Starts true, so the final check fails if the handler never ran.
        bool linkUnderlined = true;
        TModalAnswer answer([&](QWidget *dlg) {
            shown = dlg->objectName();
            owner = dlg->parentWidget();
            // Only the info dialog has Label_Link; for the help dialog the flag is simply cleared.
            if (auto *link = dlg->findChild<QLabel *>("Label_Link")) {
                // A new dialog starts plain; this one leaves its link underlined.
                linkUnderlined = Underlined(link);
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QApplication::sendEvent(link, &enter);
            } else {
                linkUnderlined = false;
            }
            dlg->close();
        });
        // The click returns only after the handler has closed the dialog.
        QTest::mouseClick(window.findChild<QToolButton *>(command), Qt::LeftButton);
        QVERIFY(answer.Answered());
        QVERIFY(!answer.Dialog()); // freed by the command
        QCOMPARE(shown, dialog);
        // The dialog's parent must be the main window.
        QCOMPARE(owner, &window);
        QVERIFY(!linkUnderlined);
    }
    // Showing and closing the dialogs must leave the game as it was: card 1 still open, the time
    // still 00:01, the counter unchanged and the clock still running.
    QCOMPARE(window.Board().MemRec(1).State, TMemState::Open);
    QCOMPARE(window.findChild<QLabel *>("Label_Time")->text(), QStringLiteral("00:01"));
    QCOMPARE(window.findChild<QLabel *>("Label_Counter")->text(), QStringLiteral("0/10"));
    QVERIFY(window.ClockTimer()->isActive());
}

// QTEST_MAIN creates a full QApplication, which the widgets and window activation need.
QTEST_MAIN(TestInfoHelp)
#include "tst_infohelp.moc"
