// The picture object and the image control: a control that draws its picture at the
// picture's own size from its top-left corner and reports the five mouse events.
#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>
#include <functional>

class TPicture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QImage &Graphic() const { return FGraphic; }
    bool IsEmpty() const { return FGraphic.isNull(); }
    // Replaces the graphic and reports the change.
    void Assign(const QImage &graphic);
    void Clear();

signals:
    void Changed();

private:
    QImage FGraphic;
};

class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    TPicture *Picture() const { return FPicture; }
    int Tag = 0;

    using TNotifyEvent = std::function<void(TImage *sender)>;
    using TMouseEvent = std::function<void(TImage *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TPicture *FPicture;
    bool FPressed = false;
};
