// The card of the board: a picture button played by mouse and keyboard, and what a screen
// reader meets in it.
#pragma once

#include "picture_controls.h"

#include <QBasicTimer>
#include <QDeadlineTimer>

#include <functional>
#include <optional>

class QKeyEvent;

// A card of the board. Any mouse button presses it, and the second press of a double-click is a
// press like the first. The release always belongs to the card that was pressed, wherever the
// pointer is by then, and leaving the card while the button is held releases nothing: the faces
// stay visible until the player lets go.
// By keyboard, Space (or Return) is the button: held down it presses, let go it releases, and
// the keys' auto-repeat presses and releases nothing, however long the key is held and however
// late a screen reader passes the repeats on. The arrows ask the board to move the focus. Once
// the keyboard has been used in the window, the focused card wears a ring along its rounded edge.
class TCardButton : public TPictureButton
{
    Q_OBJECT
public:
    explicit TCardButton(QWidget *parent = nullptr);

    int Tag = 0; // the card's index on the board, 1..20

    // Whether the key of an event is down on the keyboard now; nothing where that cannot be
    // known. The X server is asked by default.
    using TKeyDownQuery = std::function<std::optional<bool>(const QKeyEvent &)>;
    void SetKeyDownQuery(TKeyDownQuery query) { FKeyDownQuery = std::move(query); }

    // Whether the focus ring is drawn: the card has the focus of the active window, and the
    // player has moved or pressed by keyboard there.
    bool ShowsFocusMark() const;

    // What a screen reader says for the card ("Karte 7, offen: Kuh"); the card reports no
    // change of its own, its board says how the new name reaches the reader. False when the
    // name stays as it was.
    QString SpokenName() const { return FSpokenName; }
    bool SetSpokenName(const QString &name);
    // What just happened, said after the card's name while the player stays on it ("Kein Paar:
    // Kuh und Hund auf Karte 3"): the next key, or the focus moving on, ends it.
    QString SpokenNote() const { return FSpokenNote; }
    void SetSpokenNote(const QString &note) { FSpokenNote = note; }

signals:
    // An arrow key on this card: move the focus by this many columns and rows.
    void focusStep(int columns, int rows);
    // The card has taken the focus, by whatever means.
    void focusTaken();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void KeyboardUsed();
    void PressByKey(const QKeyEvent &event);
    void ReleaseByKey();
    std::optional<bool> KeyDown(const QKeyEvent &event) const;
    void EndSpokenNote();
    void DrawFocusMark();

    bool FKeyDown = false; // pressed by Space or Return, not yet released
    bool FRepeated = false; // the key held down has repeated
    QBasicTimer FReleaseTimer; // the release of a key that repeated, waiting for its last repeat
    QDeadlineTimer FLateRepeats; // until then, a press that finds the key up is a late repeat
    quint64 FReleaseTime = 0; // the time of the key's last release, 0 for none
    TKeyDownQuery FKeyDownQuery;
    QString FSpokenName;
    QString FSpokenNote;
};
