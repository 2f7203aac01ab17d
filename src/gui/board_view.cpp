/*
 * Keeps the board's card buttons in step with a game session and with a screen reader. The
 * constructor creates the cards, links their arrow and focus signals to MoveFocus and MakeTabStop,
 * and follows the session's faceChanged and cardChanged signals. Each spoken-name change is logged
 * in FChanged with the state it replaced. SpeakLater queues one SpeakChanges per burst, which
 * turns the gathered changes or notes into a single note read on the focused card. The free
 * functions build the spoken texts for the counter, a found pair, a win and the clock.
 */
#include "board_view.h"

#include "board_layout.h"
#include "card_button.h"
#include "game_clock.h"
#include "game_session.h"
#include "spoken_focus.h"
#include "unit_func.h"

#include <QAccessible>
#include <QCoreApplication>

#include <utility>

TBoardView::TBoardView(const TGameSession &session, QWidget *parent)
    : QWidget(parent), FSession(session)
{
    setObjectName(QStringLiteral("BoardView"));
    // Cards are indexed 1..MemCount, so FCards[0] stays null.
    for (int I = 1; I <= MemCount; ++I) {
        auto *card = new TCardButton(this);
        FCards[I] = card;
        card->Tag = I;
        card->setFocusPolicy(Qt::ClickFocus);
        connect(card, &TCardButton::focusStep, this,
                [this, I](int columns, int rows) { MoveFocus(I, columns, rows); });
        connect(card, &TCardButton::focusTaken, this, [this, I] { MakeTabStop(I); });
        card->show();
    }
    // Card 1 is the board's Tab stop until another card takes the focus.
    MakeTabStop(1);
    connect(&FSession, &TGameSession::faceChanged, this, &TBoardView::ShowFace);
    connect(&FSession, &TGameSession::cardChanged, this, &TBoardView::NameMemImage);
}

QSize TBoardView::sizeHint() const
{
    return DesignBoardSize;
}

QSize TBoardView::minimumSizeHint() const
{
    return DesignBoardSize / 2;
}

void TBoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout is computed from the board's whole current size, so cards stay square and centred
    // at any size.
    const TBoardLayout layout = ComputeBoardLayout(size());
    for (int I = 1; I <= MemCount; ++I)
        FCards[I]->setGeometry(layout.Card[I]);
}

void TBoardView::ShowFace(int I, const QString &res)
{
    LoadResPicture(FCards[I]->Picture(), res);
}

QString TBoardView::MemImageName(int I, const TMemRec &rec)
{
    switch (rec.State) {
    case TMemState::Open:
        return QCoreApplication::translate("TBoardView", "Karte %1, offen: %2").arg(I).arg(FaceDescription(rec.FileName));
    case TMemState::Found:
        return QCoreApplication::translate("TBoardView", "Karte %1, gefunden: %2").arg(I).arg(FaceDescription(rec.FileName));
    case TMemState::Covered:
        break;
    }
    return QCoreApplication::translate("TBoardView", "Karte %1, verdeckt").arg(I);
}

void TBoardView::NameMemImage(int I)
{
    TCardButton *card = FCards[I];
    const TMemRec &rec = FSession.Board().MemRec(I);
    // FShownState keeps the state last seen per card; exchange hands back the old one for FChanged
    // while storing the new one.
    const TMemState before = std::exchange(FShownState[I], rec.State);
    // An unchanged name stops here: nothing is gathered or announced.
    if (!card->SetSpokenName(MemImageName(I, rec)))
        return;
    FChanged.append({I, before});
    SpeakLater();
    // The focused card is read whole again once the event's changes are all in; for the others
    // the event keeps a reader's copy of the name current (Orca speaks no card but the focused
    // one).
    if (card->hasFocus()) {
        FFocusedChanged = true;
        return;
    }
    // FAnnounce defaults to QAccessible::updateAccessibility.
    QAccessibleEvent event(card, QAccessible::NameChanged);
    FAnnounce(&event);
}

void TBoardView::Announce(const QString &note)
{
    FNotes.append(note);
    SpeakLater();
}

void TBoardView::SpeakLater()
{
    // Only the first call of a burst queues SpeakChanges; later calls only add to FChanged or
    // FNotes.
    if (std::exchange(FSpeechDue, true))
        return;
    // Queued, so it runs after every signal of the current event has been handled.
    QMetaObject::invokeMethod(this, &TBoardView::SpeakChanges, Qt::QueuedConnection);
}

