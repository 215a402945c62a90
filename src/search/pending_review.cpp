#include "search/pending_review.h"

#include "records/exam_table.h"

#include <QHash>

#include <algorithm>

namespace wolan::search {

namespace {

// The paths of the year and month rows by 项目索引, from one read of the
// folders: a result's path is its parent's path and its own 项目名称.
class FolderPaths {
public:
    bool read(const ExamTable& table)
    {
        return table.readFolderRows(RowFields::Tree, [this](const TableRow& row) {
            const auto parent = m_paths.constFind(row.parentIndex);
            m_paths.insert(row.itemIndex, parent == m_paths.constEnd()
                                              ? row.itemName
                                              : *parent + QLatin1Char('\\') + row.itemName);
        });
    }
    // Null when the parent is no folder read (a broken chain).
    const QString* of(int itemIndex) const
    {
        const auto found = m_paths.constFind(itemIndex);
        return found == m_paths.constEnd() ? nullptr : &*found;
    }

private:
    QHash<int, QString> m_paths;
};

} // namespace

bool pendingReviewResults(const ExamTable& table, QList<SearchResult>* results)
{
    results->clear();
    QList<qint64> keys;
    if (!table.unsignedKeys(&keys))
        return false;
    if (keys.isEmpty())
        return true;
    FolderPaths folders;
    if (!folders.read(table))
        return false;
    // The rows come in table order; the list keeps the order the table
    // gave the keys (newest first).
    QList<qint64> ascending = keys;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    QHash<qint64, SearchResult> byKey;
    byKey.reserve(ascending.size());
    const bool read = table.readRowsByKeys(RowFields::TreeAndName, ascending, [&](const TableRow& row) {
        SearchResult result = resultOf(row, 0);
        const QString* folder = folders.of(row.parentIndex);
        result.path = folder ? *folder + QLatin1Char('\\') + row.itemName : table.nodePath(row.itemIndex);
        byKey.insert(row.key, result);
    });
    if (!read)
        return false;
    results->reserve(byKey.size());
    for (qint64 key : std::as_const(keys)) {
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd())
            continue; // deleted meanwhile
        SearchResult result = *found;
        result.number = int(results->size()) + 1;
        results->append(result);
        byKey.remove(key); // a key given twice is listed once
    }
    return true;
}

} // namespace wolan::search
