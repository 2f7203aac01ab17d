// The game by keyboard and through a screen reader: focus on the board, the arrows, Space as the
// mouse button, the focus ring, the accessible names of cards and labels, the tool bar's keys and
// the dialogs' labels tied to their fields.
#include "board_view.h"
#include "game_clock.h"
#include "gemino_application.h"
#include "game_fixture.h"
#include "modal_answer.h"
#include "unit_func.h"
#include "unit_help.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {
// Shows the window and waits until it has the keyboard.
bool ShowActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

QString AccessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

void SendKey(QWidget *w, QEvent::Type type, Qt::Key key, bool autoRepeat = false, quint64 time = 0)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    event.setTimestamp(time);
    QApplication::sendEvent(w, &event);
}

// Stands for the X server's own key state: whether the key is held on the keyboard.
struct TKeyboard
{
    bool Held = false;
    void Serve(TForm_Gemino *w)
    {
        w->BoardView()->SetKeyDownQuery([this](const QKeyEvent &) { return std::optional<bool>(Held); });
    }
};

// What the board hands to the screen reader's bridge, caught where it would go.
struct TAnnounced
{
    QList<std::pair<QObject *, QAccessible::Event>> Events;
    void Catch(TForm_Gemino *w)
    {
        w->BoardView()->SetAnnouncer([this](QAccessibleEvent *event) { Events.append({event->object(), event->type()}); });
    }
    qsizetype Count(QObject *card, QAccessible::Event type) const { return Events.count(std::pair(card, type)); }
};

QString Note(QWidget *card)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
    return iface ? iface->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

} // namespace

class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void cardOneHasTheFocusAtStart();
    void tabMovesBetweenTheBoardAndTheToolBar();
    void spaceAndEnterPressTheFocusedButton_data();
    void spaceAndEnterPressTheFocusedButton();
    void arrowsMoveOverTheGrid_data();
    void arrowsMoveOverTheGrid();
    void spacePlaysLikeTheMouse_data();
    void spacePlaysLikeTheMouse();
    void keyRepeatAndFocusLossReleaseOnce();
    void heldKeyUnderX11RepeatsNothing_data();
    void heldKeyUnderX11RepeatsNothing();
    void focusRingOnlyAfterTheKeyboard();
    void cardNamesFollowTheBoard();
    void nameChangeIsAnnounced();
    void turnEndsInOneText_data();
    void turnEndsInOneText();
    void gameNewsReachTheFocusedCard();
    void pressActionTurnsTheCard();
    void pressActionWaitsForTheDialog();
    void topPanelIsAPlainPanel();
    void labelsSayWhatTheyShow();
    void toolButtonsHaveTheirKeys_data();
    void toolButtonsHaveTheirKeys();
    void newGameKeyDealsAndKeepsTheFocus();
    void helpKeyOpensTheHelp();
    void labelsAreTiedToTheirFields();
    void dialogControlsHaveTheirNames_data();
    void dialogControlsHaveTheirNames();
    void previewNameFollowsThePickedSet();
};

void TestAccess::cardOneHasTheFocusAtStart()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->MemImageAt(1));
    QVERIFY(!w->MemImageAt(1)->ShowsFocusMark());
}

void TestAccess::tabMovesBetweenTheBoardAndTheToolBar()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    const QStringList buttons{"TB_New", "TB_Setup", "ToolButton6", "TB_Info", "TB_Help", "TB_Close"};
    const auto focusName = [] { return QApplication::focusWidget()->objectName(); };
    // The board is one stop: from the card in use to the six buttons and back to that card.
    QTest::keyClick(w->MemImageAt(1), Qt::Key_Right);
    QTest::keyClick(w->MemImageAt(2), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w->MemImageAt(7));
    QStringList walked;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusName();
    }
    QCOMPARE(walked, buttons);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->MemImageAt(7));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("TB_Close"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("TB_Help"));
    // The focused button shows its mark once the keyboard is in use.
    QStyleOptionToolButton option;
    option.initFrom(QApplication::focusWidget());
    QVERIFY(option.state & QStyle::State_HasFocus);
    QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("ToolButton6"));
    // Tab never stops on a card the player is not on.
    for (int I = 1; I <= MemCount; ++I)
        QCOMPARE(bool(w->MemImageAt(I)->focusPolicy() & Qt::TabFocus), I == 7);
}

