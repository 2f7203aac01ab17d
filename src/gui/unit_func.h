// The picture loader: puts an embedded picture, found by its resource name, into a picture object.
#pragma once

#include "resource_stream.h"

#include <QImage>
#include <QString>

class TPicture;

// Loads the JPEG resource `res` into `pic`. Raises `Resource "<res>" not found`, "Unknown picture
// format" or the decoder's message; on every failure `pic` keeps its previous picture.
// Each picture is decoded once per run and shared by every picture object that shows it.
// Where the picture is drawn larger than its pixels, `pic` asks for DoubleSizeResPicture(res).
void LoadResPicture(TPicture *pic, const QString &res);

// The picture `res` at twice its size ("<res>@2x"), decoded on first demand and kept while
// memory allows; a null image when there is none or it cannot be decoded. Raises nothing: it is
// asked for while painting.
QImage DoubleSizeResPicture(const QString &res);

// What a player calls the face picture `res` ("PIC_1" .. "PIC_40") in German, for a screen reader;
// empty for any other name. Read once from the faces' list embedded beside the pictures.
QString FaceDescription(const QString &res);
