#include "unit_statist.h"

#include "ui_unit_statist.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "gemino_application.h"
#include "message_box.h"
#include "statist_file.h"
#include "statist_rec.h"

#include <QCollator>
#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <malloc.h>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// Draws the list's grid: a line right of and below every cell, in the style's table grid colour;
// and a cell's mark (the best time's star) at the cell's right edge, so that the times stay in line
// and a long time is not cut short to make room for it.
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
        const QVariant mark = index.data(Qt::DecorationRole);
        if (mark.typeId() == QMetaType::QPixmap) {
            const QPixmap star = mark.value<QPixmap>();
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
        // The mark is drawn by paint(); the text keeps the cell's whole width.
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
        option->decorationSize = QSize();
    }
};

constexpr int ColumnWidths[] = {150, 90, 60, 100};
enum TStatistColumn { NameColumn, DateColumn, TimeColumn, MotiveColumn };

// A time or date that cannot be read sorts after every readable one.
constexpr quint32 NoValue = std::numeric_limits<quint32>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

quint32 Number(const char *digits, int count)
{
    quint32 n = 0;
    for (int i = 0; i < count; ++i)
        n = n * 10 + quint32(digits[i] - '0');
    return n;
}

// "mm:ss" as minutes, then seconds, both read as numbers: "100:05" comes after "99:59". The minutes
// take as many digits as they need; a time cut to six bytes ("1000:0") still has a value.
quint32 TimeValue(const TStatistRec &rec)
{
    const int len = std::min<int>(rec.TimeLen, sizeof rec.Time);
    const char *t = rec.Time;
    int colon = 0;
    while (colon < len && IsDigit(t[colon]))
        ++colon;
    const int secDigits = len - colon - 1;
    if (colon == 0 || colon == len || t[colon] != ':' || secDigits < 1 || secDigits > 2
        || !std::all_of(t + colon + 1, t + len, IsDigit))
        return NoValue;
    return Number(t, colon) * 100 + Number(t + colon + 1, secDigits);
}

// "dd.mm.yyyy" as a calendar date, yyyymmdd; anything else is no date.
quint32 DateValue(const TStatistRec &rec)
{
    const char *d = rec.Date;
    if (rec.DateLen != 10 || d[2] != '.' || d[5] != '.' || !IsDigit(d[0]) || !IsDigit(d[1]) || !IsDigit(d[3])
        || !IsDigit(d[4]) || !std::all_of(d + 6, d + 10, IsDigit))
        return NoValue;
    const quint32 day = Number(d, 2), month = Number(d + 3, 2), year = Number(d + 6, 4);
    return QDate::isValid(int(year), int(month), int(day)) ? year * 10000 + month * 100 + day : NoValue;
}

// Names and picture sets in the order of a German dictionary, capitals or not.
const QCollator &GermanCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// The mark of a best time: a small gold star, drawn once for the screen's density.
QPixmap BestTimeStar(qreal dpr)
{
    static QPixmap star;
    if (!star.isNull() && star.devicePixelRatio() == dpr)
        return star;
    constexpr int Side = 10;
    star = QPixmap(QSize(Side, Side) * dpr);
    star.setDevicePixelRatio(dpr);
    star.fill(Qt::transparent);
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? Side / 2.0 : Side / 5.0;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        points << QPointF(Side / 2.0 + radius * std::cos(angle), Side / 2.0 + 0.5 + radius * std::sin(angle));
    }
    QPainter painter(&star);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(176, 120, 0), 0.8));
    painter.setBrush(QColor(250, 190, 20));
    painter.drawPolygon(points);
    return star;
}

// One row of the list: keeps its record's 50 bytes and makes a column's text only when the view
// asks for it, which it does for the rows on screen. A file of 100,000 results opens at once. The
// numbers that order times and dates are read once, with the record; the collation keys of names
// and picture sets only when the list is first sorted by that column.
class TStatistItem : public QTreeWidgetItem
{
public:
    TStatistItem(const TStatistRec &rec, int fileIndex)
        : FRec(rec), FFileIndex(fileIndex), FTime(TimeValue(rec)), FDate(DateValue(rec))
    {
    }

    quint32 Time() const { return FTime; }
    std::string_view Motive() const { return {FRec.Motive, std::min<size_t>(FRec.MotiveLen, sizeof FRec.Motive)}; }
    void MarkBestTime() { FBest = true; }

    QVariant data(int column, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < int(std::size(Fields)))
            return StatistText(FRec, Fields[column]);
        if (FBest && column == TimeColumn)
            return BestTimeData(role);
        return QTreeWidgetItem::data(column, role);
    }

    // Equal values keep file order, so that a second click gives exactly the reverse list.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto &o = static_cast<const TStatistItem &>(other);
        const int order = Compare(o, treeWidget() ? treeWidget()->sortColumn() : -1);
        return order != 0 ? order < 0 : FFileIndex < o.FFileIndex;
    }