void TestAccess::spaceAndEnterPressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestAccess::spaceAndEnterPressTheFocusedButton()
{
    QFETCH(int, key);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    auto *info = w->findChild<QToolButton *>(QStringLiteral("TB_Info"));
    info->setFocus(Qt::TabFocusReason);
    QString title;
    TModalAnswer answer([&title](QWidget *dlg) {
        title = dlg->windowTitle();
        QMetaObject::invokeMethod(dlg, "reject");
    });
    QTest::keyClick(info, Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(answer.Answered(), 3000);
    QCOMPARE(title, QStringLiteral("Info"));
    QTRY_VERIFY(!answer.Dialog());
}

void TestAccess::arrowsMoveOverTheGrid_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("down") << 2 << int(Qt::Key_Down) << 7;
    QTest::newRow("left") << 13 << int(Qt::Key_Left) << 12;
    QTest::newRow("up") << 13 << int(Qt::Key_Up) << 8;
    QTest::newRow("left edge stays") << 6 << int(Qt::Key_Left) << 6;
    QTest::newRow("right edge does not wrap") << 5 << int(Qt::Key_Right) << 5;
    QTest::newRow("top edge") << 3 << int(Qt::Key_Up) << 3;
    QTest::newRow("bottom edge") << 18 << int(Qt::Key_Down) << 18;
    QTest::newRow("last card right") << 20 << int(Qt::Key_Right) << 20;
    QTest::newRow("end of a row down") << 10 << int(Qt::Key_Down) << 15;
}

void TestAccess::arrowsMoveOverTheGrid()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    w->MemImageAt(from)->setFocus();
    QTest::keyClick(w->MemImageAt(from), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), w->MemImageAt(to));
    // Moving turns nothing.
    QVERIFY(!w->ClockTimer()->isActive());
    QCOMPARE(w->Board().MemRec(to).State, TMemState::Covered);
}

void TestAccess::spacePlaysLikeTheMouse_data()
{
    QTest::addColumn<bool>("equal");
    QTest::addColumn<int>("key");
    QTest::newRow("unequal pair, Space") << false << int(Qt::Key_Space);
    QTest::newRow("equal pair, Space") << true << int(Qt::Key_Space);
    QTest::newRow("equal pair, Return") << true << int(Qt::Key_Return);
}

void TestAccess::spacePlaysLikeTheMouse()
{
    QFETCH(bool, equal);
    QFETCH(int, key);
    // The same moves by mouse on the same deal give the reference.
    TGameFixture mouse;
    mouse.Create();
    const int first = 3;
    const int second = equal ? mouse.PartnerOf(first) : mouse.StrangerOf(first);
    mouse.Turn(first);
    mouse.Press(second);
    const bool bothShownWhileHeld = mouse.Window->Board().MemRec(second).State == TMemState::Open;
    mouse.Release(second);

    TGameFixture keys;
    TForm_Gemino *w = keys.Create();
    QVERIFY(ShowActive(w));
    TCardButton *a = w->MemImageAt(first);
    TCardButton *b = w->MemImageAt(second);
    a->setFocus();
    QTest::keyPress(a, Qt::Key(key));
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    QVERIFY(w->ClockTimer()->isActive());
    QTest::keyRelease(a, Qt::Key(key));
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    b->setFocus();
    QTest::keyPress(b, Qt::Key(key));
    // Both faces stay up while the key is held.
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    QCOMPARE(w->Board().MemRec(second).State, TMemState::Open);
    QVERIFY(bothShownWhileHeld);
    QTest::keyRelease(b, Qt::Key(key));

    const TMemState after = equal ? TMemState::Found : TMemState::Covered;
    QCOMPARE(w->Board().MemRec(first).State, after);
    QCOMPARE(w->Board().MemRec(second).State, after);
    QCOMPARE(w->findChild<QLabel *>("Label_Counter")->text(), equal ? QStringLiteral("1/10") : QStringLiteral("0/10"));
    QCOMPARE(keys.Cues, mouse.Cues);
    QCOMPARE(mouse.Window->Board().MemRec(first).State, after);
}

