// The main window's layouts: the top panel's, which places the tool bar with its buttons and the
// two labels, and the window's, which puts the panel over the board. The whole scales with the
// window as the start layout does (board_layout.h): the panel is as high as the whole window's
// scale has it, never lower than its captions need, and the board takes the rest below it and
// places its cards itself. Layouts of their own, as Qt's border and flow layout examples,
// because no box layout scales a panel's height with the window's width and height together.
#pragma once

#include "board_layout.h"

#include <QLayout>
#include <array>

class QLabel;
class QToolButton;

// The top panel's parts where ComputePanelLayout puts them. Their places follow the whole
// window's scale, which the panel's own size does not tell: the window's layout names the
// client area (SetClientSize) before it gives the panel its rectangle.
class TTopPanelLayout : public QLayout
{
    Q_OBJECT
public:
    struct TParts
    {
        QWidget *ToolBar = nullptr; // a plain container: the layout places its buttons too
        std::array<QToolButton *, 6> Buttons{};
        QLabel *Label_Counter = nullptr;
        QLabel *Label_Time = nullptr;
    };

    // Lays out `panel` (the tool bar and the labels must be its children).
    TTopPanelLayout(QWidget *panel, const TParts &parts);
    ~TTopPanelLayout() override;

    // The tool-bar icons' least side, and the height a caption has under its icon (as at start:
    // 46-pixel buttons with 24-pixel icons).
    static constexpr int MinIconSize = 12;
    static constexpr int CaptionRoomUnderIcon = 46 - 24;

    // The panel's height in a window's client area of this size.
    int HeightIn(QSize client) const;
    // The client area the panel's parts are placed for from now on.
    void SetClientSize(QSize client);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The room the tool buttons' captions need in the font at hand.
    TCaptionRoom CaptionRoom() const;

    std::array<QToolButton *, 6> FButtons;
    QList<QLayoutItem *> FItems; // the tool bar, the counter, the clock
    QSize FClient; // none yet: nothing is placed
};

// The window: the top panel over the board, each of the two laying out its own children.
class TWindowLayout : public QLayout
{
    Q_OBJECT
public:
    // Lays out `window` (the panel and the board must be its children).
    TWindowLayout(QWidget *window, TTopPanelLayout *panel, QWidget *board);
    ~TWindowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    // The panel's over the board's.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    TTopPanelLayout *FPanel;
    QList<QLayoutItem *> FItems; // the panel, then the board
};
