// db-gen and db-check through the real wolanws-tool program.
#include "platform/record_store.h"
#include "records/migrations.h"
#include "records/schema.h"
#include "support/files.h"
#include "support/tool_run.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Each test runs the tool as a separate process on files in its own temporary folder and judges it
// by exit code, output and error text. Where that is not enough, the test opens the database
// itself: to digest the records, to damage a row, or to hold the file. An exclusive store opened
// here makes db-check refuse the file, so a test has to close its store before a run that is meant
// to succeed.
class DbToolsTest : public ::testing::Test {
protected:
    ToolRun tool(const QStringList& arguments) { return runTool(arguments, toolEnvironment(m_runtime.path())); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A digest of every column of every row, in record order.
    static QByteArray digest(const QString& file)
    {
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        // An empty result means the file could not be opened. Two such results compare equal, so a
        // caller has to rule this out before comparing.
        if (!store)
            return {};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The explicit order keeps the digest from depending on how the rows happen to be
        // returned.
        store->exec(QStringLiteral("SELECT * FROM record_view ORDER BY id"), {}, [&](const QVariantList& row) {
            for (const QVariant& value : row) {
                // Blobs go in as raw bytes, other values as text, so a number and the same number
                // stored as text hash alike.
                hash.addData(value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8());
                // The separator keeps column borders in the digest: without it \"ab\", \"c\" and
                // \"a\", \"bc\" would hash alike.
                hash.addData(QByteArrayView("\x1f", 1));
            }
        });
        return hash.result();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

TEST_F(DbToolsTest, GeneratedDatabasesPassTheCheck)
{
    const QString file = path(QStringLiteral("样本.edb"));
    const ToolRun gen = tool({QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("2000"),
                          QStringLiteral("--seed"), QStringLiteral("4")});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    // The row count is captured rather than fixed, because it depends on how many years and months
    // the generated dates touch.
    const QRegularExpression line(QStringLiteral("^rows (\\d+) patients 2000\n$"));
    const auto match = line.match(gen.out);
    ASSERT_TRUE(match.hasMatch()) << gen.out.toStdString();
    const int rows = match.captured(1).toInt();
    // 2000 patient rows with a single year row and a single month row make 2002.
    EXPECT_GT(rows, 2000 + 2); // more than one month

    const ToolRun check = tool({QStringLiteral("db-check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The check has to count the same rows that the generator reported.
    EXPECT_EQ(check.out, QStringLiteral("rows %1 patients 2000\nschema %2\n").arg(rows).arg(migrations::kCurrentVersion));
    EXPECT_TRUE(check.err.isEmpty()) << check.err.toStdString();
    // Nothing is left beside the file.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
}

TEST_F(DbToolsTest, TheSameSeedWritesTheSameRecords)
{
    // File a leaves the seed out and b gives 1 with the options in the other order, so their
    // equality pins both the default seed and the free order of options. File c shows that another
    // seed changes the records.
    const QString a = path(QStringLiteral("a.edb")), b = path(QStringLiteral("b.edb")), c = path(QStringLiteral("c.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), a, QStringLiteral("--exams"), QStringLiteral("120")}).exitCode, 0);
    ASSERT_EQ(tool({QStringLiteral("db-gen"), b, QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--exams"),
                    QStringLiteral("120")}).exitCode, 0);
    ASSERT_EQ(tool({QStringLiteral("db-gen"), c, QStringLiteral("--exams"), QStringLiteral("120"), QStringLiteral("--seed"),
                    QStringLiteral("2")}).exitCode, 0);
    const QByteArray first = digest(a);
    // Guards the comparison below against two files that both failed to open.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, digest(b));
    EXPECT_NE(first, digest(c));
}

TEST_F(DbToolsTest, GenReplacesAnExistingFile)
{
    const QString file = path(QStringLiteral("old.edb"));
    ASSERT_TRUE(test::writeFile(file, "not a database"));
    // A stale side file under the name the new database would use; if it survived, it could be
    // read as part of that database.
    ASSERT_TRUE(test::writeFile(file + QStringLiteral("-wal"), QByteArray(1000, 'w')));
    const ToolRun gen = tool({QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("0")});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    // With no examinations there are no year or month rows either, so the count is 0.
    EXPECT_EQ(gen.out, QStringLiteral("rows 0 patients 0\n"));
    EXPECT_EQ(tool({QStringLiteral("db-check"), file}).out, QStringLiteral("rows 0 patients 0\nschema %1\n").arg(migrations::kCurrentVersion));
}

TEST_F(DbToolsTest, CheckNamesTheFirstBrokenRowOnOneLine)
{
    const QString file = path(QStringLiteral("broken.edb"));
    ASSERT_EQ(tool({QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("60")}).exitCode, 0);
    {
        // The block closes the store before db-check needs the file.
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        // The fifth row's parent pointed at the year instead of its month.
        ASSERT_TRUE(store->exec(QStringLiteral("UPDATE records SET \"父项索引\" = 0 WHERE \"项目索引\" = 4")));
    }
    const ToolRun check = tool({QStringLiteral("db-check"), file});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.isEmpty());
    // The row number counts from one and 项目索引 from zero, so index 4 is reported as row 5.
    EXPECT_TRUE(check.err.startsWith(QStringLiteral("row 5 (项目索引 4): "))) << check.err.toStdString();
    EXPECT_TRUE(check.err.contains(QStringLiteral("year row"))) << check.err.toStdString();
    // A single line break, which the next check finds at the end, means the message is exactly one
    // line.
    EXPECT_EQ(check.err.count(QLatin1Char('\n')), 1) << check.err.toStdString();
    EXPECT_TRUE(check.err.endsWith(QLatin1Char('\n')));
}

TEST_F(DbToolsTest, CheckRefusesFilesItCannotOpen)
{
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("text.edb")), "超声库\r\n"));
    const QString held = path(QStringLiteral("held.edb"));
    ASSERT_TRUE(schema::createDatabase(held));
    // This test holds it the way the workstation does.
    auto holder = RecordStore::open(held, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    // The holder has to stay open until the loop is over, since the third case depends on it.
    ASSERT_TRUE(holder);

    // The reason is a fragment expected somewhere in the error text, after the fixed beginning
    // with the file name.
    struct Case { QString file; const char* reason; };
    const Case cases[] = {
        {path(QStringLiteral("text.edb")), "not a database"},
        {path(QStringLiteral("missing.edb")), "no such file"},
        {held, "held by another program"},
    };
    for (const Case& c : cases) {
        const ToolRun check = tool({QStringLiteral("db-check"), c.file});
        EXPECT_EQ(check.exitCode, 1) << c.reason;
        EXPECT_TRUE(check.err.startsWith(QStringLiteral("cannot open ") + c.file)) << check.err.toStdString();
        EXPECT_TRUE(check.err.contains(QLatin1String(c.reason))) << check.err.toStdString();
        EXPECT_EQ(check.err.count(QLatin1Char('\n')), 1) << check.err.toStdString();
    }
    // The holder is undisturbed.
    EXPECT_TRUE(holder->addRecord({}));
    // Checking a path that does not exist must not create a database there.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.edb"))));
}

TEST_F(DbToolsTest, BadArgumentsAreRefused)
{
    const QString file = path(QStringLiteral("x.edb"));
    // In order: no file, two files, no count, no file name, a negative count, a count that is no
    // number, a negative seed, and an unknown option after otherwise valid arguments.
    const QList<QStringList> cases {
        {QStringLiteral("db-check")},
        {QStringLiteral("db-check"), file, file},
        {QStringLiteral("db-gen"), file},
        {QStringLiteral("db-gen"), QStringLiteral("--exams"), QStringLiteral("5")},
        {QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("-5")},
        {QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("many")},
        {QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("5"), QStringLiteral("--seed"),
         QStringLiteral("-1")},
        {QStringLiteral("db-gen"), file, QStringLiteral("--exams"), QStringLiteral("5"), QStringLiteral("--fast")},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = tool(arguments);
        // Any exit code but zero will do here; the exact value is left open.
        EXPECT_NE(run.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << arguments.join(QLatin1Char(' ')).toStdString();
    }
    // The refusal has to come before the file is created, even when just the last argument is
    // wrong.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
