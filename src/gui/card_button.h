// The picture controls: a picture object that the loader fills, a control that shows it, a
// clickable one (the card-back swatches) and the card of the board.
#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <functional>

class TPicture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Hands out a more detailed picture of the same graphic (twice its size) when one exists,
    // else a null image. Asked only when the graphic is drawn larger than its own pixels.
    using TLargerSource = std::function<QImage()>;

    const QImage &Graphic() const { return FGraphic; }
    bool IsEmpty() const { return FGraphic.isNull(); }
    // Replaces the graphic and reports the change.
    void Assign(const QImage &graphic, TLargerSource larger = {});
    void Clear();
    // The picture to draw into `deviceSize` device pixels: the larger one when the graphic itself
    // would have to be blown up and a larger one exists, else the graphic.
    QImage GraphicFor(QSize deviceSize) const;

signals:
    void Changed();

private:
    QImage FGraphic;
    TLargerSource FLarger;
};

// Shows its picture at the picture's own size in device-independent pixels from its top-left
// corner, so a 200 x 200 card picture fills its 200 x 200 card at every screen density; on a
// denser screen from the more detailed picture when there is one.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    TPicture *Picture() const { return FPicture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPicture *FPicture;
};

// A picture that is a button: clicked by the left mouse button like any push button.
class TPictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TPictureButton(QWidget *parent = nullptr);

    TPicture *Picture() const { return FPicture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A card's picture fills the card, whatever size the window gives it.
    bool FFillsControl = false;

private:
    TPicture *FPicture;
};

// A card of the board. Any mouse button presses it, and the second press of a double-click is a
// press like the first. The release always belongs to the card that was pressed, wherever the
// pointer is by then, and leaving the card while the button is held releases nothing: the faces
// stay visible until the player lets go.
// By keyboard, Space (or Return) is the button: held down it presses, let go it releases, and
// the keys' auto-repeat presses and releases nothing, however long the key is held. The arrows ask the board to move the focus. Once the
// keyboard has been used in the window, the focused card wears a ring along its rounded edge.
class TCardButton : public TPictureButton
{
    Q_OBJECT
public:
    explicit TCardButton(QWidget *parent = nullptr);

    int Tag = 0; // the card's index on the board, 1..20

    // How long a key's release waits for the press that would make it an X11 repeat: 40 ms
    // under X11, none elsewhere (set before the first card is made; tests set it).
    static int KeyReleaseGraceMs;

    // Whether the focus ring is drawn: the card has the focus of the active window, and the
    // player has moved or pressed by keyboard there.
    bool ShowsFocusMark() const;

    // What a screen reader says for the card ("Karte 7, offen: Kuh"); the card reports no
    // change of its own, its board says how the new name reaches the reader. False when the
    // name stays as it was.
    QString SpokenName() const { return FSpokenName; }
    bool SetSpokenName(const QString &name);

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
    void ReleaseByKey();
    void DrawFocusMark();

    bool FKeyDown = false; // pressed by Space or Return, not yet released
    QBasicTimer FReleaseTimer; // a key's release waiting for a repeat's press
    quint64 FReleaseTime = 0;
    QString FSpokenName;
};
