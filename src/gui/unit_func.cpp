#include "unit_func.h"

#include "gemino_error.h"
#include "card_button.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <algorithm>

namespace {
bool LooksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8;
}

QImage DecodeJpeg(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EGeminoError(QStringLiteral("JPEG error: %1").arg(reader.errorString()));
    return image;
}

// "PIC_n<TAB>description" lines, UTF-8, written by the art generator from the faces' credits.
QHash<QString, QString> ReadFaceDescriptions()
{
    QHash<QString, QString> names;
    QFile file(QStringLiteral(":/gemino/faces_de.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            names.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)).trimmed());
    }
    return names;
}

// Every picture decoded so far, by resource name. A deal shows the same back twenty times and the
// faces come back game after game; the embedded bytes never change during a run, and a QImage
// shares its pixels, so a picture is decoded once and handed out again at no cost.
struct TDecodedPicture
{
    const void *Origin;
    qint64 Size;
    QImage Graphic;
};

QHash<QString, TDecodedPicture> &DecodedPictures()
{
    static QHash<QString, TDecodedPicture> pictures;
    return pictures;
}
} // namespace

void LoadResPicture(TPicture *pic, const QString &res)
{
    // The lookup runs every time, so a name that is not (or no longer) there fails as always.
    TResourceStream stream(QStringLiteral("JPEG"), res);
    auto &pictures = DecodedPictures();
    auto larger = [res] { return DoubleSizeResPicture(res); };
    const auto known = pictures.constFind(res);
    if (known != pictures.cend() && known->Origin == stream.Origin() && known->Size == stream.Size()) {
        pic->Assign(known->Graphic, larger);
        return;
    }
    if (!LooksLikeJpeg(stream.Bytes()))
        throw EGeminoError(QStringLiteral("Unknown picture format"));
    const QImage graphic = DecodeJpeg(stream.Bytes());
    pictures.insert(res, {stream.Origin(), stream.Size(), graphic});
    pic->Assign(graphic, larger);
}

QImage DoubleSizeResPicture(const QString &res)
{
    // A game on a dense screen shows one back and ten faces at 625 KiB each; older games' faces
    // make way for newer ones and are decoded again if they come back. A missing picture is
    // remembered as a null image, so painting never looks for it twice.
    static QCache<QString, QImage> pictures(8 * 1024);
    if (const QImage *known = pictures.object(res))
        return *known;
    QImage graphic;
    try {
        const TResourceStream stream(QStringLiteral("JPEG"), res + QStringLiteral("@2x"));
        if (LooksLikeJpeg(stream.Bytes()))
            graphic = DecodeJpeg(stream.Bytes());
    } catch (const EGeminoError &) {
        // No larger picture: the catalogue's own is drawn.
    }
    const qsizetype kib = graphic.sizeInBytes() / 1024;
    pictures.insert(res, new QImage(graphic), std::max<qsizetype>(1, kib));
    return graphic;
}

QString FaceDescription(const QString &res)
{
    static const QHash<QString, QString> names = ReadFaceDescriptions();
    return names.value(res);
}