void TestAccess::keyRepeatAndFocusLossReleaseOnce()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    TCardButton *card = w->MemImageAt(1);
    QSignalSpy pressed(card, &TCardButton::pressed);
    QSignalSpy released(card, &TCardButton::released);
    SendKey(card, QEvent::KeyPress, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        SendKey(card, QEvent::KeyRelease, Qt::Key_Space, true);
        SendKey(card, QEvent::KeyPress, Qt::Key_Space, true);
    }
    SendKey(card, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(pressed.count(), 1);
    QTRY_COMPARE(released.count(), 1); // once its late repeats would have come
    QCOMPARE(f.Cues, QStringList{QStringLiteral("down.wav")});

    // Space held while an arrow moves on: the card is let go once, and the key's release on the
    // next card turns nothing there.
    const int stranger = f.StrangerOf(1);
    TCardButton *other = w->MemImageAt(stranger);
    other->setFocus();
    QSignalSpy otherReleased(other, &TCardButton::released);
    SendKey(other, QEvent::KeyPress, Qt::Key_Space);
    QCOMPARE(w->Board().MemRec(stranger).State, TMemState::Open);
    QTest::keyClick(other, stranger % 5 == 1 ? Qt::Key_Right : Qt::Key_Left);
    QCOMPARE(otherReleased.count(), 1);
    QCOMPARE(w->Board().MemRec(stranger).State, TMemState::Covered); // compared on that release
    QWidget *next = QApplication::focusWidget();
    QVERIFY(next != other);
    QSignalSpy nextPressed(static_cast<TCardButton *>(next), &TCardButton::pressed);
    QSignalSpy nextReleased(static_cast<TCardButton *>(next), &TCardButton::released);
    SendKey(next, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(nextPressed.count(), 0);
    QCOMPARE(nextReleased.count(), 0);
    QCOMPARE(otherReleased.count(), 1);
}

void TestAccess::heldKeyUnderX11RepeatsNothing_data()
{
    // X11 repeats a held key as a release and a press of the same time. Qt marks the pair as a
    // repeat only when it sees the press in time; on a busy machine neither is marked, and a
    // screen reader that passes the keys on late may deliver a repeat's release after the key
    // was let go, and its press later still.
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("key");
    QTest::newRow("pairs marked, Space") << true << int(Qt::Key_Space);
    QTest::newRow("pairs unmarked, Space") << false << int(Qt::Key_Space);
    QTest::newRow("pairs unmarked, Return") << false << int(Qt::Key_Return);
}

void TestAccess::heldKeyUnderX11RepeatsNothing()
{
    QFETCH(bool, marked);
    QFETCH(int, key);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TKeyboard keyboard;
    keyboard.Serve(w);
    QVERIFY(ShowActive(w));
    const int first = 1, second = f.StrangerOf(1);
    w->MemImageAt(first)->setFocus();
    SendKey(w->MemImageAt(first), QEvent::KeyPress, Qt::Key(key), false, 1000);
    SendKey(w->MemImageAt(first), QEvent::KeyRelease, Qt::Key(key), false, 1100);
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    TCardButton *card = w->MemImageAt(second);
    card->setFocus();
    QSignalSpy pressed(card, &TCardButton::pressed);
    QSignalSpy released(card, &TCardButton::released);
    keyboard.Held = true;
    SendKey(card, QEvent::KeyPress, Qt::Key(key), false, 2000);
    // Two seconds held: the repeats start after 660 ms and come every 40 ms.
    for (quint64 time = 2660; time < 4000; time += 40) {
        SendKey(card, QEvent::KeyRelease, Qt::Key(key), marked, time);
        SendKey(card, QEvent::KeyPress, Qt::Key(key), marked, time);
    }
    QCOMPARE(released.count(), 0);
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Open);
    QCOMPARE(w->Board().MemRec(second).State, TMemState::Open);
    // Let go; a repeat's release held back until now is the one that arrives first, and its
    // press after it belongs to the key that is up.
    keyboard.Held = false;
    SendKey(card, QEvent::KeyRelease, Qt::Key(key), marked, 4000);
    SendKey(card, QEvent::KeyPress, Qt::Key(key), marked, 4000);
    SendKey(card, QEvent::KeyRelease, Qt::Key(key), false, 4010);
    // A repeated hold ends when its late events have stopped coming; one that still comes later
    // turns nothing.
    QTRY_COMPARE(released.count(), 1);
    SendKey(card, QEvent::KeyPress, Qt::Key(key), false, 4040);
    SendKey(card, QEvent::KeyRelease, Qt::Key(key), false, 4040);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(w->Board().MemRec(first).State, TMemState::Covered);
    QCOMPARE(w->Board().MemRec(second).State, TMemState::Covered);
    QCOMPARE(f.Cues, (QStringList{"down.wav", "down.wav"}));
    // A quick second tap of its own, not a repeat, is a press of its own: the key is down.
    keyboard.Held = true;
    SendKey(card, QEvent::KeyPress, Qt::Key(key), false, 5000);
    keyboard.Held = false;
    SendKey(card, QEvent::KeyRelease, Qt::Key(key), false, 5050);
    keyboard.Held = true;
    SendKey(card, QEvent::KeyPress, Qt::Key(key), false, 5060);
    keyboard.Held = false;
    QCOMPARE(pressed.count(), 3);
    QCOMPARE(released.count(), 2);
    SendKey(card, QEvent::KeyRelease, Qt::Key(key), false, 5100);
    QCOMPARE(released.count(), 3);
}

