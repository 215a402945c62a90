#pragma once
// The record tree model as the view sees it with every folder opened,
// walked through the item-model interface only (a folder's rows fetched as
// a view expanding it fetches them), for comparing models built and edited
// in different ways.
#include "records/record_tree_model.h"

#include <QStringList>
#include <functional>

namespace wolan::test {

// One line per node in pre-order: depth, 项目索引, text and image. A node
// whose 项目索引 is not its pre-order position is marked, so a model that
// lost count of its items never compares equal to a sound one.
inline QStringList modelDump(RecordTreeModel& model)
{
    QStringList lines;
    int position = 0;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const int item = model.itemIndexOf(index);
            QString line = QStringLiteral("%1%2 %3 [%4]")
                               .arg(QString(depth * 2, QLatin1Char(' ')))
                               .arg(item)
                               .arg(index.data(Qt::DisplayRole).toString())
                               .arg(model.imageOf(item));
            if (item != position || model.indexOfItem(item) != index || index.parent() != parent)
                line += QStringLiteral(" (out of place: position %1)").arg(position);
            lines << line;
            ++position;
            walk(index, depth + 1);
        }
    };
    walk({}, 0);
    if (position != model.nodeCount())
        lines << QStringLiteral("(%1 nodes, %2 reachable)").arg(model.nodeCount()).arg(position);
    return lines;
}

} // namespace wolan::test
