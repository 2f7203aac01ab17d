/*
 * Keeps every card's accessible name in step with the board by renaming cards on each board
 * signal. A changed name is announced as a NameChanged event through FAnnounce; an unchanged name
 * is not. Arrow steps move the focus across the 5 by 4 grid. The counter and clock labels get
 * spoken phrases, and tool buttons get German shortcut names in their hints.
 */
#include "board_access.h"

#include "card_button.h"
#include "unit_func.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

TBoardAccess::TBoardAccess(const TCards &cards, const TCardBoard &board, QObject *parent)
    : QObject(parent), FCards(cards), FBoard(board)
{
    for (int I = 1; I <= MemCount; ++I) {
        connect(FCards[I], &TCardButton::focusStep, this,
                [this, I](int columns, int rows) { MoveFocus(I, columns, rows); });
    }
    connect(&FBoard, &TCardBoard::cardsCovered, this, &TBoardAccess::NameMemImages);
    connect(&FBoard, &TCardBoard::cardOpened, this, &TBoardAccess::NameMemImage);
    // A found pair and a missed pair both rename only the two cards involved.
    const auto namePair = [this](int first, int second) {
        NameMemImage(first);
        NameMemImage(second);
    };
    connect(&FBoard, &TCardBoard::pairFound, this, namePair);
    connect(&FBoard, &TCardBoard::pairMissed, this, namePair);
}

QString TBoardAccess::MemImageName(int I, const TMemRec &rec)
{
    const QString card = QStringLiteral("Karte %1").arg(I);
    switch (rec.State) {
    case TMemState::Open:
        return card + QStringLiteral(", offen: ") + FaceDescription(rec.FileName);
    case TMemState::Found:
        return card + QStringLiteral(", gefunden: ") + FaceDescription(rec.FileName);
    case TMemState::Covered:
        break;
    }
    return card + QStringLiteral(", verdeckt");
}

void TBoardAccess::NameMemImage(int I)
{
    const QString name = MemImageName(I, FBoard.MemRec[I]);
    // An unchanged name returns early, so no event is raised and the screen reader does not repeat
    // itself.
    if (FCards[I]->accessibleName() == name)
        return;
    FCards[I]->setAccessibleName(name);
    // Qt 6.4 changes the name silently; the event lets a screen reader speak the new face.
    QAccessibleEvent event(FCards[I], QAccessible::NameChanged);
    FAnnounce(&event);
}

void TBoardAccess::SetAnnouncer(std::function<void(QAccessibleEvent *)> announce)
{
    FAnnounce = std::move(announce);
}

void TBoardAccess::NameMemImages()
{
    for (int I = 1; I <= MemCount; ++I)
        NameMemImage(I);
}

void TBoardAccess::MoveFocus(int I, int columns, int rows)
{
    // For example, card 7 is column 1, row 1; a step of +1 column and -1 row reaches column 2, row
    // 0, which is card 3.
    const int column = (I - 1) % 5 + columns;
    const int row = (I - 1) / 5 + rows;
    // MemCount / 5 gives 4 rows; a step off the grid is dropped, not wrapped.
    if (column < 0 || column > 4 || row < 0 || row >= MemCount / 5)
        return;
    FCards[row * 5 + column + 1]->setFocus(Qt::OtherFocusReason);
}

void TBoardAccess::NameCounter(QLabel *counter)
{
    const QString text = counter->text();
    // "3/10" splits into "3" and "10"; a text without a slash gives an empty second part.
    counter->setAccessibleName(QStringLiteral("Gefundene Paare: %1 von %2")
                                   .arg(text.section(QLatin1Char('/'), 0, 0), text.section(QLatin1Char('/'), 1)));
}

void TBoardAccess::NameClock(QLabel *clock)
{
    clock->setAccessibleName(QStringLiteral("Spielzeit ") + clock->text());
}

QString GermanKeyText(const QKeySequence &keys)
{
    // Qt's own names are English unless its translations are installed; the game installs none.
    QString text = keys.toString(QKeySequence::PortableText);
    // PortableText spells modifiers "Ctrl+" and "Shift+"; any other modifier keeps its English
    // name.
    text.replace(QStringLiteral("Ctrl+"), QStringLiteral("Strg+"));
    text.replace(QStringLiteral("Shift+"), QStringLiteral("Umschalt+"));
    return text;
}

void SetToolShortcut(QToolButton *button, const QKeySequence &keys)
{
    button->setShortcut(keys);
    // The key text is appended to the current hint, so a second call appends it again.
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->toolTip(), GermanKeyText(keys)));
}