void TestAccess::focusRingOnlyAfterTheKeyboard()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    TCardButton *card = w->MemImageAt(8);
    const QImage plain = card->grab().toImage();

    // A mouse player never sees it, on the card the click focused either.
    f.Turn(8);
    QCOMPARE(QApplication::focusWidget(), card);
    QVERIFY(!card->ShowsFocusMark());
    const QImage clicked = card->grab().toImage();

    QTest::keyClick(card, Qt::Key_Left);
    QTest::keyClick(w->MemImageAt(7), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), card);
    QVERIFY(card->ShowsFocusMark());
    QVERIFY(!w->MemImageAt(7)->ShowsFocusMark());
    const QImage marked = card->grab().toImage();
    const QColor highlight = card->palette().color(QPalette::Active, QPalette::Highlight);
    const qreal ratio = marked.devicePixelRatio();
    const auto at = [ratio](const QImage &image, int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // On the edge, in the middle of each side: the highlight colour, where the picture was not.
    for (const QPoint p : {QPoint(1, 100), QPoint(100, 1), QPoint(198, 100), QPoint(100, 198)})
        QCOMPARE(at(marked, p.x(), p.y()), highlight);
    QVERIFY(at(clicked, 1, 100) != highlight);
    // The picture's middle stays as it was.
    QCOMPARE(marked.copy(QRect(QPoint(20, 20) * ratio, QSize(160, 160) * ratio)),
             clicked.copy(QRect(QPoint(20, 20) * ratio, QSize(160, 160) * ratio)));
    QVERIFY(plain != clicked); // the face is up: the grabs show the real card

    // A window without the keyboard shows no ring.
    auto other = std::make_unique<QWidget>();
    QVERIFY(ShowActive(other.get()));
    QVERIFY(!card->ShowsFocusMark());
}

