// Where the main window's parts lie for a given size. The start layout is 1012 x 860: the
// 50-pixel top panel over the board of twenty 200 x 200 cards, 2 pixels apart and 2 pixels from
// the board's edges (1012 x 810). The whole scales with the window: the panel as the whole
// window's scale has it, the cards square, centred across the board and kept at its top. Also
// the window's size at start on a given screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <array>

inline constexpr QSize DesignClientSize{1012, 860};
inline constexpr int DesignPanelHeight = 50;
inline constexpr QSize DesignBoardSize{1012, 860 - DesignPanelHeight};

// The cards on a board of a given size, in the board's coordinates.
struct TBoardLayout
{
    double Scale = 1.0;         // of the start layout
    QRect Board;                // the scaled start board, centred across the board's width
    std::array<QRect, 21> Card; // [1..20], row by row
};

// The top panel and what lies on it, for a client area of the whole window.
struct TPanelLayout
{
    double Scale = 1.0;              // of the start layout
    QRect Panel;                     // the window's whole width
    QRect ToolBar;                   // in the panel's coordinates
    std::array<QRect, 6> ToolButton; // in the tool bar's coordinates
    int IconSize = 24;               // the tool-bar icons' side
    QRect Label_Counter;             // in the panel's coordinates
    QRect Label_Time;
};

// What the tool buttons' captions need whatever the window's size: each button at least this
// wide, and every button at least this high (the smallest icon with the caption under it whole).
struct TCaptionRoom
{
    std::array<int, 6> Width{};
    int Height = 0;
};

// The cards for a board of `board` logical pixels. At 1012 x 810 it is the start layout.
TBoardLayout ComputeBoardLayout(QSize board);

// The panel for a client area of `client` logical pixels. At 1012 x 860 it is the start layout.
// Where the scaled tool bar would cut a caption, the buttons keep the room it needs and the
// panel with them; the board below then has less room.
TPanelLayout ComputePanelLayout(QSize client, const TCaptionRoom &captions = {});

// The client size at start: 1012 x 860 when it fits into `available` together with the window's
// frame, else the largest size of the same proportions that does.
QSize StartClientSize(const QRect &available, const QMargins &frame);

// The smallest client size the window may be given: half the start size with room for the tool
// bar's captions, or less when the screen is smaller still.
QSize MinimumClientSize(QSize start);

class QWidget;

// Gives a main window not yet shown its start size and centres it, frame and all, in the
// available area of its screen. Before the window is shown its frame is not known yet; a title
// bar of the style's height is allowed for then, and the window is placed again with the window
// manager's frame once that is known. Under Wayland, where a screen's work area is not
// known, a window whose start size may not fit on the output opens maximised.
void FitWindowToScreen(QWidget *window);
