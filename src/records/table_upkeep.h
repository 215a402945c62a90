#pragma once
// Runs the examination table's deferred upkeep (ExamTable::tidy) in small
// steps while the doctor is not working: a deletion leaves its freed pages
// and a deleted year's index part behind so that it returns at once.
#include <QObject>
#include <QTimer>
#include <functional>

namespace wolan {

class ExamTable;

class TableUpkeep : public QObject {
    Q_OBJECT
public:
    // `table` is asked at every step: the database may have been closed.
    explicit TableUpkeep(std::function<ExamTable*()> table, QObject* parent = nullptr);

    // Starts the upkeep after a quiet moment; a call while it runs
    // changes nothing.
    void schedule();
    // Runs every step now (closing, tests).
    void finish();
    bool pending() const { return m_timer.isActive(); }

    static constexpr int kQuietMs = 1500;
    static constexpr int kStepMs = 40;
    static constexpr int kPagesPerStep = 512;

private:
    void step();

    std::function<ExamTable*()> m_table;
    QTimer m_timer;
};

} // namespace wolan
