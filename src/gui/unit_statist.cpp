#include "unit_statist.h"

#include "ui_unit_statist.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "statist_file.h"
#include "statist_rec.h"
#include "unit_var.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Draws the list's grid: a line right of and below every cell, in the style's table grid colour.
class TGridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QWidget *view = option.widget;
        const QStyle *style = view ? view->style() : nullptr;
        const QColor grid = style ? QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, view)))
                                  : QColor(Qt::lightGray);
        painter->save();
        painter->setPen(grid);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

constexpr int ColumnWidths[] = {150, 90, 60, 100};

// One row of the list: keeps its record's 50 bytes and makes a column's text only when the view
// asks for it, which it does for the rows on screen. A file of 100,000 results opens at once.
class TStatistItem : public QTreeWidgetItem
{
public:
    explicit TStatistItem(const TStatistRec &rec) : FRec(rec) {}

    QVariant data(int column, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < int(std::size(Fields)))
            return StatistText(FRec, Fields[column]);
        return QTreeWidgetItem::data(column, role);
    }

private:
    static constexpr TStatistField Fields[] = {TStatistField::Name, TStatistField::Date, TStatistField::Time,
                                               TStatistField::Motive};
    TStatistRec FRec;
};

int Ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    UseGamePalette(&box);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(defaultButton);
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Abbrechen"));
    return box.exec();
}

} // namespace

TForm_Statist::TForm_Statist(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Statist>())
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    SetDialogFrame(this, 465, 361);

    QTreeWidget *list = ui->ListView_Statist;
    list->setItemDelegate(new TGridLineDelegate(list));
    QHeaderView *header = list->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        header->resizeSection(column, ColumnWidths[column]);

    connect(ui->Button_Clear, &QPushButton::clicked, this, Handler(this, &TForm_Statist::Button_ClearClick));
    connect(ui->Button_OK, &QPushButton::clicked, this, Handler(this, &TForm_Statist::Button_OKClick));

    // A read error is reported and the list still opens, with the rows read before it.
    TApplication::Guarded([this] { FormCreate(); });
}

TForm_Statist::~TForm_Statist() = default;

void TForm_Statist::FormCreate()
{
    LoadStatistData();
}

void TForm_Statist::LoadStatistData()
{
    QTreeWidget *list = ui->ListView_Statist;
    list->clear();
    // Collected and added in one go: a long file would otherwise cost a relayout per row. The rows
    // are added also when a short record ends the reading with an error.
    QList<QTreeWidgetItem *> rows;
    const auto addRows = qScopeGuard([list, &rows] { list->addTopLevelItems(rows); });
    ReadStatistFile(StatistFile, StatistData,
                    [&rows](const TStatistRec &rec) { rows.append(new TStatistItem(rec)); });
}

void TForm_Statist::Button_ClearClick()
{
    if (Ask(this, QMessageBox::Warning, QStringLiteral("Hinweis"), QStringLiteral("Alle Spielstände werden gelöscht!"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const std::optional<bool> deleted = DeleteStatistFile(StatistFile);
    if (!deleted)
        return;
    if (*deleted)
        ui->ListView_Statist->clear();
    else
        Ask(this, QMessageBox::Critical, QStringLiteral("Fehler"), QStringLiteral("Statistik konnte nicht gelöscht werden!"),
            QMessageBox::Ok, QMessageBox::Ok);
}

void TForm_Statist::Button_OKClick()
{
    reject();
}
