#include "unit_statist.h"

#include "ui_unit_statist.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "message_box.h"
#include "statist_file.h"
#include "statist_model.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>
#include <optional>

namespace {

// Draws the list's grid: a line right of and below every cell, in the style's table grid colour;
// the best time of each picture set bold, with its star at the cell's right edge, so that the
// times stay in line and a long time is not cut short to make room for it.
class TStatistDelegate : public QStyledItemDelegate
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
        if (index.data(TStatistModel::BestTimeRole).toBool()) {
            const QPixmap &star = Star(view ? view->devicePixelRatioF() : painter->device()->devicePixelRatioF());
            const QSize size = star.deviceIndependentSize().toSize();
            const QPoint at(option.rect.right() - 3 - size.width(), option.rect.center().y() - size.height() / 2 + 1);
            painter->drawPixmap(QRect(at, size), star);
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TStatistModel::BestTimeRole).toBool())
            option->font.setBold(true);
    }

private:
    // The mark of a best time: a small gold star, drawn once for the screen's density.
    const QPixmap &Star(qreal dpr) const
    {
        if (!FStar.isNull() && FStar.devicePixelRatio() == dpr)
            return FStar;
        constexpr int Side = 10;
        FStar = QPixmap(QSize(Side, Side) * dpr);
        FStar.setDevicePixelRatio(dpr);
        FStar.fill(Qt::transparent);
        QPolygonF points;
        for (int i = 0; i < 10; ++i) {
            const qreal radius = (i % 2 == 0) ? Side / 2.0 : Side / 5.0;
            const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
            points << QPointF(Side / 2.0 + radius * std::cos(angle), Side / 2.0 + 0.5 + radius * std::sin(angle));
        }
        QPainter painter(&FStar);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(176, 120, 0), 0.8));
        painter.setBrush(QColor(250, 190, 20));
        painter.drawPolygon(points);
        return FStar;
    }

    mutable QPixmap FStar;
};

constexpr int ColumnWidths[] = {150, 90, 60, 100};

// The height of a row as a list of one-line texts in the view's font has it.
int RowHeight(const QAbstractItemView *view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
}

} // namespace

TForm_Statist::TForm_Statist(QWidget *owner, const QString &statistFile)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Statist>()), FStatistFile(statistFile),
      FModel(new TStatistModel(this))
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    ui->ButtonBox->addButton(ui->Button_Clear, QDialogButtonBox::ResetRole);
    ui->ButtonBox->addButton(ui->Button_OK, QDialogButtonBox::RejectRole);

    QTableView *list = ui->ListView_Statist;
    list->setModel(FModel);
    list->setItemDelegate(new TStatistDelegate(list));
    // Every row one line high, as a list of texts: the view asks no row for its height.
    QHeaderView *rows = list->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight(list));
    // An empty list says so, in the middle of where its rows would be.
    FEmptyNote = new QLabel(tr("Noch keine Ergebnisse gespeichert."), list->viewport());
    FEmptyNote->setObjectName(QStringLiteral("Label_NoResults"));
    FEmptyNote->setAlignment(Qt::AlignCenter);
    FEmptyNote->setWordWrap(true);
    FEmptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QVBoxLayout(list->viewport()))->addWidget(FEmptyNote);
    QHeaderView *header = list->horizontalHeader();
    // A click on a column title sorts by it; the list opens in file order, with no sort arrow.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsMovable(false);
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        header->resizeSection(column, ColumnWidths[column]);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { ListView_StatistColumnClick(column); });
    // The same from the keyboard: Ctrl+1 to Ctrl+4 sort by the columns from left to right.
    for (int column = 0; column < TStatistModel::ColumnCount; ++column) {
        auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + column)), this);
        connect(key, &QShortcut::activated, this, [this, column] { SortByKey(column); });
    }
    connect(ui->Button_Clear, &QPushButton::clicked, this, Handler(this, &TForm_Statist::Button_ClearClick));
    connect(ui->Button_OK, &QPushButton::clicked, this, Handler(this, &TForm_Statist::Button_OKClick));

    // A read error is reported and the list still opens, with the rows read before it.
    bool readWhole = false;
    TApplication::Guarded([this, &readWhole] {
        FormCreate();
        readWhole = true;
    });
    ShowEmptyNote(readWhole);
    SetDialogFrame(this);
}

TForm_Statist::~TForm_Statist() = default;

void TForm_Statist::FormCreate()
{
    LoadStatistData();
}

void TForm_Statist::LoadStatistData()
{
    FModel->Load(FStatistFile);
}

void TForm_Statist::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list opens with its last row, the newest result, in view; the order stays the file's.
    if (!event->spontaneous())
        ui->ListView_Statist->scrollToBottom();
}

void TForm_Statist::ShowEmptyNote(bool fileReadWhole)
{
    // After a read error the file may hold results that could not be read: no claim of none.
    const bool empty = fileReadWhole && FModel->rowCount() == 0;
    FEmptyNote->setVisible(empty);
    ui->ListView_Statist->setAccessibleDescription(empty ? FEmptyNote->text() : QString());
}

void TForm_Statist::ListView_StatistColumnClick(int column)
{
    // The header flips its own arrow on a click; the order is ours, so the arrow follows it.
    const Qt::SortOrder order = (column == FModel->SortColumn() && FModel->SortOrder() == Qt::AscendingOrder)
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    FModel->sort(column, order);
    ui->ListView_Statist->horizontalHeader()->setSortIndicator(column, order);
}

void TForm_Statist::SortByKey(int column)
{
    ListView_StatistColumnClick(column);
    // The first row of the new order, in the sorted column, becomes the current cell: a screen
    // reader says the column's title with its order, then the cell.
    QTableView *list = ui->ListView_Statist;
    if (FModel->rowCount() == 0)
        return;
    list->setFocus(Qt::ShortcutFocusReason);
    const QModelIndex first = FModel->index(0, column);
    list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    list->scrollTo(first);
    // Said also when that cell was the current one already, which the view would not report.
    if (QAccessible::isActive()) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface *cell = table && table->tableInterface() ? table->tableInterface()->cellAt(0, column) : nullptr;
        if (cell) {
            QAccessibleEvent focus(list, QAccessible::Focus);
            focus.setChild(table->indexOfChild(cell));
            QAccessible::updateAccessibility(&focus);
        }
    }
}

void TForm_Statist::Button_ClearClick()
{
    if (ShowMessageBox(this, QMessageBox::Warning, tr("Hinweis"), tr("Alle Spielstände werden gelöscht!"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // A results file another program keeps locked is reported as the list reports it, and stays.
    std::optional<bool> deleted;
    TApplication::Guarded([this, &deleted] { deleted = DeleteStatistFile(FStatistFile); });
    if (!deleted)
        return;
    if (*deleted) {
        FModel->Clear();
        ui->ListView_Statist->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        ShowEmptyNote(true);
    } else {
        ShowMessageBox(this, QMessageBox::Critical, tr("Fehler"), tr("Statistik konnte nicht gelöscht werden!"),
            QMessageBox::Ok, QMessageBox::Ok);
    }
}

void TForm_Statist::Button_OKClick()
{
    reject();
}