void TestAccess::cardNamesFollowTheBoard()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w->MemImageAt(1));
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    for (int I : {1, 12, 20})
        QCOMPARE(AccessibleName(w->MemImageAt(I)), QStringLiteral("Karte %1, verdeckt").arg(I));

    const QString face = FaceDescription(w->Board().MemRec(1).FileName);
    QVERIFY(!face.isEmpty());
    f.Press(1);
    QCOMPARE(AccessibleName(w->MemImageAt(1)), QStringLiteral("Karte 1, offen: ") + face);
    f.Release(1);
    const int stranger = f.StrangerOf(1);
    f.Turn(stranger);
    QCOMPARE(AccessibleName(w->MemImageAt(1)), QStringLiteral("Karte 1, verdeckt"));
    QCOMPARE(AccessibleName(w->MemImageAt(stranger)), QStringLiteral("Karte %1, verdeckt").arg(stranger));

    const int partner = f.PartnerOf(1);
    f.Turn(1);
    f.Turn(partner);
    QCOMPARE(AccessibleName(w->MemImageAt(1)), QStringLiteral("Karte 1, gefunden: ") + face);
    QCOMPARE(AccessibleName(w->MemImageAt(partner)), QStringLiteral("Karte %1, gefunden: ").arg(partner) + face);

    w->TB_NewClick();
    QCOMPARE(AccessibleName(w->MemImageAt(1)), QStringLiteral("Karte 1, verdeckt"));
    QCOMPARE(AccessibleName(w->MemImageAt(partner)), QStringLiteral("Karte %1, verdeckt").arg(partner));
}

void TestAccess::nameChangeIsAnnounced()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    // Offscreen there is no screen reader bridge; the events are caught where they would go.
    TAnnounced announced;
    announced.Catch(w);
    // A card away from the focus (the window is not even shown): its name changes once for
    // each new state.
    f.Press(4);
    QCOMPARE(announced.Events.size(), 1);
    QCOMPARE(announced.Count(w->MemImageAt(4), QAccessible::NameChanged), 1);
    f.Release(4);
    QCOMPARE(announced.Events.size(), 1); // a release that changes nothing says nothing
    const int stranger = f.StrangerOf(4);
    f.Turn(stranger);
    QCOMPARE(announced.Count(w->MemImageAt(stranger), QAccessible::NameChanged), 2); // opened, then covered again
    QCOMPARE(announced.Count(w->MemImageAt(4), QAccessible::NameChanged), 2);

    // The card under the focus is read whole again, once for each change, when the event's
    // changes are all in: a new accessible object that takes the focus, and no name change
    // beside it.
    QVERIFY(ShowActive(w));
    announced.Events.clear();
    TCardButton *card = w->MemImageAt(4);
    card->setFocus();
    QAccessibleInterface *before = QAccessible::queryAccessibleInterface(card);
    const QAccessible::Id idBefore = QAccessible::uniqueId(before);
    QTest::keyPress(card, Qt::Key_Space);
    QTRY_COMPARE(announced.Events, (QList<std::pair<QObject *, QAccessible::Event>>{{card, QAccessible::Focus}}));
    QAccessibleInterface *after = QAccessible::queryAccessibleInterface(card);
    QVERIFY(QAccessible::uniqueId(after) != idBefore);
    QCOMPARE(after->text(QAccessible::Name), TBoardView::MemImageName(4, w->Board().MemRec(4)));
    QCOMPARE(after->text(QAccessible::Description), QString());
    QCOMPARE(after->role(), QAccessible::Button);
    QVERIFY(after->state().focused);
    QVERIFY(after->state().pressed); // the key is still down
    QTest::keyRelease(card, Qt::Key_Space);
    QTest::qWait(50);
    QCOMPARE(announced.Events.size(), 1);
}

void TestAccess::turnEndsInOneText_data()
{
    QTest::addColumn<bool>("pair");
    QTest::addColumn<bool>("focusFirst"); // the focus on the card with the lower number
    QTest::newRow("miss, second card the higher one") << false << false;
    QTest::newRow("miss, second card the lower one") << false << true;
    QTest::newRow("pair") << true << false;
}

