#include "statist_model.h"

#include "statist_file.h"
#include "statist_rec.h"

#include <QCollator>
#include <QDate>
#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr std::uint32_t NoId = 0xFFFFFFFFu;
// A pass over the file lets go of the pages it has read after every so many rows (3 MB).
constexpr int ReleaseRows = 65536;

// Called by a pass over the file after row r of rows: lets go of the pages read so far.
void PassedRow(const TFileMapping &file, int r, int rows)
{
    if ((r + 1) % ReleaseRows == 0 || r + 1 == rows)
        file.Release(0, qsizetype(r + 1) * 50);
}

struct TFieldPlace
{
    int Len;  // offset of the length byte; the bytes follow it
    int Capacity;
};
constexpr TFieldPlace Places[] = {{0, 20}, {21, 10}, {32, 6}, {39, 10}};
constexpr TStatistField Fields[] = {TStatistField::Name, TStatistField::Date, TStatistField::Time,
                                    TStatistField::Motive};

// A field's counted bytes, the length byte clamped to the field's capacity.
struct TFieldBytes
{
    const char *Bytes;
    int Len;
    // Byte by byte: the texts are a few bytes long, shorter than a call of memcmp takes.
    bool operator==(const TFieldBytes &o) const
    {
        if (Len != o.Len)
            return false;
        for (int i = 0; i < Len; ++i)
            if (Bytes[i] != o.Bytes[i])
                return false;
        return true;
    }
};

TFieldBytes FieldBytes(const char *record, int column)
{
    const TFieldPlace p = Places[column];
    return {record + p.Len + 1, std::min<int>(static_cast<unsigned char>(record[p.Len]), p.Capacity)};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::uint32_t Number(const char *digits, int count)
{
    std::uint32_t n = 0;
    for (int i = 0; i < count; ++i)
        n = n * 10 + std::uint32_t(digits[i] - '0');
    return n;
}

// Numbers the distinct texts of a column in the order they first occur: hands each record with the
// number of its text to onRecord, and returns the first record of each text. One open-addressing
// table of record numbers, grown as texts come: four picture sets take a few hundred bytes,
// a million names 8 MB while it runs, and nothing is kept per text.
template <typename OnRecord>
std::vector<std::uint32_t> DistinctTexts(const TFileMapping &file, int rows, int column, OnRecord onRecord)
{
    const char *records = file.Data();
    std::vector<std::uint32_t> firstOf;
    std::vector<std::uint32_t> idAt(64, NoId); // the text's number in each slot
    const auto slotOf = [&](const TFieldBytes &text) {
        const size_t mask = idAt.size() - 1;
        size_t at = qHashBits(text.Bytes, size_t(text.Len)) & mask;
        while (idAt[at] != NoId && !(FieldBytes(records + qsizetype(firstOf[idAt[at]]) * 50, column) == text))
            at = (at + 1) & mask;
        return at;
    };
    // A text met before is mostly found by a cheap look at its length and its first and last
    // bytes, against a copy of the text last seen there, without hashing it whole or reading its
    // first record again: a column of few texts (the picture sets) nearly always.
    struct TSeen
    {
        std::uint32_t Id = NoId;
        int Len = 0;
        char Bytes[20];
    };
    TSeen seen[256];
    const auto seenAt = [](const TFieldBytes &text) {
        return text.Len == 0 ? 0u
                             : (unsigned(text.Len) * 7u + static_cast<unsigned char>(text.Bytes[0])
                                + static_cast<unsigned char>(text.Bytes[text.Len - 1]) * 131u) & 255u;
    };
    const auto found = [&](int r, std::uint32_t id) {
        onRecord(r, id);
        PassedRow(file, r, rows);
    };
    for (int r = 0; r < rows; ++r) {
        const TFieldBytes text = FieldBytes(records + qsizetype(r) * 50, column);
        TSeen &quick = seen[seenAt(text)];
        if (quick.Id != NoId && TFieldBytes{quick.Bytes, quick.Len} == text) {
            found(r, quick.Id);
            continue;
        }
        size_t at = slotOf(text);
        if (idAt[at] == NoId) {
            if ((firstOf.size() + 1) * 2 > idAt.size()) {
                std::vector<std::uint32_t> old(idAt.size() * 2, NoId);
                old.swap(idAt);
                for (std::uint32_t id : old)
                    if (id != NoId)
                        idAt[slotOf(FieldBytes(records + qsizetype(firstOf[id]) * 50, column))] = id;
                at = slotOf(text);
            }
            idAt[at] = std::uint32_t(firstOf.size());
            firstOf.push_back(std::uint32_t(r));
        }
        quick.Id = idAt[at];
        quick.Len = text.Len;
        std::memcpy(quick.Bytes, text.Bytes, size_t(text.Len));
        found(r, idAt[at]);
    }
    return firstOf;
}

// Names and picture sets in the order of a German dictionary, capitals or not.
QCollator GermanCollator()
{
    QCollator c(QLocale(QLocale::German, QLocale::Germany));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

} // namespace

std::uint32_t StatistTimeValue(const char *t, int len)
{
    // The game's own "mm:ss" first: once for every record when the list opens.
    if (len == 5 && t[2] == ':' && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[3]) && IsDigit(t[4]))
        return std::uint32_t((t[0] - '0') * 10 + (t[1] - '0')) * 100 + std::uint32_t((t[3] - '0') * 10 + (t[4] - '0'));
    int colon = 0;
    while (colon < len && IsDigit(t[colon]))
        ++colon;
    const int secDigits = len - colon - 1;
    if (colon == 0 || colon == len || t[colon] != ':' || secDigits < 1 || secDigits > 2
        || !std::all_of(t + colon + 1, t + len, IsDigit))
        return NoStatistValue;
    return Number(t, colon) * 100 + Number(t + colon + 1, secDigits);
}

