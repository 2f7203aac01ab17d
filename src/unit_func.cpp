/*
 * Loads a named embedded JPEG resource into a picture: the bytes are read, checked for the JPEG
 * start marker, decoded and assigned, and any failure raises EGeminoError.
 */
#include "unit_func.h"

#include "gemino_error.h"
#include "image_control.h"

#include <QBuffer>
#include <QImageReader>

namespace {
bool LooksLikeJpeg(const QByteArray &bytes)
{
    // A JPEG stream opens with the start-of-image marker FF D8; fewer than two bytes never passes.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8;
}

QImage DecodeJpeg(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Pixels stay as stored: an EXIF orientation tag does not rotate the card picture.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EGeminoError(QStringLiteral("JPEG error: %1").arg(reader.errorString()));
    return image;
}
} // namespace

void LoadResPicture(TPicture *pic, const QString &res)
{
    TResourceStream stream(QStringLiteral("JPEG"), res);
    if (!LooksLikeJpeg(stream.Bytes()))
        throw EGeminoError(QStringLiteral("Unknown picture format"));
    pic->Assign(DecodeJpeg(stream.Bytes()));
}
