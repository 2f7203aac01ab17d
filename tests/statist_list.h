// What the statistics list shows, row by row, as "name|date|time|motive".
#pragma once

#include <QAbstractItemView>
#include <QStringList>

// Reads each row through the list view's model, taking every column in order and joining the
// cells' display text with '|'.
inline QStringList Rows(QWidget *dialog)
{
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("ListView_Statist"));
    // With no list found, one marker row comes back, so a test's row comparison fails visibly
    // instead of dereferencing null.
    if (!list)
        return {QStringLiteral("<no list>")};
    const QAbstractItemModel *model = list->model();
    QStringList rows;
    rows.reserve(model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(row, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
