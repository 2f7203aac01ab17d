#include "card_button.h"

#include "spoken_focus.h"
#include "x11_keyboard.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcGeminoKeys, "gemino.keys", QtWarningMsg)

namespace {
bool IsPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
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
        if (t == QAccessible::Name)
            return Card()->SpokenName();
        if (t == QAccessible::Description)
            return Card()->SpokenNote();
        return QAccessibleWidget::text(t);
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
        // A dialog over the board takes every input: the reader's press as well as the mouse's.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != Card()->window())
            return;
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

TCardButton::TCardButton(QWidget *parent)
    : TPictureButton(parent),
      FKeyDownQuery([](const QKeyEvent &event) { return X11KeyDown(event.nativeScanCode()); })
{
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

namespace {
// A screen reader hands a held key's repeats on in bursts, late: with Orca 43 a burst's events
// came within about 50 ms of each other, bursts up to 600 ms apart, and Orca's echo of the
// repeats ran on up to a few hundred ms after the game had the last of them. A hold that
// repeated ends when its events have stopped for this long, so that the card's news comes after
// the echo.
constexpr int RepeatsQuietMs = 1000;
// How long after such a hold a press that finds the key up is taken for one of its late repeats.
constexpr int LateRepeatsMs = 1500;
} // namespace

void TCardButton::keyPressEvent(QKeyEvent *event)
{
    EndSpokenNote();
    const int key = event->key();
    if (IsPressKey(key)) {
        qCDebug(lcGeminoKeys) << "press" << Tag << event->timestamp() << event->isAutoRepeat() << FKeyDown;
        KeyboardUsed();
        PressByKey(*event);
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

void TCardButton::PressByKey(const QKeyEvent &event)
{
    // The held key's events go on: what looked like its release was a repeat's.
    if (FReleaseTimer.isActive()) {
        FReleaseTimer.stop();
        return;
    }
    if (event.isAutoRepeat() || FKeyDown || isDown()) {
        FRepeated = FRepeated || FKeyDown;
        return;
    }
    // The press that X11 sends with a repeat's release, at the same moment (Qt keeps the time
    // where no screen reader passes the key on), or a late repeat of a hold already ended.
    const bool repeatsRelease = FReleaseTime != 0 && event.timestamp() == FReleaseTime;
    const bool lateRepeat = !FLateRepeats.hasExpired() && !KeyDown(event).value_or(true);
    if (repeatsRelease || lateRepeat)
        return;
    FKeyDown = true;
    setDown(true);
    emit pressed();
}

void TCardButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!IsPressKey(event->key())) {
        TPictureButton::keyReleaseEvent(event);
        return;
    }
    qCDebug(lcGeminoKeys) << "release" << Tag << event->timestamp() << event->isAutoRepeat() << FKeyDown;
    if (!FKeyDown || FReleaseTimer.isActive())
        return;
    // X11 repeats a held key as a release and a press with the same time, and Qt marks the pair
    // as a repeat only when both are there at once. The server knows whether the key is down.
    const std::optional<bool> down = KeyDown(*event);
    if (event->isAutoRepeat() || down.value_or(false)) {
        FRepeated = true;
        return;
    }
    FReleaseTime = event->timestamp();
    // A key that repeated may have repeats still on their way, each echoed by the screen reader:
    // the card is let go after the last of them, so that what it then says is not cut short.
    // Where the key's state is not known (Wayland), no reader passes the keys on.
    if (FRepeated && down.has_value()) {
        FReleaseTimer.start(RepeatsQuietMs, this);
        return;
    }
    ReleaseByKey();
}

void TCardButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FReleaseTimer.timerId()) {
        TPictureButton::timerEvent(event);
        return;
    }
    FReleaseTimer.stop();
    FLateRepeats.setRemainingTime(LateRepeatsMs);
    ReleaseByKey();
}

std::optional<bool> TCardButton::KeyDown(const QKeyEvent &event) const
{
    return FKeyDownQuery ? FKeyDownQuery(event) : std::nullopt;
}

void TCardButton::focusInEvent(QFocusEvent *event)
{
    emit focusTaken();
    TPictureButton::focusInEvent(event);
}

void TCardButton::focusOutEvent(QFocusEvent *event)
{
    // A dialog over the window leaves the note for the player's return.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        EndSpokenNote();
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
    FRepeated = false;
    setDown(false);
    emit released();
}

void TCardButton::EndSpokenNote()
{
    if (FSpokenNote.isEmpty())
        return;
    FSpokenNote.clear();
    // A reader may keep the note it read; the next time the card is met it asks anew.
    ForgetAccessible(this);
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
