#pragma once
// One typed value for every field that `wolanws-tool save` takes, with the
// value the save stores, for the tests that save every field through the
// tool into a file and into a department database. A field added to the
// field table without a case here fails those tests.
#include "records/field_table.h"
#include "records/schema.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace wolan::test {

struct TypedField {
    QString name;
    QString typed;   // as given on the command line
    QVariant stored; // as the save stores it
};

inline QList<TypedField> typedFields()
{
    using namespace schema;
    return {
        {kName, QStringLiteral("张 三"), QStringLiteral("张三")},
        {kSex, QStringLiteral("女"), 2},
        {kAgeUnit, QStringLiteral("天"), 2},
        {kAge, QStringLiteral("1 2"), QStringLiteral("12")},
        {kAddressKind, QStringLiteral("门诊号"), 2},
        {kAddress, QStringLiteral("MZ 0042"), QStringLiteral("MZ0042")},
        {kDepartment, QStringLiteral("儿科"), QStringLiteral("儿科")},
        {kFindings, QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。"), QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。")},
        {kConclusion, QStringLiteral("未见异常"), QStringLiteral("未见异常")},
        {kRemark, QStringLiteral("复查 "), QStringLiteral("复查 ")},
        {kReferrer, QStringLiteral("李四"), QStringLiteral("李四")},
        {kExaminer, QStringLiteral("王 五"), QStringLiteral("王五")},
        {kTime, QStringLiteral("2024-05-06T07:08:09"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {kPatientId, QStringLiteral("P1"), QStringLiteral("P1")},
        {kAccessionNumber, QStringLiteral(" A1 "), QStringLiteral("A1")},
        {kStudyUid, QStringLiteral("1.2.3"), QStringLiteral("1.2.3")},
        {kExamId, QStringLiteral(" 00112233445566778899aabbccddeeff "), QStringLiteral("00112233445566778899aabbccddeeff")},
        {kSeriesUids, QStringLiteral("1.2.4\\1.2.5"), QStringLiteral("1.2.4\\1.2.5")},
        {kImageInstances, QStringLiteral("0123456789abcdef:1.2.6"), QStringLiteral("0123456789abcdef:1.2.6")},
        {kReportInstance, QStringLiteral(" 0123456789abcdef:1.2.7 "), QStringLiteral("0123456789abcdef:1.2.7")},
        {kPersonName, QStringLiteral("Zhang^San=张^三"), QStringLiteral("Zhang^San=张^三")},
        {kBirthDate, QStringLiteral("19790203"), QStringLiteral("19790203")},
        {kRequestedProcedure, QStringLiteral("腹部超声"), QStringLiteral("腹部超声")},
    };
}

// The FIELD=VALUE arguments of every case; fails when a field the save
// takes as text has no case.
inline QStringList typedArguments()
{
    const QList<TypedField> cases = typedFields();
    QStringList arguments;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (!field.usedBy(fieldtable::Save) || !field.parse)
            continue;
        const auto found = std::find_if(cases.begin(), cases.end(), [&](const TypedField& c) { return c.name == field.name; });
        EXPECT_NE(found, cases.end()) << "no typed case for " << field.name.toStdString();
        if (found != cases.end())
            arguments << found->name + QLatin1Char('=') + found->typed;
    }
    return arguments;
}

// Every case against the examination read back, each field as the field
// table stores it from the examination.
inline void expectTypedFields(const Examination& exam)
{
    for (const TypedField& c : typedFields()) {
        const fieldtable::Field* field = fieldtable::find(c.name);
        ASSERT_TRUE(field && field->stored) << c.name.toStdString();
        EXPECT_EQ(field->stored(exam), c.stored) << c.name.toStdString();
    }
}

} // namespace wolan::test
