// What a room's login may do in a department database: what a workstation
// does (reading, saving, the tree's open and closed state, the tree menu's
// deletion through the database's function, which must leave the table as
// the deletion in a file does), and nothing that could destroy the
// department (dropping, emptying or altering tables, deleting or rewriting
// rows directly, dropping the database, making tables).
#include "department_fixture.h"

#include "platform/server_store.h"
#include "records/exam_table.h"
#include "records/examination.h"
#include "records/schema.h"

#include <QRegularExpression>

namespace wolan::test {
namespace {

class DepartmentRightsTest : public DepartmentTest {
protected:
    // A department database of `exams` sample examinations made by its
    // owner, and the same examinations in a file.
    void makeDatabases(int exams)
    {
        const QString owner = freshDatabase();
        m_database = owner.section(QLatin1Char('/'), -1);
        const ToolRun server = tool({QStringLiteral("db-gen"), owner, QStringLiteral("--exams"), QString::number(exams)});
        ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
        m_file = file(QStringLiteral("same.edb"));
        const ToolRun local = tool({QStringLiteral("db-gen"), m_file, QStringLiteral("--exams"), QString::number(exams)});
        ASSERT_EQ(local.exitCode, 0) << local.err.toStdString();
    }

    QString roomAddress() const { return cluster().roomAddress(m_database); }

    static QStringList rows(const ExamTable& table)
    {
        QStringList out;
        table.forEachRow(RowFields::Everything, [&](const TableRow& row) {
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(row.itemIndex)
                       .arg(row.parentIndex)
                       .arg(row.image)
                       .arg(row.selectedImage)
                       .arg(row.expanded ? 1 : 0)
                       .arg(row.itemName, row.exam.name);
        });
        return out;
    }

