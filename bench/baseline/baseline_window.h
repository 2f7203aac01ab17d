// The reference for every benchmark figure: a bare Qt window of the game's size holding six
// captioned tool buttons and twenty 200 x 200 picture controls (the card back decoded once at the
// start, each control decoding its own on a deal), and a bare results list. No game
// code is linked; the game's figures are reported as ratios to these.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <array>

class QTreeWidget;

// A picture control as plain as Qt allows: draws its image from the top-left corner.
class TBaselineCard : public QWidget
{
public:
    using QWidget::QWidget;
    void SetImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FImage;
};

class TBaselineWindow : public QWidget
{
public:
    TBaselineWindow();

    // Decodes the card back into all twenty cards, one decode per card.
    void Deal();
    // Decodes a face into card i (1..20).
    void Show(int i);
    TBaselineCard *Card(int i) const { return FCards[i - 1]; }

private:
    std::array<TBaselineCard *, 20> FCards{};
};

// A bare list of results: reads the 50-byte records of `fileName` and lists them, four columns.
class TBaselineList : public QDialog
{
public:
    TBaselineList(const QString &fileName, QWidget *parent);

private:
    QTreeWidget *FList;
};

// Decodes an embedded baseline picture (":/baseline/<name>").
QImage DecodeBaselinePicture(const QString &name);
