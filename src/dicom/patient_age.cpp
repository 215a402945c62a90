// The age of a patient on the examination day, in years, months or days.
#include "dicom/patient_age.h"

namespace wolan::dicom {

PatientAge ageOn(const QDate& birth, const QDate& examDate)
{
    if (!birth.isValid() || !examDate.isValid() || birth > examDate)
        return {};
    // QDate::addMonths and addYears keep the day, or take the last day of
    // a shorter month.
    int months = (examDate.year() - birth.year()) * 12 + (examDate.month() - birth.month());
    if (birth.addMonths(months) > examDate)
        --months;
    if (months >= 12) {
        int years = examDate.year() - birth.year();
        if (birth.addYears(years) > examDate)
            --years;
        return {QString::number(years), 0};
    }
    if (months >= 1)
        return {QString::number(months), 1};
    return {QString::number(birth.daysTo(examDate)), 2};
}

} // namespace wolan::dicom
