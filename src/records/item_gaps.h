#pragma once
// Deleting a subtree leaves a gap in the stored 项目索引 instead of
// rewriting every later row. The table index_gaps lists the gaps (stored
// indices at .. at + count - 1 are gone); every reader sees the shown
// 项目索引, the stored one minus the gaps before it, which is contiguous in
// table order as it always was. Stored and gap ranges together always cover
// 0 .. rows + holes - 1, so the next row appended is stored at that end.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace wolan {
class SqlStore;
}

namespace wolan::itemgaps {

struct Gap {
    int at = 0;
    int count = 0;
};

class GapMap {
public:
    // The gaps of the database (none when it has no gap table); nothing
    // when they cannot be read.
    static std::optional<GapMap> load(const SqlStore& store);

    bool empty() const { return m_gaps.empty(); }
    const std::vector<Gap>& gaps() const { return m_gaps; }
    // Stored indices that are gone, in all.
    int holes() const;
    // One past the last gap (0 without gaps).
    int end() const { return m_gaps.empty() ? 0 : m_gaps.back().at + m_gaps.back().count; }
    // The shown 项目索引 of a stored one (negative values stay as they are).
    int shown(int stored) const;
    // The stored 项目索引 of a shown one (negative values stay as they are).
    int stored(int shown) const;
    // Records that the rows stored at first..last (inclusive) are gone,
    // merged with the gaps beside and inside that range; written to the
    // store inside the caller's transaction.
    bool recordDeletion(SqlStore& store, int firstStored, int lastStored);

private:
    void index();

    std::vector<Gap> m_gaps;   // by `at`, apart and not touching
    std::vector<int> m_before; // per gap: the holes of the gaps before it
};

// The statements creating the gap table (IF NOT EXISTS).
QStringList statements();
// Whether the database has the gap table.
bool exists(const SqlStore& store);
// SQL giving the shown value of the stored 项目索引 or 父项索引 in `column`
// (an expression over the records table), for the view.
QString shownExpression(const QString& column);

} // namespace wolan::itemgaps
