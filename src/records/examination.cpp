/*
 * Converts examination values between their stored form and what the pages use: date-times to and
 * from plain numbers, codes to and from captions. Parsing goes through digits(), whose -1 for an
 * unreadable number is kept in the field and checked once at the end. The caption helpers hold no
 * texts of their own and ask schema in both directions.
 */
#include "records/examination.h"

#include "records/schema.h"

namespace wolan {

namespace {

// Reads `count` digits at `at`; -1 when one is not a digit.
int digits(const QString& text, int at, int count)
{
    // A number cut off by the end of the text counts as unreadable, and the loop can index freely.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

ExamTime::ExamTime(const QDateTime& time)
{
    if (!time.isValid())
        return;
    const QDate d = time.date();
    const QTime t = time.time();
    valid = true;
    year = d.year();
    month = d.month();
    day = d.day();
    hour = t.hour();
    minute = t.minute();
    second = t.second();
}

ExamTime ExamTime::fromStored(const QString& text)
{
    ExamTime t;
    if (text.size() < 10)
        return t;
    t.year = digits(text, 0, 4);
    t.month = digits(text, 5, 2);
    t.day = digits(text, 8, 2);
    // A text of 10 to 18 characters keeps the zero time, midnight of that day.
    if (text.size() >= 19) {
        t.hour = digits(text, 11, 2);
        t.minute = digits(text, 14, 2);
        t.second = digits(text, 17, 2);
    }
    t.valid = t.year >= 0 && t.month >= 1 && t.day >= 1 && t.hour >= 0 && t.minute >= 0 && t.second >= 0;
    // A fresh value drops the numbers already read: operator== compares them too, and empty times
    // must be equal.
    if (!t.valid)
        return ExamTime();
    return t;
}

QDateTime ExamTime::toDateTime() const
{
    return valid ? QDateTime(QDate(year, month, day), QTime(hour, minute, second)) : QDateTime();
}

QString Examination::sexCaption() const
{
    return sex == schema::Male || sex == schema::Female ? schema::sexText(sex) : QString();
}

QString Examination::ageUnitCaption() const
{
    return schema::ageUnitText(ageUnit);
}

QString Examination::addressCaption() const
{
    return schema::addressKindText(addressKind);
}

void Examination::setSexCaption(const QString& text)
{
    // Matches the texts sexCaption() returns, so a caption set back restores its code.
    sex = text == schema::sexText(schema::Male) ? schema::Male
        : text == schema::sexText(schema::Female) ? schema::Female : 0;
}

void Examination::setAgeUnitCaption(const QString& caption)
{
    ageUnit = schema::ageUnitCode(caption);
}

void Examination::setAddressCaption(const QString& caption)
{
    addressKind = schema::addressKindCode(caption);
}

} // namespace wolan
