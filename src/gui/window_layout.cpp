#include "window_layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>

TWindowLayout::TWindowLayout(QWidget *window, const TPanelParts &panel, QWidget *board)
    : QLayout(window), FPanel(panel)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The window's least size is its own (set from its screen), not the sum of the parts'.
    setSizeConstraint(QLayout::SetNoConstraint);
    addWidget(panel.Panel);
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
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

QSize TWindowLayout::sizeHint() const
{
    return DesignClientSize;
}

QSize TWindowLayout::minimumSize() const
{
    return MinimumClientSize(DesignClientSize);
}

void TWindowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (FItems.size() < 2)
        return;
    const TPanelLayout layout = ComputePanelLayout(rect.size(), CaptionRoom());
    PlacePanel(layout);
    const int panelHeight = layout.Panel.height();
    QWidget *board = FItems[1]->widget();
    board->setGeometry(rect.adjusted(0, panelHeight, 0, 0));
    // A window not yet shown hears of its sizes only when it is shown; the board places its
    // cards now all the same, so that they lie where the window will show them from the start.
    if (board->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent event(board->size(), QSize());
        QCoreApplication::sendEvent(board, &event);
    }
}

TCaptionRoom TWindowLayout::CaptionRoom() const
{
    // Qt cuts a caption wider than the button less its frame; under its icon a caption has the
    // room it has at the start size.
    TCaptionRoom room;
    for (int i = 0; i < 6; ++i) {
        QToolButton *button = FPanel.Buttons[i];
        QStyleOptionToolButton option;
        option.initFrom(button);
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        room.Width[i] = button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame;
    }
    room.Height = MinIconSize + CaptionRoomUnderIcon;
    return room;
}

void TWindowLayout::PlacePanel(const TPanelLayout &layout)
{
    FPanel.Panel->setGeometry(layout.Panel.translated(geometry().topLeft()));
    FPanel.ToolBar->setGeometry(layout.ToolBar);
    // The captions keep their size: below the start size the icons give up the room they need.
    for (int i = 0; i < 6; ++i) {
        const QRect box = layout.ToolButton[i];
        FPanel.Buttons[i]->setGeometry(box);
        const int icon = std::max(MinIconSize, std::min(layout.IconSize, box.height() - CaptionRoomUnderIcon));
        FPanel.Buttons[i]->setIconSize(QSize(icon, icon));
    }
    FPanel.Label_Counter->setGeometry(layout.Label_Counter);
    FPanel.Label_Time->setGeometry(layout.Label_Time);
}
