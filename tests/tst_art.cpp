// The game's art as it is embedded and installed: every catalogue picture in the one JPEG
// format the loader expects, at its size and with its look; faces of a set that a player can
// tell apart; the double-size pictures beside them; the fixed window pictures; the German names
// of the faces; and the three cue files as plain 16-bit PCM WAVE.
#include "test_support.h"
#include "unit_func.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// Reads one byte as 0..255; the cast through unsigned char keeps bytes above 0x7F from turning
// negative, so 0xFF gives 255 rather than -1.
int Byte(const QByteArray &data, qsizetype at) { return static_cast<unsigned char>(data.at(at)); }
// Big-endian 16-bit value, the byte order of JPEG marker codes and segment lengths: the bytes FF
// D8 give 0xFFD8.
int Be16(const QByteArray &data, qsizetype at) { return Byte(data, at) << 8 | Byte(data, at + 1); }
// Little-endian unsigned value of 1 to 4 bytes, the order BMP and WAVE headers use.
quint32 Le(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 v = 0;
    // Runs from the highest byte down so each shift lifts the bytes already read: bytes 2C 01 give
    // 0x01 first, then 0x012C, which is 300.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<quint32>(Byte(data, at + i));
    return v;
}

// Walks the marker segments up to the scan and returns the first departure from the format
// the catalogue uses (JFIF 1.01, baseline Huffman, 8-bit Y Cb Cr at 4:2:0, nothing extra), or
// an empty string when there is none.
QString JpegFormatFault(const QByteArray &data)
{
    // Under four bytes there is room for neither SOI nor EOI, and the EOI read at size - 2 would
    // fall before the start.
    if (data.size() < 4 || Be16(data, 0) != 0xFFD8)
        return QStringLiteral("no SOI");
    // EOI must be the last two bytes, so anything trailing the image counts as a fault.
    if (Be16(data, data.size() - 2) != 0xFFD9)
        return QStringLiteral("no EOI at the end");
    // SOI carries no length, so the walk starts right after it, and pos is expected to sit on a
    // 0xFF marker byte each time round.
    qsizetype pos = 2;
    bool first = true, sof0 = false, dht = false, dqt = false;
    while (true) {
        // Four bytes are needed for marker and length; this also catches pos stepping past the
        // data after a length that reached beyond it.
        if (pos + 4 > data.size() || Byte(data, pos) != 0xFF)
            return QStringLiteral("broken segment at %1").arg(pos);
        const int marker = Byte(data, pos + 1);
        // The segment length counts its own two bytes but not the marker, hence a body of length -
        // 2 bytes starting four bytes in, and the step of 2 + length below.
        const int length = Be16(data, pos + 2);
        const QByteArray body = data.mid(pos + 4, length - 2);
        // Only the segment right after SOI may be APP0, and it must carry the JFIF identifier with
        // its terminating zero byte.
        if (first) {
            if (marker != 0xE0 || !body.startsWith(QByteArray("JFIF\0", 5)))
                return QStringLiteral("first segment is not the JFIF APP0");
            // Bytes 5 and 6 of the APP0 body hold the major and minor version; both must be 1.
            if (Byte(body, 5) != 1 || Byte(body, 6) != 1)
                return QStringLiteral("JFIF version %1.%2").arg(Byte(body, 5)).arg(Byte(body, 6));
            first = false;
        } else if (marker == 0xE0 || (marker >= 0xE1 && marker <= 0xEF)) {
            return QStringLiteral("extra APP%1 segment").arg(marker - 0xE0);
        }
        if (marker == 0xFE)
            return QStringLiteral("COM segment");
        if (marker == 0xDD)
            return QStringLiteral("restart interval");
        // Every SOF code from C1 to CF is a non-baseline frame (extended, progressive, lossless,
        // arithmetic), except C4, C8 and CC, which are not frame headers (C4 is DHT).
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return QStringLiteral("SOF%1, not baseline").arg(marker - 0xC0);
        if (marker == 0xC0) {
            // SOF0 body: precision at 0, component count at 5, then three bytes per component (id,
            // sampling, table) from 6, so the sampling bytes sit at 7, 10 and 13.
            if (Byte(body, 0) != 8 || Byte(body, 5) != 3)
                return QStringLiteral("not 8 bits and three components");
            const int y = Byte(body, 7), cb = Byte(body, 10), cr = Byte(body, 13);
            // High nibble horizontal, low nibble vertical: 0x22 for Y and 0x11 for both chroma
            // components is 4:2:0.
            if (y != 0x22 || cb != 0x11 || cr != 0x11)
                return QStringLiteral("sampling %1/%2/%3, not 4:2:0").arg(y, 0, 16).arg(cb, 0, 16).arg(cr, 0, 16);
            sof0 = true;
        }
        // The tables may come in either order and any number of times before the scan; the flags
        // only accumulate.
        dht = dht || marker == 0xC4;
        dqt = dqt || marker == 0xDB;
        // Stops at SOS without entering the entropy-coded data, which the length walk could not
        // step through.
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    if (!sof0 || !dht || !dqt)
        return QStringLiteral("SOF0, DHT or DQT missing before the scan");
    return {};
}

// Largest single-channel gap, so a shift in one channel counts fully instead of being diluted:
// (100,100,100) against (110,95,100) gives 10.
int ColourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Brings a catalogue picture down to 16 x 16 RGB888, so comparisons see layout and colour rather
// than fine detail or JPEG noise; callers check the size to catch a picture that did not load.
QImage Thumbnail(const QString &name)
{
    return QImage::fromData(ReadAll(QStringLiteral(":/JPEG/") + name), "JPG")
        .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// Both images must be RGB888 and of equal size. Rows are read one by one because scan lines are
// padded to four bytes; only width * 3 bytes of each count, e.g. 225 of 228 at 75 pixels.
double MeanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    const int bytes = a.width() * 3;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        for (int i = 0; i < bytes; ++i)
            sum += std::abs(pa[i] - pb[i]);
    }
    // Divides by the number of channel values, 768 for 16 x 16, giving 0..255.
    return sum / (a.width() * a.height() * 3);
}

