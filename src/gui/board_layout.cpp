#include "board_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
int Scaled(double scale, int length)
{
    return static_cast<int>(std::lround(scale * length));
}

// A box of the start layout, its edges scaled, moved to `origin`.
QRect ScaledBox(double scale, QPoint origin, int left, int top, int width, int height)
{
    const int x0 = Scaled(scale, left), y0 = Scaled(scale, top);
    return QRect(origin.x() + x0, origin.y() + y0, Scaled(scale, left + width) - x0,
                 Scaled(scale, top + height) - y0);
}
} // namespace

TBoardLayout ComputeBoardLayout(QSize board)
{
    TBoardLayout layout;
    const double scale = std::max(0.01, std::min(double(board.width()) / DesignBoardSize.width(),
                                                 double(board.height()) / DesignBoardSize.height()));
    layout.Scale = scale;
    const QSize scaled(Scaled(scale, DesignBoardSize.width()), Scaled(scale, DesignBoardSize.height()));
    layout.Board = QRect(QPoint((board.width() - scaled.width()) / 2, 0), scaled);
    // Every card gets the same rounded size, so all stay square; their corners follow the scale.
    const int side = Scaled(scale, 200);
    for (int I = 1; I <= 20; ++I) {
        const int row = (I - 1) / 5, column = (I - 1) % 5;
        layout.Card[I] = QRect(layout.Board.x() + Scaled(scale, 2 + column * 202), Scaled(scale, 2 + row * 202),
                               side, side);
    }
    return layout;
}

TPanelLayout ComputePanelLayout(QSize client, const TCaptionRoom &captions)
{
    TPanelLayout layout;
    const double width = double(client.width()) / DesignClientSize.width();
    double scale = std::min(width, double(client.height()) / DesignClientSize.height());
    // The panel never gets lower than its captions need (2 pixels above and below the buttons);
    // the board then has what is left below it.
    const int panelFloor = captions.Height > 0 ? captions.Height + 4 : 0;
    int panelHeight = Scaled(scale, DesignPanelHeight);
    if (panelHeight < panelFloor) {
        panelHeight = panelFloor;
        scale = std::min(width, double(client.height() - panelFloor) / DesignBoardSize.height());
    }
    scale = std::max(0.01, scale);
    layout.Scale = scale;
    layout.Panel = QRect(0, 0, client.width(), panelHeight);
    // The panel's content lies over the board, which is centred across the window.
    const int left = (client.width() - Scaled(scale, DesignClientSize.width())) / 2;
    // The tool bar keeps its caption sizes: buttons never narrower than at start, nor narrower or
    // lower than their captions need; a wider one moves the ones after it.
    int right = 1;
    for (int i = 0; i < 6; ++i) {
        QRect box = ScaledBox(scale, QPoint(0, 0), 1 + 50 * i, 2, 50, 46);
        if (scale < 1.0)
            box = QRect(1 + 50 * i, box.y(), 50, box.height());
        const int extra = std::max(0, captions.Width[i] - box.width());
        box.setLeft(std::max(box.left(), right));
        box.setWidth(box.width() + extra);
        if (box.height() < captions.Height)
            box = QRect(box.x(), (panelHeight - captions.Height) / 2, box.width(), captions.Height);
        right = box.right() + 1;
        layout.ToolButton[i] = box;
    }
    layout.ToolBar = QRect(left, 0, layout.ToolButton[5].right() + 1 + Scaled(scale, 11), panelHeight);
    layout.IconSize = Scaled(scale, 24);
    // The labels keep their size, 60 wide, and their margins to the board's right edge scale.
    const int timeLeft = left + Scaled(scale, 1002) - 60;
    layout.Label_Time = QRect(timeLeft, 0, 60, panelHeight);
    layout.Label_Counter = QRect(timeLeft - Scaled(scale, 10) - 60, 0, 60, panelHeight);
    return layout;
}

QSize StartClientSize(const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    if (room.width() >= DesignClientSize.width() && room.height() >= DesignClientSize.height())
        return DesignClientSize;
    // Floor, so the result never exceeds the room.
    const double scale = std::min(double(room.width()) / DesignClientSize.width(),
                                  double(room.height()) / DesignClientSize.height());
    QSize size(static_cast<int>(std::floor(scale * DesignClientSize.width())),
               static_cast<int>(std::floor(scale * DesignClientSize.height())));
    return size.boundedTo(room).expandedTo(QSize(1, 1));
}

QSize MinimumClientSize(QSize start)
{
    // Half the start size, and as much more height as the panel needs to keep its captions
    // whole (the smallest icon and a caption under it: 38 pixels where half the panel is 25).
    return (DesignClientSize / 2 + QSize(0, 38 - 25)).boundedTo(start);
}

namespace {
// The window's start size for a frame of this size, and its place: the client area centred, as
// ever, and moved only as far as the frame needs to stay inside the available area.
void PlaceInArea(QWidget *window, const QRect &available, const QMargins &frame)
{
    const QSize client = StartClientSize(available, frame);
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client, available);
    const QRect room = available - frame;
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - client.width())));
    placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - client.height())));
    window->setGeometry(placed);
}

// Waits for the window manager's frame of a window that was placed before it had one; once the
// frame is known and differs from the one allowed for, the window is placed again with it. Gone
// after that, or two seconds after the window was first shown (no window manager, no frame).
class TFrameFollower : public QObject
{
public:
    TFrameFollower(QWidget *window, const QMargins &assumed) : QObject(window), FWindow(window), FAssumed(assumed)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            QTimer::singleShot(2000, this, &QObject::deleteLater);
            Q_FALLTHROUGH();
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // Queued: the frame is read once the window system's events of the moment are in.
            QTimer::singleShot(0, this, &TFrameFollower::Follow);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow()
    {
        const QWindow *handle = FWindow->windowHandle();
        const QScreen *display = FWindow->screen();
        if (FDone || !FWindow->isVisible() || !handle || !display || handle->frameMargins().isNull())
            return;
        FDone = true;
        if (handle->frameMargins() != FAssumed)
            PlaceInArea(FWindow, display->availableGeometry(), handle->frameMargins());
        deleteLater();
    }

    QWidget *FWindow;
    const QMargins FAssumed;
    bool FDone = false;
};
} // namespace

void FitWindowToScreen(QWidget *window)
{
    const QScreen *display = window->screen();
    if (!display)
        return;
    const QRect available = display->availableGeometry();
    // Under Wayland the screen's available area is the whole output (the protocol knows no work
    // area) and a window cannot place itself: where the start size may not fit, the window opens
    // maximised, and the compositor gives it the room there is.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && (available.width() < DesignClientSize.width() + 100 || available.height() < DesignClientSize.height() + 100)) {
        window->resize(StartClientSize(available, QMargins(0, 100, 0, 0)));
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        // The window manager frames the window only when it is shown: a title bar of the
        // style's height is allowed for until then, and the real frame is taken once known.
        frame = QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
        new TFrameFollower(window, frame);
    }
    PlaceInArea(window, available, frame);
}