void TBoardView::SpeakChanges()
{
    // Explicit notes take precedence over the change note; several are joined with ", ".
    const QString note = FNotes.isEmpty() ? ChangeNote() : FNotes.join(QStringLiteral(", "));
    const bool focusedChanged = FFocusedChanged;
    FChanged.clear();
    FNotes.clear();
    // The batch is reset before any early return, so the next burst starts empty even when nothing
    // is said.
    FFocusedChanged = FSpeechDue = false;
    TCardButton *card = FocusedCard();
    if (!card || (note.isEmpty() && !focusedChanged))
        return;
    card->SetSpokenNote(note);
    SpeakFocusAnew(card, FAnnounce);
}

QString TBoardView::ChangeNote() const
{
    // A turn that ends, by the release on the second card: two open cards found or covered.
    if (FChanged.size() != 2 || FChanged[0].second != TMemState::Open || FChanged[1].second != TMemState::Open)
        return {};
    // Example: cards 3 and 8 covered again with the focus on 3 swap to first 8, second 3, giving
    // "Kein Paar: <face of 3> und <face of 8> auf Karte 8".
    int first = FChanged[0].first, second = FChanged[1].first;
    // Both cards of a pair change together, so checking the first card is enough.
    if (FSession.Board().MemRec(first).State == TMemState::Found)
        return PairNote(FSession.Counter());
    // The focused card's picture first; the other one with its place.
    if (FCards[first]->hasFocus())
        std::swap(first, second);
    const auto face = [this](int I) { return FaceDescription(FSession.Board().MemRec(I).FileName); };
    return QCoreApplication::translate("TBoardView", "Kein Paar: %1 und %2 auf Karte %3")
        .arg(face(second), face(first)).arg(first);
}

TCardButton *TBoardView::FocusedCard() const
{
    // The window's focus, whether or not the window has the keyboard now.
    QWidget *focus = window()->focusWidget();
    for (int I = 1; I <= MemCount; ++I) {
        if (FCards[I] == focus)
            return FCards[I];
    }
    return nullptr;
}

void TBoardView::SetAnnouncer(std::function<void(QAccessibleEvent *)> announce)
{
    FAnnounce = std::move(announce);
}

void TBoardView::SetKeyDownQuery(const std::function<std::optional<bool>(const QKeyEvent &)> &query)
{
    for (int I = 1; I <= MemCount; ++I)
        FCards[I]->SetKeyDownQuery(query);
}

void TBoardView::MoveFocus(int I, int columns, int rows)
{
    // Example: card 5 is column 4; one step right gives column 5, which is past the edge, so the
    // focus stays.
    const int column = (I - 1) % 5 + columns;
    const int row = (I - 1) / 5 + rows;
    // The board has MemCount / 5 rows of five cards.
    if (column < 0 || column > 4 || row < 0 || row >= MemCount / 5)
        return;
    // Back from row and column to a 1-based index: row 1, column 2 is card 8.
    FCards[row * 5 + column + 1]->setFocus(Qt::OtherFocusReason);
}

void TBoardView::MakeTabStop(int I)
{
    // Only one card is in the Tab chain at a time, so Tab leaves the board for the tool bar and
    // comes back to the card the player was on.
    for (int J = 1; J <= MemCount; ++J)
        FCards[J]->setFocusPolicy(J == I ? Qt::StrongFocus : Qt::ClickFocus);
}

QString CounterName(int counter)
{
    return QCoreApplication::translate("TBoardView", "Gefundene Paare: %1 von %2").arg(counter).arg(PairCount);
}

QString PairNote(int counter)
{
    return QCoreApplication::translate("TBoardView", "Paar gefunden, %1 von %2").arg(counter).arg(PairCount);
}

QString WonNote(qint32 playMin, qint32 playSec, bool saved)
{
    const QString won = QCoreApplication::translate("TBoardView", "Gewonnen in %1").arg(ClockText(playMin, playSec));
    return saved ? QCoreApplication::translate("TBoardView", "%1, gespeichert").arg(won) : won;
}

QString ClockName(qint32 playMin, qint32 playSec)
{
    return QCoreApplication::translate("TBoardView", "Spielzeit %1").arg(ClockText(playMin, playSec));
}
