#include "card_button.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace {
bool IsPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// `picture` brought to `deviceSize` by smooth scaling, made once per picture and size: a deal
// shows one back on twenty cards, and a resize repaints every card.
QPixmap ScaledPicture(const QImage &picture, QSize deviceSize)
{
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

// A card as a screen reader meets it: a push button named by its board, pressed by the
// reader's press action as by a click. Its name is not the widget's accessible name, which Qt
// 6.4 would announce with an event of its own on every change.
class TCardAccessible : public QAccessibleWidget
{
public:
    explicit TCardAccessible(TCardButton *card) : QAccessibleWidget(card, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Card()->SpokenName() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = Card()->isDown();
        return s;
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            Card()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TCardButton *Card() const { return static_cast<TCardButton *>(widget()); }
};

QAccessibleInterface *CardAccessible(const QString &, QObject *object)
{
    auto *card = qobject_cast<TCardButton *>(object);
    return card ? new TCardAccessible(card) : nullptr;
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
    if (FGraphic.isNull())
        return;
    FGraphic = QImage();
    emit Changed();
}

QImage TPicture::GraphicFor(QSize deviceSize) const
{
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

int TCardButton::KeyReleaseGraceMs = -1;

TCardButton::TCardButton(QWidget *parent)
    : TPictureButton(parent)
{
    // Only X11 sends its key repeats as releases and presses.
    if (KeyReleaseGraceMs < 0)
        KeyReleaseGraceMs = QGuiApplication::platformName() == QLatin1String("xcb") ? 40 : 0;
    setFocusPolicy(Qt::StrongFocus);
    FFillsControl = true;
    static const bool cardRole = (QAccessible::installFactory(CardAccessible), true);
    Q_UNUSED(cardRole);
}

bool TCardButton::SetSpokenName(const QString &name)
{
    if (FSpokenName == name)
        return false;
    FSpokenName = name;
    return true;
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

void TCardButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (IsPressKey(key)) {
        KeyboardUsed();
        if (FReleaseTimer.isActive()) {
            FReleaseTimer.stop();
            // The press that X11 sends with a repeat's release, at the same moment: the key is
            // still held. A press of its own lets the held key go first.
            if (event->isAutoRepeat() || event->timestamp() == FReleaseTime)
                return;
            ReleaseByKey();
        }
        if (!event->isAutoRepeat() && !isDown()) {
            FKeyDown = true;
            setDown(true);
            emit pressed();
        }
        return;
    }
    const int columns = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int rows = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    if (columns == 0 && rows == 0) {
        TPictureButton::keyPressEvent(event);
        return;
    }
    KeyboardUsed();
    emit focusStep(columns, rows);
}

void TCardButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!IsPressKey(event->key())) {
        TPictureButton::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat() || !FKeyDown)
        return;
    // X11 repeats a held key as a release and a press with the same time; Qt marks the pair as a
    // repeat only when the press is already there, so an unmarked release waits a moment for it.
    if (KeyReleaseGraceMs <= 0) {
        ReleaseByKey();
        return;
    }
    FReleaseTime = event->timestamp();
    FReleaseTimer.start(KeyReleaseGraceMs, this);
}

void TCardButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FReleaseTimer.timerId()) {
        TPictureButton::timerEvent(event);
        return;
    }
    FReleaseTimer.stop();
    ReleaseByKey();
}

void TCardButton::focusInEvent(QFocusEvent *event)
{
    emit focusTaken();
    TPictureButton::focusInEvent(event);
}

void TCardButton::focusOutEvent(QFocusEvent *event)
{
    // A key held while the focus leaves is let go here; a held mouse button keeps its card
    // until it is released.
    FReleaseTimer.stop();
    if (FKeyDown)
        ReleaseByKey();
    QWidget::focusOutEvent(event);
}

void TCardButton::ReleaseByKey()
{
    FKeyDown = false;
    setDown(false);
    emit released();
}

void TCardButton::KeyboardUsed()
{
    if (window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    update();
}

bool TCardButton::ShowsFocusMark() const
{
    return hasFocus() && isActiveWindow() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void TCardButton::paintEvent(QPaintEvent *event)
{
    TPictureButton::paintEvent(event);
    if (ShowsFocusMark())
        DrawFocusMark();
}

void TCardButton::DrawFocusMark()
{
    // The pictures are tiles with rounded corners (a radius of about 7 % of their side); the ring
    // runs along that edge in the highlight colour, with a white line inside it so that it reads
    // on dark and on blue pictures alike. It covers the outer few pixels only.
    const qreal side = qMin(width(), height());
    const qreal line = qMax<qreal>(3.0, side / 50.0);
    const qreal radius = side * 0.07;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), line));
    painter.drawRoundedRect(outer, radius - line / 2, radius - line / 2);
    const qreal white = line / 3 + 0.5;
    const qreal inset = line / 2 + white / 2; // the white line touches the ring's inner side
    painter.setPen(QPen(Qt::white, white));
    painter.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), radius - line, radius - line);
}
