// What the statistics list shows, row by row, as "name|date|time|motive".
#pragma once

#include <QStringList>
#include <QTreeWidget>

inline QStringList Rows(QWidget *dialog)
{
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView_Statist"));
    if (!list)
        return {QStringLiteral("<no list>")};
    QStringList rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
