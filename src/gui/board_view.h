// The board on the screen: a widget with the twenty card buttons as its children, placed in its
// own resizeEvent for whatever size the window's layout gives it, the arrow keys that move over
// them, and what a screen reader says for each. Built from the session's signals and numbers
// alone: a card shows the picture the session names, and its spoken name follows the card's state.
#pragma once

#include "card_board.h"

#include <QAccessible>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAccessibleEvent;
class QKeyEvent;
class TCardButton;
class TGameSession;

class TBoardView : public QWidget
{
    Q_OBJECT
public:
    using TCards = std::array<TCardButton *, MemCount + 1>;

    // Creates the cards and follows the session from now on.
    explicit TBoardView(const TGameSession &session, QWidget *parent = nullptr);

    TCardButton *MemImageAt(int I) const { return FCards[I]; }
    // The start board, and half of it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Moves the focus from card I by the given columns and rows; at an edge it stays. The board
    // is one stop of the Tab chain: the card that has or last had the focus.
    void MoveFocus(int I, int columns, int rows);

    // "Karte 7, verdeckt", "Karte 7, offen: Kuh", "Karte 7, gefunden: Kuh".
    static QString MemImageName(int I, const TMemRec &rec);
    void NameMemImage(int I);

    // Says `note` after the focused card's name, once the changes of the current event have
    // been gathered ("Neues Spiel"). A window without the keyboard says it on its return.
    void Announce(const QString &note);

    // Where a card's announcement goes instead of the screen reader's bridge: a name change, or
    // for the focused card the focus reported anew.
    void SetAnnouncer(std::function<void(QAccessibleEvent *)> announce);
    // Where the cards learn whether a key is still down, instead of the X server.
    void SetKeyDownQuery(const std::function<std::optional<bool>(const QKeyEvent &)> &query);

protected:
    // Places the cards for the board's new size.
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowFace(int I, const QString &res);
    void MakeTabStop(int I);
    void SpeakLater();
    // The focused card read anew with what the gathered changes mean for the player: one text
    // after the key is let go, which nothing of the game's cuts short.
    void SpeakChanges();
    QString ChangeNote() const;
    TCardButton *FocusedCard() const;

    const TGameSession &FSession;
    TCards FCards{};
    std::array<TMemState, MemCount + 1> FShownState{};
    QList<std::pair<int, TMemState>> FChanged; // card, its state before, since the last speech
    QStringList FNotes;
    bool FFocusedChanged = false;
    bool FSpeechDue = false;
    std::function<void(QAccessibleEvent *)> FAnnounce = QAccessible::updateAccessibility;
};

// What a screen reader says for the counter and the clock: "Gefundene Paare: 3 von 10",
// "Spielzeit 01:23".
QString CounterName(int counter);
// What a found pair adds to the found card's name: "Paar gefunden, 3 von 10".
QString PairNote(int counter);
// The end of a game as the player hears it back on the board: "Gewonnen in 01:23" and, when
// the result was stored, ", gespeichert".
QString WonNote(qint32 playMin, qint32 playSec, bool saved);
QString ClockName(qint32 playMin, qint32 playSec);
