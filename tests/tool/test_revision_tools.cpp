// wolanws-tool amend, history, sign and undelete on a ".edb" file: amend
// stores into the same examination with the content before kept, history
// lists the events and revisions one line each, the tree stays valid, and
// each refusal is one line that changes nothing.
#include "records/exam_table.h"
#include "records/schema.h"
#include "support/tool_run.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// SetUp makes a new database with a single examination, saved through the tool, so index 0 is its
// year row and index 1 its month row. The tests then change that examination with further runs of
// the tool and read the effect from the output of history, tree and db-check. Each run is a
// process of its own, so whatever a later command reports has gone through the file. The
// examination is addressed by m_index, and by its identity t1 once it has been deleted.
class RevisionToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(schema::createDatabase(file()));
        const ToolRun saved = tool({QStringLiteral("save"), file(), QStringLiteral("姓名=张三"), QStringLiteral("诊断=脂肪肝"),
                                    QStringLiteral("检查医师=王医生"), QStringLiteral("时间=2024-03-05T09:00:00"),
                                    QStringLiteral("检查标识=t1")});
        ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
        // The last line that save prints is the index of the new row.
        m_index = saved.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last().toInt();
    }

    ToolRun tool(const QStringList& arguments) const { return runTool(arguments, toolEnvironment(m_runtime.path())); }
    QString file() const { return m_dir.filePath(QStringLiteral("超声库.edb")); }
    // Hashes the raw bytes of the file, which is stricter than comparing records: a rewrite that
    // left the same content in a different layout would show too. Empty if the file cannot be
    // opened.
    QByteArray digest() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    QStringList historyLines(int index) const
    {
        const ToolRun run = tool({QStringLiteral("history"), file(), QString::number(index)});
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    int m_index = -1;
};

