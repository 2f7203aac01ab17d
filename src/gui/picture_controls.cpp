/*
 * Draws a TPicture in two controls. Assign and Clear emit Changed, which each control connects to
 * update. On paint, the control works out how many device pixels its target covers, asks
 * GraphicFor which image to use, and draws that image directly when it matches, or else through a
 * cached, smoothly scaled pixmap. sizeHint is the graphic's size, or 105 x 105 when the picture is
 * empty.
 */
#include "picture_controls.h"

#include <QPainter>
#include <QPixmapCache>

namespace {
// `picture` brought to `deviceSize` by smooth scaling, made once per picture and size: a deal
// shows one back on twenty cards, and a resize repaints every card.
QPixmap ScaledPicture(const QImage &picture, QSize deviceSize)
{
    // The image's cacheKey and the device size together pick the entry, so another picture or size
    // never reuses a scaled copy: a 300 x 300 request gets a key ending "/300x300".
    const QString key = QStringLiteral("gemino/%1/%2x%3")
                            .arg(picture.cacheKey()).arg(deviceSize.width()).arg(deviceSize.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = QPixmap::fromImage(picture.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}

// Draws the picture into `target`, from the picture that best matches the device pixels there.
void DrawPicture(QWidget *control, const TPicture *picture, const QRect &target)
{
    if (picture->IsEmpty() || target.isEmpty())
        return;
    QPainter painter(control);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A 200 x 200 target at a device ratio of 1.5 gives 300 x 300 device pixels.
    const QSize deviceSize = (QSizeF(target.size()) * control->devicePixelRatioF()).toSize();
    const QImage graphic = picture->GraphicFor(deviceSize);
    if (graphic.size() == deviceSize)
        painter.drawImage(target, graphic);
    else
        painter.drawPixmap(target, ScaledPicture(graphic, deviceSize));
}

QRect PictureRect(const QWidget *control, bool fills, const TPicture *picture)
{
    return fills ? control->rect() : QRect(QPoint(0, 0), picture->Graphic().size());
}

QSize PictureSize(const TPicture *picture)
{
    return picture->IsEmpty() ? QSize(105, 105) : picture->Graphic().size();
}
} // namespace

void TPicture::Assign(const QImage &graphic, TLargerSource larger)
{
    FGraphic = graphic;
    FLarger = std::move(larger);
    emit Changed();
}

void TPicture::Clear()
{
    FLarger = nullptr;
    // FLarger is dropped even when no graphic was held, but Changed is emitted only when one was.
    if (FGraphic.isNull())
        return;
    FGraphic = QImage();
    emit Changed();
}

QImage TPicture::GraphicFor(QSize deviceSize) const
{
    // Either side counts: a 200 x 200 graphic asked for at 300 x 300 is blown up, and a null image
    // from FLarger falls back to FGraphic.
    const bool blownUp = deviceSize.width() > FGraphic.width() || deviceSize.height() > FGraphic.height();
    if (blownUp && FLarger) {
        const QImage larger = FLarger();
        if (!larger.isNull())
            return larger;
    }
    return FGraphic;
}

TImage::TImage(QWidget *parent)
    : QWidget(parent), FPicture(new TPicture(this))
{
    connect(FPicture, &TPicture::Changed, this, qOverload<>(&QWidget::update));
}

QSize TImage::sizeHint() const { return PictureSize(FPicture); }

void TImage::paintEvent(QPaintEvent *) { DrawPicture(this, FPicture, PictureRect(this, false, FPicture)); }

TPictureButton::TPictureButton(QWidget *parent)
    : QAbstractButton(parent), FPicture(new TPicture(this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(FPicture, &TPicture::Changed, this, qOverload<>(&QWidget::update));
}

QSize TPictureButton::sizeHint() const { return PictureSize(FPicture); }

void TPictureButton::paintEvent(QPaintEvent *)
{
    DrawPicture(this, FPicture, PictureRect(this, FFillsControl, FPicture));
}
