#include "card_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
void DrawPicture(QWidget *control, const TPicture *picture)
{
    if (picture->IsEmpty())
        return;
    QPainter painter(control);
    const QImage &graphic = picture->Graphic();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(QPoint(0, 0), graphic.size()), graphic);
}

QSize PictureSize(const TPicture *picture)
{
    return picture->IsEmpty() ? QSize(105, 105) : picture->Graphic().size();
}
} // namespace

void TPicture::Assign(const QImage &graphic)
{
    FGraphic = graphic;
    emit Changed();
}

void TPicture::Clear()
{
    if (FGraphic.isNull())
        return;
    FGraphic = QImage();
    emit Changed();
}

TImage::TImage(QWidget *parent)
    : QWidget(parent), FPicture(new TPicture(this))
{
    connect(FPicture, &TPicture::Changed, this, qOverload<>(&QWidget::update));
}

QSize TImage::sizeHint() const { return PictureSize(FPicture); }

void TImage::paintEvent(QPaintEvent *) { DrawPicture(this, FPicture); }

TPictureButton::TPictureButton(QWidget *parent)
    : QAbstractButton(parent), FPicture(new TPicture(this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(FPicture, &TPicture::Changed, this, qOverload<>(&QWidget::update));
}

QSize TPictureButton::sizeHint() const { return PictureSize(FPicture); }

void TPictureButton::paintEvent(QPaintEvent *) { DrawPicture(this, FPicture); }

TCardButton::TCardButton(QWidget *parent)
    : TPictureButton(parent)
{
}

void TCardButton::mousePressEvent(QMouseEvent *event)
{
    setDown(true);
    emit pressed();
    event->accept();
}

void TCardButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void TCardButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void TCardButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasDown = isDown();
    setDown(false);
    emit released();
    if (wasDown && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}
