// The results list's rows over the statistics file's bytes: the file is mapped once (ReadStatistRecords),
// a cell's text is made only when a view asks for that cell, and sorting is a permutation of the
// record numbers with its keys computed in one pass. Nothing is kept per row but a row number; the
// file's pages are let go as soon as a pass over them is done, and only the rows in view come back.
#pragma once

#include "file_mapping.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class TStatistModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { NameColumn, DateColumn, TimeColumn, MotiveColumn, ColumnCount };
    // true on the time cell of each picture set's best time.
    static constexpr int BestTimeRole = Qt::UserRole;

    explicit TStatistModel(QObject *parent = nullptr);

    // Lists the file in file order (ReadStatistRecords) and finds the best time of each picture
    // set as it goes: the fastest readable time of the set, of equal times the earliest; rows
    // without a set or a readable time are in no ranking. A read error is raised after the rows
    // read before it are listed.
    void Load(const QString &fileName);
    // No rows (the file was deleted).
    void Clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Times by minutes and seconds as numbers and dates as dates (a text that is neither after
    // every readable one), names and picture sets as a German dictionary has them, capitals or
    // not; equal values in file order, so descending is exactly the reverse. Column -1: file order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }

    // The record shown in a row: its number in the file, from 0.
    int RecordAt(int row) const { return FOrder.empty() ? row : int(FOrder[size_t(row)]); }
    bool IsBestTime(int record) const { return FBest[size_t(record)]; }

private:
    const char *Record(int record) const { return FRecords.Data() + qsizetype(record) * RecordSize; }
    QString Text(int record, int column) const;
    void FindBestTimes();
    std::vector<std::uint64_t> SortKeys(int column) const;

    static constexpr qsizetype RecordSize = 50;
    TFileMapping FRecords;
    int FRows = 0;
    std::vector<std::uint32_t> FOrder; // empty: file order
    std::vector<bool> FBest;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

// "mm:ss" as minutes, then seconds, both read as numbers ("100:05" after "99:59"); the minutes take
// as many digits as they need. NoStatistValue when it is no time.
std::uint32_t StatistTimeValue(const char *time, int len);
// "dd.mm.yyyy" as a calendar date, yyyymmdd; NoStatistValue for anything else.
std::uint32_t StatistDateValue(const char *date, int len);
constexpr std::uint32_t NoStatistValue = 0xFFFFFFFFu;
