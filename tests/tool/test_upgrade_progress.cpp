// wolanws-tool upgrade tells how far the upgrade has got on stderr, a line
// each time another hundredth is done, and keeps stdout as it was.
#include "records/exam_table.h"
#include "records/older_schema.h"
#include "support/tool_run.h"

#include <QDateTime>
#include <QTemporaryDir>

using namespace wolan;

TEST(UpgradeProgress, LinesOnStderrFromNothingToAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = dir.filePath(QStringLiteral("旧库.edb"));
    ASSERT_TRUE(test::writeOlderDatabase(old, dir.filePath(QStringLiteral("scratch.edb")), test::kOlderSchemas[0],
                                         [](RecordStore& store) {
                                             for (int day = 1; day <= 3; ++day) {
                                                 Examination exam;
                                                 exam.time = QDateTime(QDate(2023, 4, day), QTime(9, 0));
                                                 exam.name = QStringLiteral("病人%1").arg(day);
                                                 ASSERT_TRUE(ExamTable(store).append(exam).ok);
                                             }
                                         }));
    const test::ToolRun upgrade = test::runTool({QStringLiteral("upgrade"), old}, test::toolEnvironment(dir.path()));
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(upgrade.out, QStringLiteral("upgrading %1\nupgraded, rows 5\n").arg(old));
    EXPECT_EQ(upgrade.err, QStringLiteral("progress 0/5 (0%)\nprogress 5/5 (100%)\n"));

    // A current database has nothing to upgrade and nothing to tell.
    const test::ToolRun again = test::runTool({QStringLiteral("upgrade"), old}, test::toolEnvironment(dir.path()));
    EXPECT_EQ(again.out, QStringLiteral("already current, rows 5\n"));
    EXPECT_EQ(again.err, QString());
}