    QString m_database;
    QString m_file;
};

const QRegularExpression kRefused(QStringLiteral("permission denied|must be owner"));

TEST_F(DepartmentRightsTest, ARoomCannotDestroyOrRewriteTheDepartment)
{
    makeDatabases(12);
    QString error;
    auto room = ServerStore::open(roomAddress(), QStringLiteral("room"), &error);
    ASSERT_TRUE(room) << error.toStdString();
    const QString item = quoteField(schema::kItemName);
    const QString name = quoteField(schema::kName);
    const QStringList refused {
        QStringLiteral("DROP TABLE records"),
        QStringLiteral("DROP TABLE search_entries"),
        QStringLiteral("TRUNCATE records"),
        QStringLiteral("TRUNCATE record_large, index_gaps"),
        QStringLiteral("ALTER TABLE records ADD COLUMN extra integer"),
        QStringLiteral("ALTER TABLE records OWNER TO room"),
        QStringLiteral("DROP DATABASE ") + m_database,
        QStringLiteral("CREATE TABLE extra(x integer)"),
        QStringLiteral("CREATE TEMP TABLE extra(x integer)"),
        QStringLiteral("DELETE FROM records"),
        QStringLiteral("DELETE FROM record_large"),
        QStringLiteral("DELETE FROM search_entries"),
        QStringLiteral("DELETE FROM index_gaps"),
        QStringLiteral("UPDATE records SET %1 = 'x'").arg(item),
        QStringLiteral("UPDATE records SET %1 = 'x'").arg(name),
        QStringLiteral("UPDATE record_large SET rid = rid"),
        QStringLiteral("UPDATE search_entries SET year_key = 0"),
        QStringLiteral("UPDATE index_gaps SET count = 0"),
        QStringLiteral("INSERT INTO index_gaps(at, count) VALUES (0, 5)"),
        QStringLiteral("UPDATE field_list SET name = 'x'"),
        QStringLiteral("UPDATE schema_version SET version = 99"),
        QStringLiteral("DROP FUNCTION wolan_delete_subtree(integer, bigint)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION wolan_delete_subtree(a integer, b bigint) RETURNS void "
                       "LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("DROP VIEW record_view"),
    };
    for (const QString& sql : refused) {
        EXPECT_FALSE(room->exec(sql)) << "allowed to a room: " << sql.toStdString();
        EXPECT_TRUE(kRefused.match(room->lastError()).hasMatch())
            << sql.toStdString() << ": " << room->lastError().toStdString();
    }
    // Nothing of it happened: the owner still sees every row.
    auto owner = ExamTable::open(cluster().address(m_database), &error);
    ASSERT_TRUE(owner) << error.toStdString();
    auto file = ExamTable::open(m_file, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(rows(*owner), rows(*file));
}

TEST_F(DepartmentRightsTest, ARoomDoesWhatAWorkstationDoes)
{
    makeDatabases(6);
    QString error;
    auto room = ExamTable::open(roomAddress(), &error);
    ASSERT_TRUE(room) << error.toStdString();
    Examination exam;
    exam.name = QStringLiteral("王五");
    exam.time = QDateTime(QDate(2031, 3, 4), QTime(9, 30));
    const AppendedRows appended = room->append(exam);
    ASSERT_TRUE(appended.ok) << room->lastError().toStdString();
    const NodeImages images = room->writeExpanded(0, true, schema::FolderImage);
    EXPECT_TRUE(images.written) << room->lastError().toStdString();
    // A study's first send keeps its patient and instances with the row.
    Examination sent = exam;
    sent.patientId = QStringLiteral("ROOM1-20310304093000-abcdef");
    sent.studyUid = QStringLiteral("2.25.1");
    sent.seriesUids = QStringLiteral("2.25.1.1\\2.25.1.2");
    sent.reportInstance = QStringLiteral("0123456789abcdef:2.25.1.2.1");
    EXPECT_TRUE(room->writeSent(appended.patientKey, sent)) << room->lastError().toStdString();
    const ToolRun check = tool({QStringLiteral("db-check"), roomAddress()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

// The deletion through the database's function leaves the table, its
// search index and its gaps as the file's own deletion does, step by step:
// patients, a month whose open folder closes again, a whole year, a stale
// request.
TEST_F(DepartmentRightsTest, TheRoomsDeletionDoesWhatTheFilesDeletionDoes)
{
    makeDatabases(40);
    QString error;
    auto room = ExamTable::open(roomAddress(), &error);
    ASSERT_TRUE(room) << error.toStdString();
    auto file = ExamTable::open(m_file, &error);
    ASSERT_TRUE(file) << error.toStdString();
    // Later months and a later year, saved in both the same way.
    int made = 0;
    for (const QDate& day : {QDate(2019, 5, 2), QDate(2019, 5, 3), QDate(2019, 6, 1), QDate(2019, 6, 9),
                             QDate(2020, 1, 5), QDate(2020, 1, 6)}) {
        Examination exam;
        exam.name = QStringLiteral("病人%1").arg(++made);
        exam.time = QDateTime(day, QTime(10, made));
        for (ExamTable* table : {room.get(), file.get()})
            ASSERT_TRUE(table->append(exam).ok) << table->lastError().toStdString();
    }
    ASSERT_EQ(rows(*room), rows(*file));

    // A month opened first, so that deleting its patients closes it.
    int month = -1;
    for (int i = 0; i <= file->lastItemIndex() && month < 0; ++i) {
        if (file->nodeKind(i) == NodeKind::Month)
            month = i;
    }
    ASSERT_GE(month, 0);
    for (ExamTable* table : {room.get(), file.get()})
        ASSERT_TRUE(table->writeExpanded(month, true, schema::FolderImage).written);

    struct Step {
        const char* what;
        std::function<int(const ExamTable&)> node;
        bool wrongKey = false;
    };
    const auto firstOf = [](NodeKind kind, int skip) {
        return [kind, skip](const ExamTable& table) {
            int seen = 0;
            for (int i = 0; i <= table.lastItemIndex(); ++i) {
                if (table.nodeKind(i) == kind && seen++ == skip)
                    return i;
            }
            return -1;
        };
    };
    const std::vector<Step> steps {
        {"a stale request", firstOf(NodeKind::Patient, 0), true},
        {"the first patient", firstOf(NodeKind::Patient, 0)},
        {"a patient further on", firstOf(NodeKind::Patient, 5)},
        {"the patient after it (the gaps merge)", firstOf(NodeKind::Patient, 5)},
        {"a month", firstOf(NodeKind::Month, 1)},
        {"the first year", firstOf(NodeKind::Year, 0)},
        {"the last row", [](const ExamTable& table) { return table.lastItemIndex(); }},
        {"the last year", firstOf(NodeKind::Year, 1)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int node = step.node(*file);
        ASSERT_GE(node, 0);
        ASSERT_EQ(step.node(*room), node);
        const qint64 key = step.wrongKey ? file->row(node, RowFields::Tree)->key + 1 : 0;
        const SubtreeDeletion onServer = room->deleteSubtree(node, key);
        const SubtreeDeletion inFile = file->deleteSubtree(node, key);
        EXPECT_EQ(onServer.ok, inFile.ok) << room->lastError().toStdString();
        EXPECT_EQ(onServer.stale, inFile.stale);
        EXPECT_EQ(onServer.first, inFile.first);
        EXPECT_EQ(onServer.last, inFile.last);
        EXPECT_EQ(onServer.parent, inFile.parent);
        EXPECT_EQ(onServer.removed, inFile.removed);
        EXPECT_EQ(onServer.parentClosed, inFile.parentClosed);
        EXPECT_EQ(onServer.nextCurrent, inFile.nextCurrent);
        EXPECT_EQ(rows(*room), rows(*file));
    }
    // The search index and the gaps are whole.
    const ToolRun check = tool({QStringLiteral("db-check"), roomAddress()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

} // namespace
} // namespace wolan::test
