#include "message_box.h"

#include "game_palette.h"

#include <QGridLayout>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>

namespace {

// A window manager sets its buttons beside the title, in a title font often larger than the
// box's own. The box is wide enough for both, so that its title is never cut short.
int TitleRoom(const QMessageBox &box)
{
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A quarter more for a larger title font; the window's icon and three buttons with their margins.
    return metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 6 * metrics.height();
}

void PaintWarning(QPainter &painter)
{
    QPainterPath triangle;
    triangle.moveTo(15.5, 1.5);
    triangle.lineTo(30, 28.5);
    triangle.lineTo(1, 28.5);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(160, 160, 160));
    painter.drawPath(triangle.translated(2, 2));
    painter.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({{13.6, 8.5}, {17.4, 8.5}, {16.4, 20.5}, {14.6, 20.5}}));
    painter.drawEllipse(QPointF(15.5, 24.5), 2.1, 2.1);
}

void PaintCritical(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(160, 160, 160));
    painter.drawEllipse(QPointF(17.5, 17.5), 14, 14);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QPointF(15.5, 15.5), 14, 14);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(10.5, 10.5), QPointF(20.5, 20.5));
    painter.drawLine(QPointF(20.5, 10.5), QPointF(10.5, 20.5));
}

// The style's warning and error icons are 32-pixel bitmaps, which a denser screen enlarges into
// blurred steps. There they are drawn anew at the screen's density, in the same design, and given
// to the box as its icon picture; at density 1 the style's own are shown.
void DrawIconSharp(QMessageBox &box, QMessageBox::Icon icon)
{
    const qreal dpr = box.devicePixelRatio();
    if (dpr == 1.0 || (icon != QMessageBox::Warning && icon != QMessageBox::Critical))
        return;
    constexpr int Side = 32;
    QPixmap pixmap(QSize(Side, Side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon == QMessageBox::Warning)
        PaintWarning(painter);
    else
        PaintCritical(painter);
    painter.end();
    box.setIconPixmap(pixmap);
}

// Shows a box made up by its caller, in the desktop's colours and wide enough for its title.
int RunBox(QMessageBox &box, const QString &objectName)
{
    UseDesktopPalette(&box);
    box.setObjectName(objectName);
    // First: a new icon picture lays the box out anew.
    DrawIconSharp(box, box.icon());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(TitleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec();
}

} // namespace

int ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                   const QString &objectName)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return RunBox(box, objectName);
}

int ShowErrorBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok | QMessageBox::Abort, parent);
    // The text tells the player to press "OK" or "Abort": the buttons read so. Qt's German for
    // Abort is "Abbrechen", every other dialog's Cancel, which a player presses to go on; and
    // Escape, which Qt gives to Abort, takes OK.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Abort)->setText(QStringLiteral("Abort"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return RunBox(box, QStringLiteral("ErrorBox"));
}
