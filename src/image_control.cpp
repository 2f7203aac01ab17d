/*
 * A picture object signals each change of its image; the widget repaints on that signal, draws the
 * image at its own size from the top-left corner, and passes mouse events to optional callbacks,
 * each run through TApplication::Guarded.
 */
#include "image_control.h"

#include "gemino_application.h"

#include <QMouseEvent>
#include <QPainter>

void TPicture::Assign(const QImage &graphic)
{
    // Emits even when the image is the same, so every assignment repaints.
    FGraphic = graphic;
    emit Changed();
}

void TPicture::Clear()
{
    // An empty picture stays silent: clearing it twice repaints nothing the second time.
    if (FGraphic.isNull())
        return;
    FGraphic = QImage();
    emit Changed();
}

TImage::TImage(QWidget *parent)
    : QWidget(parent), FPicture(new TPicture(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(FPicture, &TPicture::Changed, this, qOverload<>(&QWidget::update));
}

QSize TImage::sizeHint() const
{
    return FPicture->IsEmpty() ? QSize(105, 105) : FPicture->Graphic().size();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (FPicture->IsEmpty())
        return;
    QPainter painter(this);
    // The picture keeps its own size in device-independent pixels, so a 200 x 200 card picture
    // fills its 200 x 200 card at every screen density.
    const QImage &graphic = FPicture->Graphic();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(QPoint(0, 0), graphic.size()), graphic);
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // Remembered so that a release counts as a click only after a press on this control.
    FPressed = true;
    const QPoint at = event->position().toPoint();
    if (OnMouseDown)
        TApplication::Guarded([&] { OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y()); });
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click is a press like any other.
    mousePressEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = FPressed;
    FPressed = false;
    const QPoint at = event->position().toPoint();
    if (OnMouseUp)
        TApplication::Guarded([&] { OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y()); });
    // A click needs a press first and a release inside the widget: pressing, dragging out and
    // releasing elsewhere gives OnMouseUp but no OnClick.
    if (wasPressed && OnClick && rect().contains(at))
        TApplication::Guarded([&] { OnClick(this); });
}

void TImage::enterEvent(QEnterEvent *)
{
    if (OnMouseEnter)
        TApplication::Guarded([&] { OnMouseEnter(this); });
}

void TImage::leaveEvent(QEvent *)
{
    if (OnMouseLeave)
        TApplication::Guarded([&] { OnMouseLeave(this); });
}