private:
    QVariant BestTimeData(int role) const
    {
        switch (role) {
        case Qt::FontRole: {
            QFont bold = treeWidget() ? treeWidget()->font() : QFont();
            bold.setBold(true);
            return bold;
        }
        case Qt::DecorationRole:
            return BestTimeStar(treeWidget() ? treeWidget()->devicePixelRatioF() : 1.0);
        case Qt::AccessibleDescriptionRole:
        case Qt::ToolTipRole:
            return TForm_Statist::tr("Bestzeit");
        default:
            return QTreeWidgetItem::data(TimeColumn, role);
        }
    }

    int Compare(const TStatistItem &o, int column) const
    {
        switch (column) {
        case DateColumn:
            return FDate < o.FDate ? -1 : FDate > o.FDate;
        case TimeColumn:
            return FTime < o.FTime ? -1 : FTime > o.FTime;
        case NameColumn:
        case MotiveColumn:
            return TextKey(column).compare(o.TextKey(column));
        default:
            return 0;
        }
    }

    const QCollatorSortKey &TextKey(int column) const
    {
        std::optional<QCollatorSortKey> &key = FTextKeys[column == NameColumn ? 0 : 1];
        if (!key)
            key.emplace(GermanCollator().sortKey(StatistText(FRec, Fields[column])));
        return *key;
    }

    static constexpr TStatistField Fields[] = {TStatistField::Name, TStatistField::Date, TStatistField::Time,
                                               TStatistField::Motive};
    TStatistRec FRec;
    int FFileIndex;
    quint32 FTime;
    quint32 FDate;
    bool FBest = false;
    mutable std::optional<QCollatorSortKey> FTextKeys[2];
};

// The fastest row of each picture set, gathered while the file is read: a later row takes the
// place only when it is strictly faster, so of equal times the earliest wins. Rows without a
// picture set or without a readable time take part in no ranking.
class TBestTimes
{
public:
    void Offer(TStatistItem *row)
    {
        if (row->Time() == NoValue || row->Motive().empty())
            return;
        TStatistItem *&best = FBest[row->Motive()];
        if (!best || row->Time() < best->Time())
            best = row;
    }

    void Mark()
    {
        for (const auto &[set, row] : FBest)
            row->MarkBestTime();
    }

private:
    // The keys point into the rows' own records, which live as long as the rows.
    std::unordered_map<std::string_view, TStatistItem *> FBest;
};

} // namespace

TForm_Statist::TForm_Statist(QWidget *owner, const QString &statistFile)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Statist>()), FStatistFile(statistFile)
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    ui->ButtonBox->addButton(ui->Button_Clear, QDialogButtonBox::ResetRole);
    ui->ButtonBox->addButton(ui->Button_OK, QDialogButtonBox::RejectRole);

    QTreeWidget *list = ui->ListView_Statist;
    list->setItemDelegate(new TStatistDelegate(list));
    // An empty list says so, in the middle of where its rows would be.
    FEmptyNote = new QLabel(tr("Noch keine Ergebnisse gespeichert."), list->viewport());
    FEmptyNote->setObjectName(QStringLiteral("Label_NoResults"));
    FEmptyNote->setAlignment(Qt::AlignCenter);
    FEmptyNote->setWordWrap(true);
    FEmptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QVBoxLayout(list->viewport()))->addWidget(FEmptyNote);
    QHeaderView *header = list->header();
    // A click on a column title sorts by it; the list opens in file order, with no sort arrow.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsMovable(false);
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        header->resizeSection(column, ColumnWidths[column]);
    // "Motive" reaches to the list's right edge, so the header spans the table.
    header->setStretchLastSection(true);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { ListView_StatistColumnClick(column); });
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

TForm_Statist::~TForm_Statist()
{
    // A long list's rows are a million small blocks at most, which the allocator would keep for
    // later use: they go back to the system with the list.
    ui->ListView_Statist->clear();
    malloc_trim(0);
}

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
    TBestTimes best;
    const auto addRows = qScopeGuard([list, &rows, &best] {
        best.Mark();
        list->addTopLevelItems(rows);
    });
    ReadStatistFile(FStatistFile, [&rows, &best](const TStatistRec &rec) {
        auto *row = new TStatistItem(rec, int(rows.size()));
        rows.append(row);
        best.Offer(row);
    });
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
    const bool empty = fileReadWhole && ui->ListView_Statist->model()->rowCount() == 0;
    FEmptyNote->setVisible(empty);
    ui->ListView_Statist->setAccessibleDescription(empty ? FEmptyNote->text() : QString());
}

void TForm_Statist::ListView_StatistColumnClick(int column)
{
    // The header flips its own arrow on a click; the order is ours, so the arrow follows it.
    FSortOrder = (column == FSortColumn && FSortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    FSortColumn = column;
    ui->ListView_Statist->sortItems(column, FSortOrder);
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
        ui->ListView_Statist->clear();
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