// QRect's right and bottom are inclusive, hence the <= loops over width * height pixels: QRect(0,
// 0, 5, 5) covers x and y 0..4.
QColor Mean(const QImage &image, const QRect &area)
{
    double r = 0, g = 0, b = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red(); g += c.green(); b += c.blue();
        }
    const double n = double(area.width()) * area.height();
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n));
}

// The light grey of a rounded tile's outer corners.
const QColor CornerGrey(240, 240, 240);
// 4:2:0 shares one chroma sample among four pixels and the decoder interpolates it from the
// neighbours, so a corner pixel can take a little colour from the picture next to it.
constexpr int CornerTolerance = 20;
// Mean absolute difference per channel (0..255) up to which a double-size picture counts as the
// same picture as its partner. The real pairs stay below 6 (the previews, whose small faces are
// made from faces of another size, come closest); the closest two different faces of a set
// differ by more than 16.
constexpr double SameMeanDifference = 7.0;

} // namespace

// Each slot with a _data partner runs once per row that partner adds, reading its columns by name
// with QFETCH.
class TestArt : public QObject
{
    Q_OBJECT

private slots:
    void cataloguePicture_data();
    void cataloguePicture();
    void facesOfASetDifferClearly_data();
    void facesOfASetDifferClearly();
    void facesShowTheirGroundAndColour_data();
    void facesShowTheirGroundAndColour();
    void doubleSizePicture_data();
    void doubleSizePicture();
    void cardBacksHaveTheirColours();
    void swatchesAreSmallCutsOfTheBacks();
    void toolbarIcons_data();
    void toolbarIcons();
    void emblemIsPaletteBitmapWithTransparentWhite_data();
    void emblemIsPaletteBitmapWithTransparentWhite();
    void applicationIcons_data();
    void applicationIcons();
    void scalableIconIsSvg();
    void everyFaceHasItsOwnGermanName();
    void cueFile_data();
    void cueFile();
};

// The two backs and 40 faces are 200 x 200 rounded tiles; the four set previews are 150 x 120 and
// get no corner check.
void TestArt::cataloguePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("card");
    for (int i = 1; i <= 2; ++i)
        QTest::newRow(qPrintable(QStringLiteral("DECK_%1").arg(i)))
            << QStringLiteral("DECK_%1").arg(i) << QSize(200, 200) << true;
    for (int i = 1; i <= 40; ++i)
        QTest::newRow(qPrintable(QStringLiteral("PIC_%1").arg(i)))
            << QStringLiteral("PIC_%1").arg(i) << QSize(200, 200) << true;
    for (int i = 1; i <= 4; ++i)
        QTest::newRow(qPrintable(QStringLiteral("SET_%1").arg(i)))
            << QStringLiteral("SET_%1").arg(i) << QSize(150, 120) << false;
}

