#pragma once
// Plausible examinations for trying out and measuring the workstation on a
// database of realistic size: made-up patients, departments, doctors,
// findings, a small picture, the hospital's identifiers and the
// examination's identity (检查标识), in date order, the same for the same
// seed.
#include "records/exam_table.h"

#include <QDate>
#include <QDateTime>

namespace wolan {

class SampleGenerator {
public:
    explicit SampleGenerator(quint32 seed, QDate firstDay = QDate(2018, 3, 1));

    // The next examination: 30 to 50 a day, one day after the other.
    Examination next();

private:
    quint32 random();
    int below(int bound);
    bool chance(int percent);
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(int(N))]; }

    QString personName(bool male);
    QString typedName(const QString& name);
    QByteArray picture(int serial, const QDateTime& time);
    void identify(Examination& exam) const;

    quint64 m_state;
    QDate m_day;
    int m_leftToday = 0;
    QDateTime m_time;
    int m_serial = 0;
};

// Appends `count` generated examinations to the table exactly as saving them
// one by one would, committing in batches. False (with the reason in
// `error`) when a batch fails; the batches before it stay.
bool appendSamples(ExamTable& table, int count, quint32 seed, QString* error = nullptr);

// Saves `count` generated examinations dated now, each in a transaction of
// its own, as a workstation in a room saves them; `saved` hears how many
// are stored after each one. False (with the reason) at the first failure.
bool saveSamplesNow(ExamTable& table, int count, quint32 seed, const std::function<void(int saved)>& saved,
                    QString* error = nullptr);

} // namespace wolan