void TestAccess::turnEndsInOneText()
{
    QFETCH(bool, pair);
    QFETCH(bool, focusFirst);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TAnnounced announced;
    announced.Catch(w);
    QVERIFY(ShowActive(w));
    const int low = 1;
    const int high = pair ? f.PartnerOf(1) : f.StrangerOf(1);
    const int opened = focusFirst ? high : low, second = focusFirst ? low : high;
    const auto face = [w](int I) { return FaceDescription(w->Board().MemRec(I).FileName); };
    TCardButton *card = w->MemImageAt(second);
    w->MemImageAt(opened)->setFocus();
    QTest::keyClick(w->MemImageAt(opened), Qt::Key_Space);
    card->setFocus();
    QTest::keyPress(card, Qt::Key_Space);
    QTRY_COMPARE(announced.Count(card, QAccessible::Focus), 1);
    QCOMPARE(Note(card), QString()); // open: the name says it all
    QTest::keyRelease(card, Qt::Key_Space);
    // After the release, one focus event whose text carries both pictures: nothing follows it.
    QTRY_COMPARE(announced.Count(card, QAccessible::Focus), 2);
    QTest::qWait(50);
    QCOMPARE(announced.Count(card, QAccessible::Focus), 2);
    QCOMPARE(announced.Events.last(), (std::pair<QObject *, QAccessible::Event>(card, QAccessible::Focus)));
    QCOMPARE(AccessibleName(card), TBoardView::MemImageName(second, w->Board().MemRec(second)));
    if (pair)
        QCOMPARE(Note(card), QStringLiteral("Paar gefunden, 1 von 10"));
    else
        QCOMPARE(Note(card), QStringLiteral("Kein Paar: %1 und %2 auf Karte %3").arg(face(second), face(opened)).arg(opened));
    // The next key ends the note; the card met again says its name alone.
    QTest::keyClick(card, Qt::Key_Right);
    w->MemImageAt(second)->setFocus();
    QCOMPARE(Note(card), QString());
}

void TestAccess::gameNewsReachTheFocusedCard()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TAnnounced announced;
    announced.Catch(w);
    QVERIFY(ShowActive(w));
    TCardButton *card = w->MemImageAt(7);
    card->setFocus();
    // A new deal is said even when the focused card stays covered.
    QTest::keyClick(card, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(announced.Count(card, QAccessible::Focus), 1);
    QCOMPARE(Note(card), QStringLiteral("Neues Spiel"));
    QCOMPARE(AccessibleName(card), QStringLiteral("Karte 7, verdeckt"));

    // The end of a game, on the return from the result dialog: the time, and that it was saved.
    for (const bool save : {true, false}) {
        TModalAnswer answer([save](QWidget *dlg) {
            dlg->findChild<QLineEdit *>("Edit_Name")->setText(QStringLiteral("Anna"));
            dlg->findChild<QPushButton *>(save ? "Button_Save" : "Button_Cancel")->click();
        });
        f.FindAllPairs();
        w->Timer1Timer();
        QVERIFY(answer.Answered());
        const QString time = ClockText(w->Session().PlayMin(), w->Session().PlaySec());
        QWidget *last = w->focusWidget(); // the card clicked last
        QTRY_COMPARE(Note(last), save ? QStringLiteral("Gewonnen in %1, gespeichert").arg(time)
                                      : QStringLiteral("Gewonnen in %1").arg(time));
        w->TB_NewClick();
    }
}

void TestAccess::pressActionTurnsTheCard()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w->MemImageAt(9));
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w->Board().MemRec(9).State, TMemState::Open);
    QCOMPARE(iface->text(QAccessible::Name), TBoardView::MemImageName(9, w->Board().MemRec(9)));
}

void TestAccess::pressActionWaitsForTheDialog()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(w->MemImageAt(9))->actionInterface();
    bool pressedBehind = true;
    TModalAnswer answer([&](QWidget *dlg) {
        actions->doAction(QAccessibleActionInterface::pressAction());
        pressedBehind = w->Board().MemRec(9).State != TMemState::Covered || w->Session().ClockRunning();
        static_cast<QDialog *>(dlg)->reject();
    });
    w->TB_SetupClick();
    QVERIFY(answer.Answered());
    QVERIFY(!pressedBehind);
    QCOMPARE(f.Cues, QStringList());
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w->Board().MemRec(9).State, TMemState::Open);
}