void TestArt::cataloguePicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, card);

    // Catalogue pictures live under ":/JPEG/" by bare name, without an extension.
    const QByteArray bytes = ReadAll(QStringLiteral(":/JPEG/") + name);
    QVERIFY2(!bytes.isEmpty(), "not embedded under its resource name");
    const QString fault = JpegFormatFault(bytes);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // At most 46 KiB, 47104 bytes; the failure message shows the actual size.
    QVERIFY2(bytes.size() <= 46 * 1024, qPrintable(QString::number(bytes.size())));

    const QImage image = QImage::fromData(bytes, "JPG");
    QCOMPARE(image.size(), size);
    if (!card)
        return;
    // A rounded tile: the four outer corners are the light corner grey.
    const int w = size.width() - 1, h = size.height() - 1;
    for (const QPoint &p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        const QColor c = image.pixelColor(p);
        QVERIFY2(ColourDistance(c, CornerGrey) <= CornerTolerance,
                 qPrintable(QStringLiteral("corner %1,%2 is %3").arg(p.x()).arg(p.y()).arg(c.name())));
    }
}

void TestArt::facesOfASetDifferClearly_data()
{
    // Set s holds PIC_(10s+1) to PIC_(10s+10); set 2 is PIC_21 to PIC_30.
    QTest::addColumn<int>("set");
    QTest::newRow("Fotos") << 0;
    QTest::newRow("Cartoons") << 1;
    QTest::newRow("Animation") << 2;
    QTest::newRow("Formen") << 3;
}

void TestArt::facesOfASetDifferClearly()
{
    QFETCH(int, set);
    // Mean absolute difference of 16 x 16 thumbnails, 0..255 per channel. Same-looking faces
    // (a copy, a slightly shifted crop, the same shape in a near colour) stay well below this;
    // the closest pair of the real sets ("Formen": shield and flower) is above 14.
    constexpr double Threshold = 10.0;
    QList<QImage> thumbs;
    for (int n = 1; n <= 10; ++n) {
        thumbs << Thumbnail(QStringLiteral("PIC_%1").arg(n + 10 * set));
        QCOMPARE(thumbs.last().size(), QSize(16, 16));
    }
    // All 45 unordered pairs of the ten faces.
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) {
            const double d = MeanDifference(thumbs[i], thumbs[j]);
            // Index i maps back to the face number: i = 0 in set 3 is PIC_31.
            QVERIFY2(d > Threshold, qPrintable(QStringLiteral("PIC_%1 and PIC_%2 differ by %3")
                                                   .arg(i + 1 + 10 * set).arg(j + 1 + 10 * set).arg(d)));
        }
}

void TestArt::facesShowTheirGroundAndColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("groundAt");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QPoint>("fillAt");
    QTest::addColumn<QColor>("fill");
    // The cartoon faces (PIC_11 to PIC_20) are checked only for the ground near the left edge; the
    // fill goes in as a null point and an invalid colour, which the test reads as no fill check.
    const QColor paleGreen(194, 205, 155), lightGrey(204, 204, 204);
    for (int n = 11; n <= 20; ++n)
        QTest::newRow(qPrintable(QStringLiteral("PIC_%1").arg(n)))
            << QStringLiteral("PIC_%1").arg(n) << QPoint(8, 100) << paleGreen << QPoint() << QColor();
    // The shape faces are checked for the light grey ground near the top and for their own fill at
    // a point inside the shape.
    const struct { int n; QPoint at; QColor colour; } shapes[] = {
        {31, {100, 110}, {228, 196, 0}},   {32, {100, 100}, {82, 128, 164}},
        {33, {100, 100}, {212, 136, 0}},   {34, {100, 100}, {0, 172, 172}},
        {35, {100, 100}, {196, 82, 196}},  {36, {100, 120}, {0, 164, 228}},
        {37, {100, 100}, {212, 76, 0}},    {38, {100, 66}, {0, 172, 48}},
        {39, {100, 56}, {140, 104, 208}},  {40, {100, 100}, {128, 128, 128}},
    };
    for (const auto &s : shapes)
        QTest::newRow(qPrintable(QStringLiteral("PIC_%1").arg(s.n)))
            << QStringLiteral("PIC_%1").arg(s.n) << QPoint(100, 20) << lightGrey << s.at << s.colour;
}

