#include "card_button.h"

#include "spoken_focus.h"
#include "x11_keyboard.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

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

void TCardButton::keyPressEvent(QKeyEvent *event)
{
    EndSpokenNote();
    const int key = event->key();
    if (IsPressKey(key)) {
        KeyboardUsed();
        // A repeat, marked or not, finds the key still down. The press that X11 sends with a
        // repeat's release, at the same moment, may also come after that release was taken for
        // the key let go: a screen reader can hold the two apart for seconds.
        const bool repeatsRelease = FReleaseTime != 0 && event->timestamp() == FReleaseTime;
        if (event->isAutoRepeat() || FKeyDown || repeatsRelease || isDown())
            return;
        FKeyDown = true;
        setDown(true);
        emit pressed();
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
    // X11 repeats a held key as a release and a press with the same time, and Qt marks the pair
    // as a repeat only when both are there at once. The server knows whether the key is down.
    const std::optional<bool> down = FKeyDownQuery ? FKeyDownQuery(*event) : std::nullopt;
    if (down.value_or(false))
        return;
    FReleaseTime = event->timestamp();
    ReleaseByKey();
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