TEST_F(RevisionToolsTest, AmendKeepsTheContentBeforeAndHistoryListsEveryStep)
{
    const ToolRun first = tool({QStringLiteral("amend"), file(), QString::number(m_index), QStringLiteral("诊断=中度脂肪肝"),
                                QStringLiteral("检查医师=李医生")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The save itself was revision 1, so the first amend makes revision 2.
    EXPECT_EQ(first.out, QStringLiteral("amended 项目索引 %1 revision 2\n").arg(m_index));
    // Names no doctor, so the lines this amend adds should carry 李医生 from the amend before.
    const ToolRun second = tool({QStringLiteral("amend"), file(), QString::number(m_index), QStringLiteral("姓名=张叁"),
                                 QStringLiteral("--reason"), QStringLiteral("姓名写错")});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("amended 项目索引 %1 revision 3\n").arg(m_index));

    const QStringList lines = historyLines(m_index);
    // Three events (one save, two changes) and the two replaced revisions, 1 and 2. Revision 3 is
    // the current content and has no revision line.
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    // The columns are time, person, what happened, revision and, where one was given, the reason.
    // The comparisons drop the time with mid(1), as it differs from run to run.
    const auto fields = [&](int i) { return lines[i].split(QLatin1Char('\t')); };
    EXPECT_EQ(fields(0).mid(1), (QStringList {QStringLiteral("王医生"), QStringLiteral("saved"), QStringLiteral("1")}));
    EXPECT_EQ(fields(1).mid(1), (QStringList {QStringLiteral("李医生"), QStringLiteral("changed"), QStringLiteral("2")}));
    EXPECT_EQ(fields(2).mid(1), (QStringList {QStringLiteral("李医生"), QStringLiteral("changed"), QStringLiteral("3"),
                                              QStringLiteral("姓名写错")}));
    // The line of a kept revision names who replaced it: revision 1 was saved by 王医生 but is listed
    // under 李医生.
    EXPECT_EQ(fields(3).mid(1), (QStringList {QStringLiteral("李医生"), QStringLiteral("revision-changed"), QStringLiteral("1")}));
    EXPECT_EQ(fields(4).value(3), QStringLiteral("2"));
    // Each line begins with its time.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(QDateTime::fromString(fields(i).value(0), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << i;

    // One node, its new content, its date kept; the tree and index valid.
    const ToolRun tree = tool({QStringLiteral("tree"), file()});
    // The tree labels a patient row with the day of the month and the name, so 2024-03-05 gives 5.
    EXPECT_TRUE(tree.out.contains(QStringLiteral("5—张叁"))) << tree.out.toStdString();
    EXPECT_FALSE(tree.out.contains(QStringLiteral("5—张三"))) << tree.out.toStdString();
    const ToolRun check = tool({QStringLiteral("db-check"), file()});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    auto table = ExamTable::open(file());
    ASSERT_TRUE(table);
    // Set by the first amend and not named in the second: an amend has to keep the fields it is
    // not given.
    EXPECT_EQ(table->row(m_index)->exam.conclusion, QStringLiteral("中度脂肪肝"));
    EXPECT_EQ(table->row(m_index)->exam.time, ExamTime(2024, 3, 5, 9));
}

TEST_F(RevisionToolsTest, EachRefusalIsOneLineAndChangesNothing)
{
    const QByteArray before = digest();
    struct Case {
        const char* what;
        QStringList arguments;
        // In these cases 2 goes with arguments that are wrong whatever the file holds, such as a
        // field that cannot be amended, and 1 with a request that this file or its rows cannot
        // satisfy.
        int exitCode;
    };
    const QString index = QString::number(m_index);
    const Case cases[] = {
        {"sign on a file", {QStringLiteral("sign"), file(), index}, 1},
        {"a year row", {QStringLiteral("amend"), file(), QStringLiteral("0"), QStringLiteral("诊断=x")}, 1},
        {"no such row", {QStringLiteral("amend"), file(), QStringLiteral("99"), QStringLiteral("诊断=x")}, 1},
        {"the date", {QStringLiteral("amend"), file(), index, QStringLiteral("时间=2020-01-01")}, 2},
        {"the identity", {QStringLiteral("amend"), file(), index, QStringLiteral("检查标识=zz")}, 2},
        {"an unknown field", {QStringLiteral("amend"), file(), index, QStringLiteral("颜色=红")}, 2},
        {"nothing to store", {QStringLiteral("amend"), file(), index, QStringLiteral("--reason"), QStringLiteral("x")}, 2},
        {"undelete of one never deleted", {QStringLiteral("undelete"), file(), QStringLiteral("t1")}, 1},
        {"undelete of no such one", {QStringLiteral("undelete"), file(), QStringLiteral("nothing")}, 1},
        {"history of a month", {QStringLiteral("history"), file(), QStringLiteral("1")}, 1},
    };
    // The cases share one file, so each relies on those before it having changed nothing.
    for (const Case& c : cases) {
        const ToolRun run = tool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
    EXPECT_EQ(tool({QStringLiteral("sign"), file(), index}).err, QStringLiteral("审核签名只用于科室数据库。\n"));
    // Compared once after all the refusals, so a failure here does not tell which command wrote to
    // the file.
    EXPECT_EQ(digest(), before);
}

TEST_F(RevisionToolsTest, UndeleteBringsADeletedExaminationBackWithItsStory)
{
    // The amend comes first so that the examination has a replaced revision, which has to survive
    // the delete as well.
    ASSERT_EQ(tool({QStringLiteral("amend"), file(), QString::number(m_index), QStringLiteral("备注=复查")}).exitCode, 0);
    ASSERT_EQ(tool({QStringLiteral("delete"), file(), QString::number(m_index)}).exitCode, 0);
    const ToolRun back = tool({QStringLiteral("undelete"), file(), QStringLiteral("t1")});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    // It returns under the index it had, so m_index can be used for the history below.
    EXPECT_EQ(back.out, QStringLiteral("undeleted 项目索引 %1\n").arg(m_index));
    QStringList whats;
    // Sections 2 and 3 are what happened and the revision; time, person and reason are left out.
    for (const QString& line : historyLines(m_index))
        whats << line.section(QLatin1Char('\t'), 2, 3);
    // Events come first, then the kept revisions. Neither the delete nor the undelete raises the
    // revision number: both stay at 2, the number the amend gave. The content the delete took away
    // is kept as revision-deleted 2, beside revision 1 from the amend.
    EXPECT_EQ(whats, (QStringList {QStringLiteral("saved\t1"), QStringLiteral("changed\t2"), QStringLiteral("deleted\t2"),
                                   QStringLiteral("undeleted\t2"), QStringLiteral("revision-changed\t1"),
                                   QStringLiteral("revision-deleted\t2")}));
    // The row brought back has to fit the tree again, not just show up in the history.
    EXPECT_EQ(tool({QStringLiteral("db-check"), file()}).exitCode, 0);
}

} // namespace