void TestArt::facesShowTheirGroundAndColour()
{
    QFETCH(QString, name);
    QFETCH(QPoint, groundAt);
    QFETCH(QColor, ground);
    QFETCH(QPoint, fillAt);
    QFETCH(QColor, fill);
    const QImage image = QImage::fromData(ReadAll(QStringLiteral(":/JPEG/") + name), "JPG");
    QVERIFY(!image.isNull());
    // A 5 x 5 box centred on the point averages out JPEG noise: (8, 100) covers x 6..10 and y
    // 98..102.
    const QColor g = Mean(image, QRect(groundAt - QPoint(2, 2), QSize(5, 5)));
    // Each channel within 8 of the expected colour.
    QVERIFY2(ColourDistance(g, ground) <= 8, qPrintable(g.name()));
    if (fill.isValid()) {
        const QColor f = Mean(image, QRect(fillAt - QPoint(2, 2), QSize(5, 5)));
        QVERIFY2(ColourDistance(f, fill) <= 8, qPrintable(f.name()));
    }
}

void TestArt::doubleSizePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Faces whose source has fewer pixels than twice the card: never scaled up, they come at the
    // source's own size (the photograph's crop, the 3-D figure's 256-pixel rendering).
    const QHash<int, int> fromSource = {{4, 300}, {21, 315}, {22, 314}, {23, 320}, {24, 320},
                                        {25, 256}, {26, 325}, {27, 305}, {28, 287}, {29, 291},
                                        {30, 320}};
    for (int i = 1; i <= 2; ++i)
        QTest::newRow(qPrintable(QStringLiteral("DECK_%1").arg(i)))
            << QStringLiteral("DECK_%1").arg(i) << QSize(400, 400);
    for (int i = 1; i <= 40; ++i) {
        // Faces absent from the hash fall back to 400: PIC_4 gives 300, PIC_5 gives 400.
        const int side = fromSource.value(i, 400);
        QTest::newRow(qPrintable(QStringLiteral("PIC_%1").arg(i)))
            << QStringLiteral("PIC_%1").arg(i) << QSize(side, side);
    }
    for (int i = 1; i <= 4; ++i)
        QTest::newRow(qPrintable(QStringLiteral("SET_%1").arg(i)))
            << QStringLiteral("SET_%1").arg(i) << QSize(300, 240);
}

void TestArt::doubleSizePicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // The large picture sits beside its partner with "@2x" appended, e.g. ":/JPEG/PIC_7@2x".
    const QByteArray bytes = ReadAll(QStringLiteral(":/JPEG/%1@2x").arg(name));
    QVERIFY2(!bytes.isEmpty(), "not embedded beside its catalogue partner");
    const QString fault = JpegFormatFault(bytes);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QImage large = QImage::fromData(bytes, "JPG");
    QCOMPARE(large.size(), size);
    // Converted to RGB888 because MeanDifference reads raw three-byte pixels; shrink converts
    // again after scaling.
    const QImage partner = QImage::fromData(ReadAll(QStringLiteral(":/JPEG/") + name), "JPG")
                               .convertToFormat(QImage::Format_RGB888);
    // Larger than the catalogue picture but at most twice it: a 256-pixel face against 200 passes,
    // 401 would fail.
    QVERIFY(large.width() > partner.width() && large.width() <= 2 * partner.width());

    // The same picture: both brought down to half the catalogue size (where the finer detail of
    // the large one no longer counts), they differ only by resampling and JPEG noise; another
    // face differs several times more.
    const QSize half = partner.size() / 2;
    const auto shrink = [&half](const QImage &image) {
        return image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB888);
    };
    const double d = MeanDifference(shrink(large), shrink(partner));
    QVERIFY2(d < SameMeanDifference, qPrintable(QStringLiteral("differs by %1").arg(d)));
    // Only cards are square, so the 150 x 120 previews skip the corner check.
    if (partner.width() == partner.height()) {
        // A card: its corners stay the tile grey, so it lines up with its neighbours.
        const int w = large.width() - 1;
        for (const QPoint &p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, w), QPoint(w, w)})
            QVERIFY2(ColourDistance(large.pixelColor(p), CornerGrey) <= CornerTolerance,
                     qPrintable(large.pixelColor(p).name()));
    }
}

