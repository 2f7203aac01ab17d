// The picture controls: a picture object that the loader fills, a control that shows it and a
// clickable one (the card-back swatches, and the base of the board's cards).
#pragma once

#include <QAbstractButton>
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