std::uint32_t StatistDateValue(const char *d, int len)
{
    if (len != 10 || d[2] != '.' || d[5] != '.' || !IsDigit(d[0]) || !IsDigit(d[1]) || !IsDigit(d[3])
        || !IsDigit(d[4]) || !std::all_of(d + 6, d + 10, IsDigit))
        return NoStatistValue;
    const std::uint32_t day = Number(d, 2), month = Number(d + 3, 2), year = Number(d + 6, 4);
    return QDate::isValid(int(year), int(month), int(day)) ? year * 10000 + month * 100 + day : NoStatistValue;
}

TStatistModel::TStatistModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TStatistModel::Load(const QString &fileName)
{
    beginResetModel();
    FOrder.clear();
    FSortColumn = -1;
    FSortOrder = Qt::AscendingOrder;
    const auto finish = [this] {
        FRows = int(FRecords.Size() / RecordSize);
        FindBestTimes();
        endResetModel();
    };
    try {
        ReadStatistRecords(fileName, FRecords);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TStatistModel::Clear()
{
    beginResetModel();
    FRecords.Clear();
    FRows = 0;
    FOrder.clear();
    FBest.clear();
    endResetModel();
}

void TStatistModel::FindBestTimes()
{
    FBest.assign(size_t(FRows), false);
    // The fastest row of each set so far, and its time, by the set's number.
    std::vector<std::uint32_t> best;
    std::vector<std::uint32_t> bestTime;
    DistinctTexts(FRecords, FRows, MotiveColumn, [&](int r, std::uint32_t set) {
        if (set >= best.size()) {
            best.push_back(NoId);
            bestTime.push_back(NoStatistValue);
        }
        const TFieldBytes time = FieldBytes(Record(r), TimeColumn);
        const std::uint32_t value = StatistTimeValue(time.Bytes, time.Len);
        // A later row takes the place only when strictly faster: of equal times the earliest wins.
        if (value == NoStatistValue || FieldBytes(Record(r), MotiveColumn).Len == 0 || value >= bestTime[set])
            return;
        best[set] = std::uint32_t(r);
        bestTime[set] = value;
    });
    for (std::uint32_t r : best)
        if (r != NoId)
            FBest[r] = true;
}

int TStatistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TStatistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TStatistModel::Text(int record, int column) const
{
    TStatistRec rec;
    std::memcpy(&rec, Record(record), sizeof rec);
    return StatistText(rec, Fields[column]);
}

QVariant TStatistModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FRows)
        return {};
    const int record = RecordAt(index.row());
    const bool best = index.column() == TimeColumn && IsBestTime(record);
    switch (role) {
    case Qt::DisplayRole:
        return Text(record, index.column());
    case Qt::ToolTipRole:
        return best ? QVariant(tr("Bestzeit")) : QVariant();
    case Qt::AccessibleTextRole:
        // Said with the time, so that a screen reader never leaves it out.
        return best ? QVariant(tr("%1, Bestzeit").arg(Text(record, TimeColumn))) : QVariant();
    case BestTimeRole:
        return best;
    default:
        return {};
    }
}

