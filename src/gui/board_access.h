// The board for the keyboard and for screen readers: the arrows move the focus over the grid,
// every card's accessible name says its number, its state and its face, and the counter and the
// clock say in words what they show. Also the tool bar's shortcut keys with their German names.
#pragma once

#include "card_board.h"

#include <QAccessible>
#include <QKeySequence>
#include <QObject>
#include <array>
#include <functional>

class QAccessibleEvent;
class QLabel;
class QToolButton;
class TCardButton;

class TBoardAccess : public QObject
{
    Q_OBJECT
public:
    using TCards = std::array<TCardButton *, MemCount + 1>;

    // Follows the board's moves; the cards must live as long as this object.
    TBoardAccess(const TCards &cards, const TCardBoard &board, QObject *parent);

    // Names every card anew, as after a deal.
    void NameMemImages();
    void NameMemImage(int I);
    // Moves the focus from card I by the given columns and rows; at an edge it stays.
    void MoveFocus(int I, int columns, int rows);

    // "Karte 7, verdeckt", "Karte 7, offen: Kuh", "Karte 7, gefunden: Kuh".
    static QString MemImageName(int I, const TMemRec &rec);
    // "3/10" is read as "Gefundene Paare: 3 von 10", "01:23" as "Spielzeit 01:23".
    static void NameCounter(QLabel *counter);
    static void NameClock(QLabel *clock);

    // Where a card's name change goes instead of the screen reader's bridge.
    void SetAnnouncer(std::function<void(QAccessibleEvent *)> announce);

private:
    const TCards &FCards;
    const TCardBoard &FBoard;
    std::function<void(QAccessibleEvent *)> FAnnounce = QAccessible::updateAccessibility;
};

// A key sequence as a German keyboard labels it: "Strg+N", "Umschalt+F1".
QString GermanKeyText(const QKeySequence &keys);
// Gives the tool button its shortcut and names it after the button's hint: "Hint (Strg+N)".
void SetToolShortcut(QToolButton *button, const QKeySequence &keys);