void TestAccess::topPanelIsAPlainPanel()
{
    // A frame would be taken for a window of its own, and the focus inside it never read.
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(Child<QWidget>(w, "Panel_Top"));
    QVERIFY(panel);
    QCOMPARE(panel->role(), QAccessible::Pane);
    QCOMPARE(panel->childCount(), Child<QWidget>(w, "Panel_Top")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

void TestAccess::labelsSayWhatTheyShow()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    auto *counter = w->findChild<QLabel *>("Label_Counter");
    auto *clock = w->findChild<QLabel *>("Label_Time");
    QCOMPARE(AccessibleName(counter), QStringLiteral("Gefundene Paare: 0 von 10"));
    QCOMPARE(AccessibleName(clock), QStringLiteral("Spielzeit 00:00"));
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    for (int i = 0; i < 83; ++i)
        w->Timer1Timer();
    QCOMPARE(counter->text(), QStringLiteral("1/10"));
    QCOMPARE(clock->text(), QStringLiteral("01:23"));
    QCOMPARE(AccessibleName(counter), QStringLiteral("Gefundene Paare: 1 von 10"));
    QCOMPARE(AccessibleName(clock), QStringLiteral("Spielzeit 01:23"));
    w->TB_NewClick();
    QCOMPARE(AccessibleName(counter), QStringLiteral("Gefundene Paare: 0 von 10"));
    QCOMPARE(AccessibleName(clock), QStringLiteral("Spielzeit 00:00"));
}

void TestAccess::toolButtonsHaveTheirKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("named");
    QTest::newRow("Neu") << "TB_New" << QKeySequence(Qt::CTRL | Qt::Key_N) << "Strg+N";
    QTest::newRow("Setup") << "TB_Setup" << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "Strg+,";
    QTest::newRow("Statistik") << "ToolButton6" << QKeySequence(Qt::CTRL | Qt::Key_H) << "Strg+H";
    QTest::newRow("Info") << "TB_Info" << QKeySequence(Qt::CTRL | Qt::Key_I) << "Strg+I";
    QTest::newRow("Hilfe") << "TB_Help" << QKeySequence(Qt::Key_F1) << "F1";
    QTest::newRow("Ende") << "TB_Close" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Strg+Q";
}

void TestAccess::toolButtonsHaveTheirKeys()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, named);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    auto *tb = w->findChild<QToolButton *>(button);
    QVERIFY(tb);
    QAction *action = tb->defaultAction();
    QVERIFY(action);
    QVERIFY(w->actions().contains(action));
    // The hint ends with the key's German name, in Qt's own words (the hints themselves are
    // checked with the tool bar).
    QVERIFY2(tb->toolTip().endsWith(QStringLiteral(" (%1)").arg(named)), qPrintable(tb->toolTip()));
    QCOMPARE(action->shortcut(), keys);
    QCOMPARE(tb->focusPolicy(), Qt::TabFocus);
}

void TestAccess::newGameKeyDealsAndKeepsTheFocus()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    TCardButton *card = w->MemImageAt(9);
    card->setFocus();
    QTest::keyClick(card, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w->Board().FoundPairs(), 0, 2000);
    QCOMPARE(w->Board().MemRec(1).State, TMemState::Covered);
    QVERIFY(w->ClockTimer()->isActive());
    QCOMPARE(QApplication::focusWidget(), card);
}

void TestAccess::helpKeyOpensTheHelp()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QVERIFY(ShowActive(w));
    QString title;
    TModalAnswer answer([&title](QWidget *dlg) {
        title = dlg->windowTitle();
        QMetaObject::invokeMethod(dlg, "reject");
    });
    QTest::keyClick(w->MemImageAt(1), Qt::Key_F1);
    QTRY_VERIFY_WITH_TIMEOUT(answer.Answered(), 3000);
    QCOMPARE(title, QStringLiteral("Anleitung"));
    QTRY_VERIFY(!answer.Dialog());
    QCOMPARE(w->Board().MemRec(1).State, TMemState::Covered);
}