QVariant TStatistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const Titles[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Datum"), QT_TR_NOOP("Zeit"),
                                         QT_TR_NOOP("Motive")};
    const QString title = tr(Titles[section]);
    if (role == Qt::DisplayRole)
        return title;
    // A screen reader says the column's order with its title, as the arrow in the header shows it.
    if (role == Qt::AccessibleTextRole && section == FSortColumn)
        return FSortOrder == Qt::AscendingOrder ? tr("%1, aufsteigend sortiert").arg(title)
                                                : tr("%1, absteigend sortiert").arg(title);
    return {};
}

std::vector<std::uint64_t> TStatistModel::SortKeys(int column) const
{
    std::vector<std::uint64_t> keys(static_cast<size_t>(FRows));
    if (column == TimeColumn || column == DateColumn) {
        for (int r = 0; r < FRows; ++r) {
            const TFieldBytes f = FieldBytes(Record(r), column);
            const std::uint32_t value = column == TimeColumn ? StatistTimeValue(f.Bytes, f.Len) : StatistDateValue(f.Bytes, f.Len);
            keys[size_t(r)] = std::uint64_t(value) << 32 | std::uint32_t(r);
            PassedRow(FRecords, r, FRows);
        }
        return keys;
    }
    // Names and picture sets: one collation key per distinct text, the texts ranked by them.
    // The text's number stands in the key's upper half until it is replaced by the text's rank.
    const std::vector<std::uint32_t> firstOf = DistinctTexts(FRecords, FRows, column, [&keys](int r, std::uint32_t text) {
        keys[size_t(r)] = std::uint64_t(text) << 32 | std::uint32_t(r);
    });
    std::vector<std::uint32_t> rank(firstOf.size());
    {
        const QCollator collator = GermanCollator();
        std::vector<QCollatorSortKey> collation;
        collation.reserve(firstOf.size());
        for (std::uint32_t r : firstOf)
            collation.push_back(collator.sortKey(Text(int(r), column)));
        std::vector<std::uint32_t> byKey(firstOf.size());
        std::iota(byKey.begin(), byKey.end(), 0u);
        std::sort(byKey.begin(), byKey.end(),
                  [&collation](std::uint32_t a, std::uint32_t b) { return collation[a].compare(collation[b]) < 0; });
        for (size_t i = 0; i < byKey.size(); ++i)
            rank[byKey[i]] = (i > 0 && collation[byKey[i]].compare(collation[byKey[i - 1]]) == 0)
                ? rank[byKey[i - 1]]
                : std::uint32_t(i);
    }
    for (std::uint64_t &key : keys)
        key = std::uint64_t(rank[size_t(key >> 32)]) << 32 | std::uint32_t(key);
    return keys;
}

void TStatistModel::sort(int column, Qt::SortOrder order)
{
    if (column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        records.push_back(RecordAt(i.row()));

    FSortColumn = column;
    FSortOrder = order;
    // The old order goes before the new one is made: a million rows' keys are 8 MB, the order 4 MB.
    std::vector<std::uint32_t>().swap(FOrder);
    if (column >= 0) {
        std::vector<std::uint64_t> keys = SortKeys(column);
        std::sort(keys.begin(), keys.end());
        FOrder.resize(size_t(FRows));
        for (size_t i = 0; i < keys.size(); ++i)
            FOrder[i] = std::uint32_t(keys[i]);
        // Equal values keep file order, so the reverse is the descending order, ties reversed too.
        if (order == Qt::DescendingOrder)
            std::reverse(FOrder.begin(), FOrder.end());
    }

    if (!before.isEmpty()) {
        // The current cell and a selection are mostly a few rows, each looked for in the new order;
        // for many a table of every record's row is made.
        std::vector<std::uint32_t> table;
        if (!FOrder.empty() && before.size() > 8) {
            table.resize(static_cast<size_t>(FRows));
            for (int row = 0; row < FRows; ++row)
                table[FOrder[size_t(row)]] = std::uint32_t(row);
        }
        const auto rowOf = [this, &table](int record) {
            if (FOrder.empty())
                return record;
            if (!table.empty())
                return int(table[size_t(record)]);
            return int(std::find(FOrder.begin(), FOrder.end(), std::uint32_t(record)) - FOrder.begin());
        };
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(rowOf(records[size_t(i)]), before[i].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
