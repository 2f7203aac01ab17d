/*
 * Decodes embedded JPEG pictures into plain widgets and builds the bare window: six captioned
 * buttons across the top and a 5 x 4 grid of cards below, each first given the same decoded back.
 * Deal and Show decode anew on every call before replacing card images, and the list dialog turns
 * a file of 50-byte records into four text columns.
 */
#include "baseline_window.h"

#include <QFile>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QImage DecodeBaselinePicture(const QString &name)
{
    return QImage(QStringLiteral(":/baseline/") + name, "JPEG");
}

void TBaselineCard::SetImage(const QImage &image)
{
    FImage = image;
    // Schedules the repaint; without it the new image would appear only on some later, unrelated
    // paint.
    update();
}

void TBaselineCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
}

TBaselineWindow::TBaselineWindow()
{
    setWindowTitle(QStringLiteral("Baseline"));
    setFixedSize(1012, 860);
    // Six captioned tool buttons, as the game's panel has: the text brings Qt's font database in.
    const char *const captions[] = {"Neu", "Setup", "Statistik", "Info", "Hilfe", "Ende"};
    for (int i = 0; i < 6; ++i) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromLatin1(captions[i]));
        button->setGeometry(4 + 52 * i, 2, 50, 46);
    }
    // The card back decoded once and shown on every card, as the game's first deal does.
    const QImage back = DecodeBaselinePicture(QStringLiteral("back"));
    for (int i = 0; i < 20; ++i) {
        FCards[i] = new TBaselineCard(this);
        // A 202-pixel pitch leaves 2-pixel gaps: i = 6 lands in column 1, row 1 at (204, 254); the
        // last row ends at 858, inside the 860-pixel height.
        FCards[i]->setGeometry(2 + 202 * (i % 5), 52 + 202 * (i / 5), 200, 200);
        FCards[i]->SetImage(back);
    }
}

void TBaselineWindow::Deal()
{
    for (TBaselineCard *card : FCards)
        card->SetImage(DecodeBaselinePicture(QStringLiteral("back")));
}

void TBaselineWindow::Show(int i)
{
    // Cards are numbered from 1, so Show(1) changes FCards[0].
    FCards[i - 1]->SetImage(DecodeBaselinePicture(QStringLiteral("face")));
}

TBaselineList::TBaselineList(const QString &fileName, QWidget *parent)
    : QDialog(parent), FList(new QTreeWidget(this))
{
    resize(465, 361);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    FList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Datum"), QStringLiteral("Zeit"),
                            QStringLiteral("Motiv")});
    QFile file(fileName);
    // An unreadable file leaves only the column titles.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // Name, date, time and motive: a length byte and 20, 10, 6 and 10 bytes.
    static constexpr int Offsets[] = {0, 21, 32, 39};
    QList<QTreeWidgetItem *> rows;
    // Only whole records are read, so a 120-byte file gives two rows.
    for (qsizetype at = 0; at + 50 <= bytes.size(); at += 50) {
        QStringList texts;
        for (int offset : Offsets) {
            const char *field = bytes.constData() + at + offset;
            // The length byte is read unsigned so that values above 127 do not turn negative.
            texts << QString::fromUtf8(field + 1, static_cast<unsigned char>(field[0]));
        }
        rows << new QTreeWidgetItem(texts);
    }
    FList->addTopLevelItems(rows);
}