void TestArt::cardBacksHaveTheirColours()
{
    const QImage leather = QImage::fromData(ReadAll(QStringLiteral(":/JPEG/DECK_1")), "JPG");
    // The central 140 x 140 keeps clear of the rounded corners and the edge.
    const QColor even = Mean(leather, QRect(30, 30, 140, 140));
    QVERIFY2(ColourDistance(even, QColor(152, 134, 100)) <= 10, qPrintable(even.name()));
    // The relief: neighbouring pixels differ, unlike a flat fill.
    double texture = 0;
    // Sums horizontal lightness steps over the inner 120 x 120 region; divided by its 14400
    // pixels, the mean step must exceed 2.0.
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 160; ++x)
            texture += std::abs(leather.pixelColor(x + 1, y).lightness() - leather.pixelColor(x, y).lightness());
    QVERIFY2(texture / (120 * 120) > 2.0, qPrintable(QString::number(texture / (120 * 120))));

    const QImage gradient = QImage::fromData(ReadAll(QStringLiteral(":/JPEG/DECK_2")), "JPG");
    // Two 8 x 8 patches inside the rounding at opposite corners, each matched to its own end
    // colour of the gradient.
    const QColor topLeft = Mean(gradient, QRect(14, 14, 8, 8));
    const QColor bottomRight = Mean(gradient, QRect(178, 178, 8, 8));
    QVERIFY2(ColourDistance(topLeft, QColor(171, 149, 86)) <= 12, qPrintable(topLeft.name()));
    QVERIFY2(ColourDistance(bottomRight, QColor(107, 120, 55)) <= 12, qPrintable(bottomRight.name()));
}

void TestArt::swatchesAreSmallCutsOfTheBacks()
{
    for (const QString &name : {QStringLiteral("swatch_deck1.jpg"), QStringLiteral("swatch_deck2.jpg")}) {
        // The window pictures live under ":/gemino/" with their file extension, unlike the
        // catalogue.
        const QByteArray bytes = ReadAll(QStringLiteral(":/gemino/") + name);
        const QString fault = JpegFormatFault(bytes);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        const QImage image = QImage::fromData(bytes, "JPG");
        QCOMPARE(image.size(), QSize(50, 50));
        // A square cut without rounded corners: the corner is the surface, not the tile grey.
        QVERIFY2(ColourDistance(image.pixelColor(0, 0), CornerGrey) > 40, qPrintable(name));
    }
    const QImage leather = QImage::fromData(ReadAll(QStringLiteral(":/gemino/swatch_deck1.jpg")), "JPG");
    // The whole 50 x 50 swatch is averaged so the texture evens out, hence the wider tolerance of
    // 12 against the back's 10.
    const QColor even = Mean(leather, leather.rect());
    QVERIFY2(ColourDistance(even, QColor(152, 134, 100)) <= 12, qPrintable(even.name()));
    const QImage gradient = QImage::fromData(ReadAll(QStringLiteral(":/gemino/swatch_deck2.jpg")), "JPG");
    // The same two end colours as DECK_2's corner patches, taken at 2..7 and 42..47.
    QVERIFY(ColourDistance(Mean(gradient, QRect(2, 2, 6, 6)), QColor(171, 149, 86)) <= 12);
    QVERIFY(ColourDistance(Mean(gradient, QRect(42, 42, 6, 6)), QColor(107, 120, 55)) <= 12);
}

void TestArt::toolbarIcons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QColor>("main");
    const struct { const char *row; QColor main; } icons[] = {
        {"0 Neu: green plus", {51, 174, 123}},   {"1 Setup: grey cog", {77, 77, 77}},
        {"2 Statistik: blue bars", {0, 85, 174}}, {"3 Info: blue disc", {17, 99, 183}},
        {"4 Hilfe: blue disc", {0, 84, 174}},     {"5 Ende: red square", {218, 37, 1}},
    };
    // Twelve rows: six icons at 24 and at 48 pixels.
    for (int scale : {1, 2})
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 @%2x").arg(QLatin1String(icons[i].row)).arg(scale)))
                << i << scale << icons[i].main;
}

