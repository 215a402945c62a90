// The examination table's reads for the indexed search: whether the
// database carries the search index, the keys its query gives, and the rows
// of a list of keys.
#include "records/exam_table.h"

#include "platform/sql_store.h"
#include "records/exam_table_sql.h"
#include "records/search_index.h"

#include <algorithm>

namespace wolan {

namespace {

// Keys looked up in one statement.
constexpr qsizetype kKeysPerRead = 8192;
// A run of keys that holds at least a quarter of the rows it spans is read
// as a range, the rows between them passed over by their key before any
// column is read: below that, stepping over the rows passed over costs
// more than looking up each key (measured on a million rows: a look-up
// costs about as much as reading a row whole, stepping over one about a
// fifth of that).
bool dense(qint64 span, qsizetype keys)
{
    return span <= 4 * qint64(keys);
}

} // namespace

bool ExamTable::hasSearchIndex() const
{
    return searchindex::SearchIndex::of(m_store).exists(m_store);
}

bool ExamTable::indexedKeys(const searchindex::Query& indexQuery, QList<qint64>* keys) const
{
    return searchindex::SearchIndex::of(m_store).matchingKeys(m_store, indexQuery, keys);
}

bool ExamTable::readRowsByKeys(RowFields fields, const QList<qint64>& keys,
                               const std::function<void(const TableRow&)>& row) const
{
    QList<qint64> sorted;
    const QList<qint64>* list = &keys;
    if (!std::is_sorted(keys.begin(), keys.end())) {
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        list = &sorted;
    }
    const qint64* const begin = list->constData();
    const qint64* const end = begin + list->size();
    for (const qint64* first = begin; first != end;) {
        const qint64* last = first + std::min<qsizetype>(kKeysPerRead, end - first);
        const qint64 low = *first;
        const qint64 high = *(last - 1);
        bool ok;
        if (dense(high - low + 1, last - first)) {
            // Both ascending: walk the keys beside the rows.
            const qint64* want = first;
            ok = tablesql::selectRows(
                m_store, fields, m_store.keyRunCondition(QStringLiteral("id")), {low, high, m_store.keySetValue(first, last)}, -1,
                [&](qint64 key) {
                    while (want != last && *want < key)
                        ++want;
                    return want != last && *want == key;
                },
                row);
        } else {
            ok = tablesql::selectRows(m_store, fields, m_store.keySetCondition(QStringLiteral("id")),
                                      {m_store.keySetValue(first, last)}, -1, row);
        }
        if (!ok)
            return false;
        first = last;
    }
    return true;
}

} // namespace wolan
