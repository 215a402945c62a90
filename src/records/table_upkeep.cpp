#include "records/table_upkeep.h"

#include "records/exam_table.h"

namespace wolan {

TableUpkeep::TableUpkeep(std::function<ExamTable*()> table, QObject* parent)
    : QObject(parent), m_table(std::move(table))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TableUpkeep::step);
}

void TableUpkeep::schedule()
{
    if (!m_timer.isActive())
        m_timer.start(kQuietMs);
}

void TableUpkeep::step()
{
    ExamTable* table = m_table();
    // Each step is a few milliseconds of work, so the window stays responsive.
    if (table && table->tidy(kPagesPerStep))
        m_timer.start(kStepMs);
}

void TableUpkeep::finish()
{
    m_timer.stop();
    ExamTable* table = m_table();
    if (!table)
        return;
    // Bounded: each step gives back pages or drops a part, and a file has
    // finitely many of both.
    for (int steps = 0; steps < 1000000 && table->tidy(8192); ++steps) {
    }
}

} // namespace wolan
