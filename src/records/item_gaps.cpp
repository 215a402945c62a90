// The gaps left in the stored 项目索引 by deletions: the table that records
// them, its load into a map for the scans, and the translation between the
// stored and the shown numbers.
#include "records/item_gaps.h"

#include "records/exam_table_sql.h"

#include "platform/record_store.h"

#include <algorithm>

namespace wolan::itemgaps {

namespace {

const QString kTable = QStringLiteral("index_gaps");

} // namespace

std::optional<GapMap> GapMap::load(const SqlStore& store)
{
    GapMap map;
    // Only a file may be older than the table. A database shared by
    // several workstations is always made with it, and asking there would
    // cost a round trip per load (each save, each scan batch) and could
    // turn a lost connection into "no gaps" and every later row into the
    // wrong one.
    if (!store.sharedByWorkstations() && !exists(store))
        return map;
    if (!store.exec(QStringLiteral("SELECT at, count FROM %1 ORDER BY at").arg(kTable), {},
                    [&](const QVariantList& row) { map.m_gaps.push_back({row[0].toInt(), row[1].toInt()}); }))
        return std::nullopt;
    map.index();
    return map;
}

void GapMap::index()
{
    m_before.resize(m_gaps.size());
    int holes = 0;
    for (size_t i = 0; i < m_gaps.size(); ++i) {
        m_before[i] = holes;
        holes += m_gaps[i].count;
    }
}

int GapMap::holes() const
{
    return m_gaps.empty() ? 0 : m_before.back() + m_gaps.back().count;
}

// A scan translates every row, so both directions search the gaps by halves.
int GapMap::shown(int stored) const
{
    if (stored < 0 || m_gaps.empty())
        return stored;
    // The gaps before `stored` are those starting below it.
    const auto after = std::lower_bound(m_gaps.begin(), m_gaps.end(), stored,
                                        [](const Gap& gap, int value) { return gap.at < value; });
    if (after == m_gaps.begin())
        return stored;
    const size_t last = size_t(after - m_gaps.begin()) - 1;
    return stored - (m_before[last] + m_gaps[last].count);
}

int GapMap::stored(int shown) const
{
    if (shown < 0 || m_gaps.empty())
        return shown;
    // Gap i starts at shown position at - holes before it; the gaps starting
    // at or before `shown` there are all below the row.
    size_t lo = 0;
    size_t hi = m_gaps.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (m_gaps[mid].at - m_before[mid] <= shown)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return shown;
    return shown + m_before[lo - 1] + m_gaps[lo - 1].count;
}

bool GapMap::recordDeletion(SqlStore& store, int firstStored, int lastStored)
{
    if (lastStored < firstStored)
        return true;
    Gap merged {firstStored, lastStored - firstStored + 1};
    std::vector<Gap> kept;
    kept.reserve(m_gaps.size() + 1);
    for (const Gap& gap : m_gaps) {
        const int end = gap.at + gap.count; // one past the gap
        if (end < merged.at || gap.at > merged.at + merged.count) {
            kept.push_back(gap);
            continue;
        }
        // Touching or inside: one gap covers both.
        const int first = std::min(gap.at, merged.at);
        const int last = std::max(end, merged.at + merged.count);
        merged = {first, last - first};
    }
    kept.push_back(merged);
    std::sort(kept.begin(), kept.end(), [](const Gap& a, const Gap& b) { return a.at < b.at; });

    // Only the gaps that changed are written: those overlapping the merged one.
    if (!store.exec(QStringLiteral("DELETE FROM %1 WHERE at BETWEEN ? AND ?").arg(kTable),
                    {merged.at, merged.at + merged.count})
        || !store.exec(QStringLiteral("INSERT INTO %1(at, count) VALUES(?, ?)").arg(kTable), {merged.at, merged.count}))
        return false;
    m_gaps = std::move(kept);
    index();
    return true;
}

QStringList statements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1(at INTEGER PRIMARY KEY, count INTEGER NOT NULL)").arg(kTable)};
}

bool exists(const SqlStore& store)
{
    return store.hasTable(kTable);
}

QString shownExpression(const QString& column)
{
    return QStringLiteral("CASE WHEN %1 < 0 THEN %1 ELSE %1 - coalesce((SELECT sum(g.count) FROM %2 AS g WHERE g.at < %1), 0) END")
        .arg(column, kTable);
}

} // namespace wolan::itemgaps
