#include "window_layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {
// The QLayout bookkeeping both layouts share.
QLayoutItem *TakeItem(QList<QLayoutItem *> &items, int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

// A part of a window not yet shown hears of its size only when it is shown; it lays out its
// children now all the same, so that they lie where the window will show them from the start.
void LayOutNow(QWidget *part)
{
    if (!part->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    if (QLayout *own = part->layout()) {
        own->setGeometry(part->contentsRect());
        return;
    }
    QResizeEvent event(part->size(), QSize());
    QCoreApplication::sendEvent(part, &event);
}
} // namespace

TTopPanelLayout::TTopPanelLayout(QWidget *panel, const TParts &parts)
    : QLayout(panel), FButtons(parts.Buttons)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The panel's least height is the window layout's to give (HeightIn), not a minimum of its own.
    setSizeConstraint(QLayout::SetNoConstraint);
    addWidget(parts.ToolBar);
    addWidget(parts.Label_Counter);
    addWidget(parts.Label_Time);
}

TTopPanelLayout::~TTopPanelLayout()
{
    qDeleteAll(FItems);
}

int TTopPanelLayout::HeightIn(QSize client) const
{
    return ComputePanelLayout(client, CaptionRoom()).Panel.height();
}

void TTopPanelLayout::SetClientSize(QSize client)
{
    if (client == FClient)
        return;
    FClient = client;
    // The parts move with the window's scale, also where the panel keeps its size.
    if (QWidget *panel = parentWidget())
        setGeometry(panel->contentsRect());
}

void TTopPanelLayout::addItem(QLayoutItem *item)
{
    FItems.append(item);
}

int TTopPanelLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem *TTopPanelLayout::itemAt(int index) const
{
    return FItems.value(index);
}

QLayoutItem *TTopPanelLayout::takeAt(int index)
{
    return TakeItem(FItems, index);
}

QSize TTopPanelLayout::sizeHint() const
{
    return QSize(DesignClientSize.width(), DesignPanelHeight);
}

QSize TTopPanelLayout::minimumSize() const
{
    // The smallest icon with its caption under it, and 2 pixels above and below the buttons.
    return QSize(0, CaptionRoom().Height + 4);
}

void TTopPanelLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (FItems.size() < 3 || !FClient.isValid())
        return;
    const TPanelLayout layout = ComputePanelLayout(FClient, CaptionRoom());
    FItems[0]->setGeometry(layout.ToolBar.translated(rect.topLeft()));
    // The captions keep their size: below the start size the icons give up the room they need.
    for (int i = 0; i < 6; ++i) {
        const QRect box = layout.ToolButton[i];
        FButtons[i]->setGeometry(box);
        const int icon = std::max(MinIconSize, std::min(layout.IconSize, box.height() - CaptionRoomUnderIcon));
        FButtons[i]->setIconSize(QSize(icon, icon));
    }
    FItems[1]->setGeometry(layout.Label_Counter.translated(rect.topLeft()));
    FItems[2]->setGeometry(layout.Label_Time.translated(rect.topLeft()));
}

TCaptionRoom TTopPanelLayout::CaptionRoom() const
{
    // Qt cuts a caption wider than the button less its frame; under its icon a caption has the
    // room it has at the start size.
    TCaptionRoom room;
    for (int i = 0; i < 6; ++i) {
        QToolButton *button = FButtons[i];
        QStyleOptionToolButton option;
        option.initFrom(button);
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        room.Width[i] = button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame;
    }
    room.Height = MinIconSize + CaptionRoomUnderIcon;
    return room;
}

TWindowLayout::TWindowLayout(QWidget *window, TTopPanelLayout *panel, QWidget *board)
    : QLayout(window), FPanel(panel)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The window's least size is its own (set from its screen), not the sum of the parts'.
    setSizeConstraint(QLayout::SetNoConstraint);
    addWidget(panel->parentWidget());
    addWidget(board);
}

TWindowLayout::~TWindowLayout()
{
    qDeleteAll(FItems);
}

void TWindowLayout::addItem(QLayoutItem *item)
{
    FItems.append(item);
}

int TWindowLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem *TWindowLayout::itemAt(int index) const
{
    return FItems.value(index);
}

QLayoutItem *TWindowLayout::takeAt(int index)
{
    return TakeItem(FItems, index);
}

QSize TWindowLayout::sizeHint() const
{
    QSize hint(0, 0);
    for (const QLayoutItem *item : FItems)
        hint = QSize(std::max(hint.width(), item->sizeHint().width()), hint.height() + item->sizeHint().height());
    return hint;
}

QSize TWindowLayout::minimumSize() const
{
    QSize least(0, 0);
    for (const QLayoutItem *item : FItems)
        least = QSize(std::max(least.width(), item->minimumSize().width()), least.height() + item->minimumSize().height());
    return least;
}

void TWindowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (FItems.size() < 2)
        return;
    FPanel->SetClientSize(rect.size());
    const int panelHeight = FPanel->HeightIn(rect.size());
    FItems[0]->setGeometry(QRect(rect.topLeft(), QSize(rect.width(), panelHeight)));
    FItems[1]->setGeometry(rect.adjusted(0, panelHeight, 0, 0));
    for (const QLayoutItem *item : std::as_const(FItems))
        LayOutNow(item->widget());
}
