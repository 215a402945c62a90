// The field table: the schema is its rows, every field a save stores maps
// onto the examination both ways, and a read takes its columns by name.
#include "records/search_index_server.h"
#include "records/field_table.h"

#include "exam_fixture.h"
#include "records/exam_table.h"
#include "records/schema.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;

namespace {

TEST(FieldTable, TheSchemaIsTheTableAndEveryNameIsOnce)
{
    const QList<FieldDef>& schema = schema::fields();
    const QList<fieldtable::Field>& table = fieldtable::fields();
    ASSERT_EQ(schema.size(), table.size());
    QSet<QString> names;
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(schema[i].name, table[i].name);
        EXPECT_EQ(schema[i].kind, table[i].kind);
        EXPECT_EQ(schema[i].width, table[i].width);
        EXPECT_FALSE(names.contains(table[i].name)) << table[i].name.toStdString();
        names << table[i].name;
        EXPECT_EQ(fieldtable::find(table[i].name), &table[i]);
        // A text field has a width, nothing else has one.
        EXPECT_EQ(table[i].width > 0, table[i].kind == FieldKind::Text) << table[i].name.toStdString();
    }
    EXPECT_EQ(fieldtable::find(QStringLiteral("颜色")), nullptr);
    QStringList identifiers;
    for (const FieldDef& field : schema::identifierFields())
        identifiers << field.name;
    EXPECT_EQ(identifiers, (QStringList{schema::kPatientId, schema::kAccessionNumber, schema::kStudyUid}));
}

TEST(FieldTable, EveryFieldASaveStoresIsReadBackByAWholeRow)
{
    for (const fieldtable::Field& field : fieldtable::fields()) {
        SCOPED_TRACE(field.name.toStdString());
        EXPECT_EQ(field.usedBy(fieldtable::Save), field.stored != nullptr);
        EXPECT_NE(field.usedBy(fieldtable::Save), field.usedBy(fieldtable::Tree));
        if (field.stored)
            EXPECT_TRUE(field.readBy(RowFields::Everything));
        // What the smaller reads fill, the larger ones fill too.
        bool before = false;
        for (RowFields fields : {RowFields::Tree, RowFields::TreeAndName, RowFields::TreeAndPeople, RowFields::Texts,
                                 RowFields::Everything}) {
            EXPECT_TRUE(!before || field.readBy(fields));
            before = field.readBy(fields);
        }
    }
}

// What a worklist hands over goes with the examination; the fields the
// doctor typed stay as they are.
TEST(FieldTable, TheWorklistFieldsAreHandedOverAndNothingElse)
{
    Examination chosen = test::examination(test::at(2020, 1, 2), QStringLiteral("列表名"), QStringLiteral("男"));
    chosen.patientId = QStringLiteral("P1");
    chosen.accessionNumber = QStringLiteral("A1");
    chosen.studyUid = QStringLiteral("1.2.3");
    Examination typed = test::examination(test::at(2023, 4, 5), QStringLiteral("张三"), QStringLiteral("女"));
    typed.findings = QStringLiteral("所见");
    Examination expected = typed;
    expected.patientId = chosen.patientId;
    expected.accessionNumber = chosen.accessionNumber;
    expected.studyUid = chosen.studyUid;
    fieldtable::copyFields(chosen, typed, fieldtable::Worklist);
    EXPECT_EQ(typed, expected);
    // Every field a save stores can be handed over.
    Examination all;
    fieldtable::copyFields(chosen, all, fieldtable::Save);
    EXPECT_EQ(all, chosen);
}

// The reads take the columns by name: a table whose field list stands in
// another order (as one made by another program may) reads the same.
TEST(FieldTable, AReadTakesTheColumnsByName)
{
    QTemporaryDir dir;
    QList<FieldDef> reversed = schema::fields();
    std::reverse(reversed.begin(), reversed.end());
    const QString inOrder = dir.filePath(QStringLiteral("a.edb"));
    const QString outOfOrder = dir.filePath(QStringLiteral("b.edb"));
    ASSERT_TRUE(schema::createDatabase(inOrder));
    ASSERT_TRUE(RecordStore::create(outOfOrder, reversed, nullptr,
                                    schema::indexStatements() + schema::companionStatements(reversed, searchindex::fileIndex())));
    Examination exam = test::examination(test::at(2023, 4, 5), QStringLiteral("张三"), QStringLiteral("女"));
    exam.findings = QStringLiteral("所见");
    exam.patientId = QStringLiteral("P7");
    exam.accessionNumber = QStringLiteral("A7");
    exam.studyUid = QStringLiteral("1.2.7");
    exam.picture = QByteArray("\xff\xd8 picture", 10);
    QList<TableRow> rows;
    for (const QString& file : {inOrder, outOfOrder}) {
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        ExamTable table(*store);
        ASSERT_TRUE(table.append(exam).ok) << table.lastError().toStdString();
        const std::optional<TableRow> row = table.row(2);
        ASSERT_TRUE(row);
        rows << *row;
    }
    EXPECT_EQ(rows[0].exam, rows[1].exam);
    EXPECT_EQ(rows[0].itemName, rows[1].itemName);
    EXPECT_EQ(rows[1].exam.patientId, exam.patientId);
    EXPECT_EQ(rows[1].exam.studyUid, exam.studyUid);
    EXPECT_EQ(rows[1].exam.findings, exam.findings);
    EXPECT_EQ(rows[1].exam.picture, exam.picture);
}

} // namespace
