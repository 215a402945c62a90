// The patient's age on the examination day: a table of birth dates and
// examination days, in years, months and days, and the dates that give no
// age.
#include "dicom/patient_age.h"

#include <gtest/gtest.h>

using namespace wolan::dicom;

namespace {

struct AgeRow {
    QDate birth;
    QDate exam;
    QString age;
    int unit;
};

const AgeRow kAges[] = {
    // years
    {QDate(1980, 1, 15), QDate(2024, 5, 1), QStringLiteral("44"), 0},
    {QDate(1980, 5, 1), QDate(2024, 5, 1), QStringLiteral("44"), 0},      // the birthday itself
    {QDate(1980, 5, 2), QDate(2024, 5, 1), QStringLiteral("43"), 0},      // the day before
    {QDate(2023, 5, 1), QDate(2024, 5, 1), QStringLiteral("1"), 0},       // exactly one year
    {QDate(2020, 2, 29), QDate(2021, 2, 28), QStringLiteral("1"), 0},     // 29 February: the month's last day
    {QDate(2020, 2, 29), QDate(2024, 2, 28), QStringLiteral("3"), 0},     // a leap year: not yet
    {QDate(2020, 2, 29), QDate(2024, 2, 29), QStringLiteral("4"), 0},
    {QDate(1900, 1, 1), QDate(2024, 1, 1), QStringLiteral("124"), 0},
    // months
    {QDate(2023, 5, 2), QDate(2024, 5, 1), QStringLiteral("11"), 1},      // a day short of a year
    {QDate(2024, 3, 15), QDate(2024, 5, 1), QStringLiteral("1"), 1},
    {QDate(2024, 4, 1), QDate(2024, 5, 1), QStringLiteral("1"), 1},       // exactly one month
    {QDate(2024, 1, 31), QDate(2024, 2, 29), QStringLiteral("1"), 1},     // the 31st: the month's last day
    {QDate(2023, 12, 15), QDate(2024, 2, 14), QStringLiteral("1"), 1},    // across the year's end
    // days
    {QDate(2024, 4, 2), QDate(2024, 5, 1), QStringLiteral("29"), 2},      // a day short of a month
    {QDate(2024, 1, 31), QDate(2024, 2, 28), QStringLiteral("28"), 2},
    {QDate(2024, 4, 30), QDate(2024, 5, 1), QStringLiteral("1"), 2},
    {QDate(2024, 5, 1), QDate(2024, 5, 1), QStringLiteral("0"), 2},       // the day of birth
    {QDate(2023, 12, 31), QDate(2024, 1, 1), QStringLiteral("1"), 2},
    // no age
    {QDate(2024, 5, 2), QDate(2024, 5, 1), QString(), -1},                // born after the examination
    {QDate(), QDate(2024, 5, 1), QString(), -1},
    {QDate(1980, 1, 1), QDate(), QString(), -1},
    {QDate(2024, 2, 30), QDate(2024, 5, 1), QString(), -1},               // no such day
};

TEST(PatientAge, Table)
{
    for (const AgeRow& row : kAges) {
        const PatientAge age = ageOn(row.birth, row.exam);
        EXPECT_EQ(age.age, row.age) << row.birth.toString(Qt::ISODate).toStdString() << " on "
                                    << row.exam.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(age.unit, row.unit) << row.birth.toString(Qt::ISODate).toStdString() << " on "
                                      << row.exam.toString(Qt::ISODate).toStdString();
    }
}

TEST(PatientAge, UnknownIsEmptyWithUnitMinusOne)
{
    EXPECT_EQ(PatientAge {}, ageOn(QDate(), QDate()));
    EXPECT_TRUE(PatientAge {}.age.isEmpty());
    EXPECT_EQ(PatientAge {}.unit, -1);
}

} // namespace
