#include "lazy_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

class TLazyIconEngine : public QIconEngine
{
public:
    explicit TLazyIconEngine(QList<TIconFile> files) : FFiles(std::move(files))
    {
        std::sort(FFiles.begin(), FFiles.end(),
                  [](const TIconFile &a, const TIconFile &b) { return a.Size.width() < b.Size.width(); });
        FPixmaps.resize(FFiles.size());
    }

    // In the density-independent pixels of a screen of density 1, as QIcon measures.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const qsizetype at = Pick(size, 1.0);
        return at < 0 ? QSize() : Shown(FFiles[at].Size, size);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The pixels for a size in device pixels on a screen of this density.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qsizetype at = Pick(size, scale);
        if (at < 0)
            return {};
        if (FPixmaps[at].isNull()) {
            FPixmaps[at] = QPixmap(FFiles[at].Name);
            FPixmaps[at].setDevicePixelRatio(1.0);
        }
        QPixmap pixmap = FPixmaps[at];
        const QSize shown = Shown(pixmap.size(), size);
        if (!pixmap.isNull() && pixmap.size() != shown)
            pixmap = pixmap.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            // Disabled and selected icons as the style makes them of every icon.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            if (QStyle *style = QApplication::style())
                pixmap = style->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = scaledPixmap(rect.size() * dpr, mode, state, dpr);
        pm.setDevicePixelRatio(std::max(1.0, qreal(pm.width()) / std::max(1, rect.width())));
        const QSize shown = pm.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2), shown), pm);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const TIconFile &file : FFiles)
            sizes << file.Size;
        return sizes;
    }
    // The files are bound into the program: the icon is never empty, and saying so decodes nothing.
    bool isNull() override { return FFiles.isEmpty(); }
    QIconEngine *clone() const override { return new TLazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("TLazyIconEngine"); }

private:
    // The file for `size` (its pixels) on a screen of density `scale`, -1 for none.
    qsizetype Pick(const QSize &size, qreal scale) const
    {
        if (FFiles.isEmpty())
            return -1;
        // The densest files not denser than the screen, else the least dense ones.
        int density = 0;
        for (const TIconFile &file : FFiles)
            if (file.Scale <= scale + 1e-9)
                density = std::max(density, file.Scale);
        if (density == 0)
            for (const TIconFile &file : FFiles)
                density = density == 0 ? file.Scale : std::min(density, file.Scale);
        qsizetype largest = -1;
        for (qsizetype i = 0; i < FFiles.size(); ++i) {
            if (FFiles[i].Scale != density)
                continue;
            if (FFiles[i].Size.width() >= size.width() && FFiles[i].Size.height() >= size.height())
                return i;
            largest = i;
        }
        return largest;
    }

    // A picture of this size shown at no more than `size`, its shape kept.
    static QSize Shown(const QSize &picture, const QSize &size)
    {
        return picture.width() <= size.width() && picture.height() <= size.height()
            ? picture
            : picture.scaled(size, Qt::KeepAspectRatio);
    }

    QList<TIconFile> FFiles;
    QList<QPixmap> FPixmaps; // each file's picture once it was read
};

} // namespace

QIcon LazyIcon(const QList<TIconFile> &files)
{
    return QIcon(new TLazyIconEngine(files));
}
