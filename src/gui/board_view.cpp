#include "board_view.h"

#include "board_layout.h"
#include "card_button.h"
#include "game_clock.h"
#include "game_session.h"
#include "spoken_focus.h"
#include "unit_func.h"

#include <QAccessible>
#include <QCoreApplication>

TBoardView::TBoardView(const TGameSession &session, QWidget *parent)
    : QWidget(parent), FSession(session)
{
    setObjectName(QStringLiteral("BoardView"));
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
    if (!card->SetSpokenName(MemImageName(I, FSession.Board().MemRec(I))))
        return;
    // The focused card is read whole again; for the others the event keeps a reader's copy of
    // the name current (Orca speaks no card but the focused one).
    if (SpeakFocusAnew(card, FAnnounce))
        return;
    QAccessibleEvent event(card, QAccessible::NameChanged);
    FAnnounce(&event);
}

void TBoardView::SetAnnouncer(std::function<void(QAccessibleEvent *)> announce)
{
    FAnnounce = std::move(announce);
}

void TBoardView::MoveFocus(int I, int columns, int rows)
{
    const int column = (I - 1) % 5 + columns;
    const int row = (I - 1) / 5 + rows;
    if (column < 0 || column > 4 || row < 0 || row >= MemCount / 5)
        return;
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

QString ClockName(qint32 playMin, qint32 playSec)
{
    return QCoreApplication::translate("TBoardView", "Spielzeit %1").arg(ClockText(playMin, playSec));
}