void TestArt::toolbarIcons()
{
    QFETCH(int, index);
    QFETCH(int, scale);
    QFETCH(QColor, main);
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    const QImage icon(QStringLiteral(":/gemino/toolbar_%1%2.png").arg(index).arg(suffix));
    const int side = 24 * scale;
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(icon.hasAlphaChannel());
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, clear = 0;
    QHash<QRgb, int> counts;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb p = argb.pixel(x, y);
            const int a = qAlpha(p);
            // Hard edges only: every pixel fully opaque or fully clear, no partial alpha.
            QVERIFY2(a == 0 || a == 255, qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(a).arg(x).arg(y)));
            if (a == 255) {
                ++opaque;
                // Keyed by the whole ARGB value, which here is fixed at alpha 255, so by colour
                // alone.
                ++counts[p];
            } else {
                ++clear;
            }
        }
    // At 24 pixels more than 60 of 576 opaque and more than 20 clear; both bounds grow with the
    // area, 240 and 80 at 48 pixels.
    QVERIFY(opaque > 60 * scale * scale && clear > 20 * scale * scale);
    // The icon's own colour is the one most of its opaque pixels have.
    const QRgb most = std::max_element(counts.cbegin(), counts.cend()).key();
    QVERIFY2(ColourDistance(QColor(most), main) <= 6, qPrintable(QColor(most).name()));
    if (scale == 1)
        return;
    // The same shape as the 24-pixel icon: brought down, nearly every pixel has its coverage.
    const QImage small = QImage(QStringLiteral(":/gemino/toolbar_%1.png").arg(index))
                             .convertToFormat(QImage::Format_ARGB32);
    // Smooth scaling blends each 2 x 2 block, so alpha can land anywhere in 0..255; a pixel counts
    // only when its alpha is more than 128 off the small icon's.
    const QImage down = argb.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differ = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            differ += std::abs(qAlpha(down.pixel(x, y)) - qAlpha(small.pixel(x, y))) > 128;
    // At most 24 of the 576 pixels.
    QVERIFY2(differ <= 24, qPrintable(QStringLiteral("%1 pixels differ in coverage").arg(differ)));
}

void TestArt::emblemIsPaletteBitmapWithTransparentWhite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("scale");
    QTest::newRow("emblem.bmp") << QStringLiteral("emblem.bmp") << 1;
    QTest::newRow("emblem@2x.bmp") << QStringLiteral("emblem@2x.bmp") << 2;
}

void TestArt::emblemIsPaletteBitmapWithTransparentWhite()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    // last is the index of the final row and column, 47 or 95.
    const int side = 48 * scale, last = side - 1;
    const QByteArray bytes = ReadAll(QStringLiteral(":/gemino/") + file);
    QVERIFY(bytes.startsWith("BM"));
    // File size at 2, then the info header: width at 18, height at 22, bits per pixel at 28,
    // compression at 30, colours used at 46.
    QCOMPARE(Le(bytes, 2, 4), quint32(bytes.size()));
    QCOMPARE(Le(bytes, 18, 4), quint32(side)); // width
    QCOMPARE(Le(bytes, 22, 4), quint32(side)); // height, bottom-up
    QCOMPARE(Le(bytes, 28, 2), 8u);          // bits per pixel
    QCOMPARE(Le(bytes, 30, 4), 0u);          // uncompressed
    const quint32 colours = Le(bytes, 46, 4);
    // At 8 bits per pixel a count of 0 also means the full palette of 256.
    QVERIFY(colours == 0 || colours == 256);

    const QImage emblem = QImage::fromData(bytes, "BMP");
    QCOMPARE(emblem.size(), QSize(side, side));
    QCOMPARE(emblem.format(), QImage::Format_Indexed8);
    // QImage puts bottom-up rows right way up, so (0, last) is the bottom-left pixel.
    QCOMPARE(emblem.pixelColor(0, last), QColor(Qt::white));     // the transparent colour
    for (int i = 0; i < side; ++i) {                                // the white ring
        QCOMPARE(emblem.pixelColor(i, 0), QColor(Qt::white));
        QCOMPARE(emblem.pixelColor(last, i), QColor(Qt::white));
    }
    const QColor grey(120, 120, 120), border(56, 56, 56);
    // Points are given in 48-pixel coordinates and scaled: (12, 12) is read at (24, 24) in the
    // large emblem.
    QCOMPARE(emblem.pixelColor(12 * scale, 12 * scale), grey);     // covered top-left card
    QCOMPARE(emblem.pixelColor(35 * scale, 35 * scale), grey);     // covered bottom-right card
    QCOMPARE(emblem.pixelColor(12 * scale, 1 * scale), border);
    // Top-right and bottom-left show the landscape: sky, meadow and sun.
    for (const QRect &card : {QRect(25, 1, 22, 22), QRect(1, 25, 22, 22)}) {
        const QRect at(card.topLeft() * scale, card.size() * scale);
        QSet<QRgb> seen;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                seen.insert(emblem.pixel(x, y) & 0xFFFFFF);
        QVERIFY(seen.contains(qRgb(115, 202, 255) & 0xFFFFFF));
        QVERIFY(seen.contains(qRgb(63, 176, 0) & 0xFFFFFF));
        QVERIFY(seen.contains(qRgb(255, 117, 0) & 0xFFFFFF));
        // None of the covered cards' grey may appear in either landscape card.
        QVERIFY(!seen.contains(qRgb(120, 120, 120) & 0xFFFFFF));
    }
    if (scale == 1)
        return;
    // The same drawing as the 48-pixel emblem: each of its pixels is the colour most of the
    // matching block has (the sun's and the hill's edges may fall either way).
    const QImage small = QImage::fromData(ReadAll(QStringLiteral(":/gemino/emblem.bmp")), "BMP");
    int differ = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Each small pixel faces the scale x scale block it covers in the large emblem; it
            // counts as differing only when its colour occurs nowhere in that block.
            QHash<QRgb, int> block;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    ++block[emblem.pixel(x * scale + dx, y * scale + dy)];
            differ += block.value(small.pixel(x, y)) == 0;
        }
    // At most 48 of the 2304 small pixels.
    QVERIFY2(differ <= 48, qPrintable(QStringLiteral("%1 pixels differ").arg(differ)));
}

