#pragma once
// A patient's age on the day of the examination, as the report's age box
// and its unit (岁, 月, 天) take it: whole years from one year on, else
// whole months from one month on, else days (0 on the day of birth).
#include <QDate>
#include <QString>

namespace wolan::dicom {

struct PatientAge {
    QString age;   // the number as text, e.g. "35"; empty when unknown
    int unit = -1; // 0 岁 (years), 1 月 (months), 2 天 (days); -1 unknown
    bool operator==(const PatientAge&) const = default;
};

// The age on `examDate` of a patient born on `birth`. A year or month is
// complete on the same day of a later year or month; when that month is
// shorter (born on the 31st, or on 29 February), on its last day.
// An invalid date, or a birth after the examination, gives an empty age
// with unit -1.
PatientAge ageOn(const QDate& birth, const QDate& examDate);

} // namespace wolan::dicom
