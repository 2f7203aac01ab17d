// The main window's layout: the top panel with the tool bar and the two labels over the board.
// The whole scales with the window as the start layout does (board_layout.h): the panel is as
// high as the whole window's scale has it, never lower than its captions need, and the board
// takes the rest below it and places its cards itself. A layout of its own, as Qt's border and
// flow layout examples, because no box layout scales a panel's height with the window's width
// and height together.
#pragma once

#include "board_layout.h"

#include <QLayout>
#include <array>

class QLabel;
class QToolButton;

class TWindowLayout : public QLayout
{
    Q_OBJECT
public:
    struct TPanelParts
    {
        QWidget *Panel = nullptr;
        QWidget *ToolBar = nullptr;
        std::array<QToolButton *, 6> Buttons{};
        QLabel *Label_Counter = nullptr;
        QLabel *Label_Time = nullptr;
    };

    // Lays out `window` (the panel and the board must be its children).
    TWindowLayout(QWidget *window, const TPanelParts &panel, QWidget *board);
    ~TWindowLayout() override;

    // The tool-bar icons' least side, and the height a caption has under its icon (as at start:
    // 46-pixel buttons with 24-pixel icons).
    static constexpr int MinIconSize = 12;
    static constexpr int CaptionRoomUnderIcon = 46 - 24;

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
    void PlacePanel(const TPanelLayout &layout);

    TPanelParts FPanel;
    QList<QLayoutItem *> FItems; // the panel, then the board
};