void TestArt::applicationIcons_data()
{
    QTest::addColumn<int>("size");
    for (int n : {16, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestArt::applicationIcons()
{
    QFETCH(int, size);
    const QImage icon(QStringLiteral(":/gemino/appicon_%1.png").arg(size));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(argb.pixel(0, 0)), 0);                          // the ring is see-through
    // The covered card top left is grey, the landscape top right has sky in it.
    const QColor covered = argb.pixelColor(size / 4, size / 4);
    QVERIFY2(ColourDistance(covered, QColor(120, 120, 120)) <= 4, qPrintable(covered.name()));
    bool sky = false;
    // Searches the top-right quadrant below its first size / 16 rows and stops at the first sky
    // pixel; at 16 pixels that is y 1..7, x 8..15.
    for (int y = size / 16; y < size / 2 && !sky; ++y)
        for (int x = size / 2; x < size && !sky; ++x)
            sky = ColourDistance(argb.pixelColor(x, y), QColor(115, 202, 255)) <= 4;
    QVERIFY(sky);
}

void TestArt::scalableIconIsSvg()
{
    // Read from the source tree rather than the resources.
    QFile file(QStringLiteral(GEMINO_SOURCE_DIR "/resources/icons/hicolor/scalable/apps/geminogame.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The root element must be svg with a non-empty viewBox.
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    QVERIFY(!xml.attributes().value(QStringLiteral("viewBox")).isEmpty());
    int shapes = 0;
    // Counts every start element after the root, groups and definitions included.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++shapes;
    // readNext stops both at the end and on a parse error; hasError tells them apart.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(shapes >= 8);
}

void TestArt::everyFaceHasItsOwnGermanName()
{
    const QByteArray list = ReadAll(QStringLiteral(":/gemino/faces_de.txt"));
    QVERIFY2(!list.isEmpty(), "faces_de.txt not embedded");
    // The decoder keeps an error state after converting, which a plain fromUtf8 would not report.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(list);
    QVERIFY2(!utf8.hasError(), "not UTF-8");
    // Forty newlines, so the last line must end in one too.
    QCOMPARE(text.count(QLatin1Char('\n')), 40);                  // one line a face

    const QString credits = QString::fromUtf8(ReadAll(QStringLiteral(GEMINO_SOURCE_DIR "/resources/CREDITS.md")));
    QSet<QString> seen;
    for (int n = 1; n <= 40; ++n) {
        const QString face = QStringLiteral("PIC_%1").arg(n);
        const QString name = FaceDescription(face);
        QVERIFY2(!name.isEmpty(), qPrintable(face));
        QVERIFY2(!seen.contains(name), qPrintable(face + QStringLiteral(" repeats ") + name));
        seen.insert(name);
        // The tab after the face name keeps PIC_1 from matching the line of PIC_11, and the
        // newline makes the name the whole rest of its line.
        QVERIFY2(text.contains(face + QLatin1Char('\t') + name + QLatin1Char('\n')), qPrintable(face));
        // No control characters in a name, such as a stray tab or carriage return.
        QVERIFY2(std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }),
                 qPrintable(face));
        // Credited beside the face's source, in the row of its file.
        const qsizetype row = credits.indexOf(QStringLiteral("| `%1.jpg` |").arg(face));
        QVERIFY2(row >= 0, qPrintable(face + QStringLiteral(" has no credits row")));
        const QString line = credits.mid(row, credits.indexOf(QLatin1Char('\n'), row) - row);
        QVERIFY2(line.contains(QStringLiteral("| ") + name + QStringLiteral(" |")), qPrintable(line));
    }
    // Numbers outside 1..40, other catalogue names, the @2x form and an empty string must all give
    // no description.
    for (const QString &other : {QStringLiteral("PIC_0"), QStringLiteral("PIC_41"), QStringLiteral("DECK_1"),
                                QStringLiteral("SET_1"), QStringLiteral("PIC_7@2x"), QString()})
        QVERIFY2(FaceDescription(other).isEmpty(), qPrintable(other));
}

void TestArt::cueFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("seconds");
    // Expected lengths, accepted within 20 percent.
    QTest::newRow("down.wav: click") << "down.wav" << 1 << 44100 << 0.020;
    QTest::newRow("set.wav: blip") << "set.wav" << 1 << 8000 << 0.035;
    QTest::newRow("final.wav: fanfare") << "final.wav" << 2 << 22050 << 1.7;
}

void TestArt::cueFile()
{
    QFETCH(QString, file);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(double, seconds);
    const QByteArray wav = ReadAll(QStringLiteral(GEMINO_SOURCE_DIR "/resources/sounds/") + file);
    // 44 bytes is a bare canonical header; a file no larger holds no samples.
    QVERIFY2(wav.size() > 44, "missing or empty");
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
    // The RIFF size counts every byte after its first eight.
    QCOMPARE(Le(wav, 4, 4), quint32(wav.size() - 8));

    // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte size.
    qsizetype pos = 12, dataAt = -1;
    quint32 dataSize = 0;
    bool fmt = false;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = Le(wav, pos + 4, 4);
        if (id == "fmt ") {
            // fmt fields from the chunk start: format tag 8, channels 10, rate 12, byte rate 16,
            // block align 20, bits 22.
            QCOMPARE(Le(wav, pos + 8, 2), 1u);                      // PCM
            QCOMPARE(int(Le(wav, pos + 10, 2)), channels);
            QCOMPARE(int(Le(wav, pos + 12, 4)), rate);
            // For final.wav, 22050 * 2 * 2 = 88200.
            QCOMPARE(int(Le(wav, pos + 16, 4)), rate * channels * 2); // bytes per second
            QCOMPARE(int(Le(wav, pos + 20, 2)), channels * 2);        // block align
            QCOMPARE(Le(wav, pos + 22, 2), 16u);                     // bits per sample
            fmt = true;
        } else if (id == "data") {
            dataAt = pos + 8;
            dataSize = size;
        }
        // A chunk of odd size is followed by one pad byte its size does not count.
        pos += 8 + size + (size & 1);
    }
    QVERIFY(fmt);
    // With more than one data chunk the last one seen wins; it must lie wholly inside the file.
    QVERIFY(dataAt > 0 && dataAt + dataSize <= quint32(wav.size()));
    // Whole frames only, two bytes per channel.
    QCOMPARE(dataSize % quint32(channels * 2), 0u);
    // down.wav at 44100 mono: 1764 data bytes give 0.020 s.
    const double length = double(dataSize) / (rate * channels * 2);
    // For down.wav, 0.016 to 0.024 s passes.
    QVERIFY2(std::abs(length - seconds) <= seconds * 0.2, qPrintable(QString::number(length)));

    // Peaks at or below -1 dBFS, and a fade at both ends so the cue neither starts nor stops
    // with a click.
    const auto *samples = reinterpret_cast<const qint16 *>(wav.constData() + dataAt);
    // Interleaved 16-bit samples, left then right for the stereo fanfare.
    const qsizetype count = dataSize / 2;
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    // -1 dBFS is 32768 * 10^(-0.05), about 29204.
    QVERIFY2(peak <= int(32768 * std::pow(10.0, -1.0 / 20)), qPrintable(QString::number(peak)));
    // Loud enough not to be near silence.
    QVERIFY(peak > 3000);
    // The first and last frame of each channel stay below 330, about 1 percent of full scale.
    for (int c = 0; c < channels; ++c) {
        QVERIFY(std::abs(samples[c]) < 330);
        QVERIFY(std::abs(samples[count - channels + c]) < 330);
    }
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestArt)
#include "tst_art.moc"