void TestAccess::labelsAreTiedToTheirFields()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TForm_Setup setup(w, w->Settings());
    TForm_StatistDLG result(w, TStatistRec{}, QString(), f.StatistPath());
    const struct
    {
        QWidget *dialog;
        const char *label;
        const char *field;
    } pairs[] = {{&setup, "Label1", "ComboBox_PicSet"},
                 {&setup, "Label2", "RadioButton_DeckPage1"},
                 {&result, "Label_Name", "Edit_Name"}};
    for (const auto &p : pairs) {
        auto *label = p.dialog->findChild<QLabel *>(p.label);
        auto *field = p.dialog->findChild<QWidget *>(p.field);
        QVERIFY2(label && field, p.label);
        QCOMPARE(label->buddy(), field);
        // A screen reader reads the field with its label.
        const auto relations = QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        QVERIFY2(std::any_of(relations.begin(), relations.end(),
                             [label](const auto &r) { return r.first->object() == label; }),
                 p.label);
        // The caption shows no mnemonic.
        QVERIFY(!label->text().contains(QLatin1Char('&')));
    }
}

void TestAccess::dialogControlsHaveTheirNames_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // null: not looked at
    QTest::newRow("first card back") << "setup" << "Image_DeckPage1" << int(QAccessible::Button) << "Standard" << QString();
    QTest::newRow("second card back") << "setup" << "Image_DeckPage2" << int(QAccessible::Button) << "Verlauf" << QString();
    QTest::newRow("set preview") << "setup" << "Image_PicSet" << int(QAccessible::Graphic) << "Cartoons" << QString();
    QTest::newRow("picture-set box") << "setup" << "ComboBox_PicSet" << int(QAccessible::ComboBox) << "Motive:" << "Cartoons";
    QTest::newRow("results list") << "list" << "ListView_Statist" << int(QAccessible::Table) << "Ergebnisliste" << QString();
    QTest::newRow("help text") << "help" << "Memo1" << int(QAccessible::EditableText) << "Anleitungstext" << QString();
}

void TestAccess::dialogControlsHaveTheirNames()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TSettings settings;
    settings.PicSet = 1;
    QTemporaryDir dir;
    std::unique_ptr<QDialog> dlg;
    if (dialog == QLatin1String("setup"))
        dlg = std::make_unique<TForm_Setup>(w, settings);
    else if (dialog == QLatin1String("help"))
        dlg = std::make_unique<TForm_Help>(w);
    else
        dlg = std::make_unique<TForm_Statist>(w, dir.filePath(QStringLiteral("statistic.dat")));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(Child<QWidget>(dlg.get(), qPrintable(control)));
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (!value.isNull())
        QCOMPARE(iface->text(QAccessible::Value), value);
}

void TestAccess::previewNameFollowsThePickedSet()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    TForm_Setup setup(w, TSettings());
    auto *combo = Child<QComboBox>(&setup, "ComboBox_PicSet");
    auto *preview = Child<QWidget>(&setup, "Image_PicSet");
    // The box's entries are its child, the list that drops down, whose parent is the box again.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(combo);
    QCOMPARE(box->childCount(), 1);
    QCOMPARE(box->child(0)->object(), combo->view());
    QCOMPARE(box->child(0)->parent(), box);

    // The preview is renamed through the widget's own name, which tells a screen reader's bridge.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_End);
    QCOMPARE(combo->currentText(), QStringLiteral("Formen"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Formen"));
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Motive:"));
    // Orca reads a combo box's entry from its text.
    QAccessibleTextInterface *text = box->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Formen"));
    QCOMPARE(QAccessible::queryAccessibleInterface(preview)->text(QAccessible::Name), QStringLiteral("Formen"));
    QCOMPARE(preview->accessibleName(), QStringLiteral("Formen"));
    // No set picked: no preview, and no name.
    combo->setCurrentIndex(-1);
    setup.ComboBox_PicSetChange();
    QCOMPARE(QAccessible::queryAccessibleInterface(preview)->text(QAccessible::Name), QString());
}

GEMINO_TEST_MAIN(TestAccess)
#include "tst_access.moc"
