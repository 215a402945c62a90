// wolanws-tool save: one examination stored through the window's saving
// code; the fields, the picture, the year and month decision and the
// refusals that leave the file untouched.
#include "crash_run.h"
#include "records/migrations.h"
#include "platform/jpeg.h"
#include "records/schema.h"
#include "records/exam_table.h"
#include "support/tool_run.h"
#include "support/record_fields.h"
#include "typed_fields.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;
using namespace wolan::schema;

namespace {

// gtest builds this fixture anew for each test, so every test starts from an empty database in its
// own temporary folder. Row numbers in the tests follow from that: the first save adds a year row,
// a month row and the patient, with 项目索引 0, 1 and 2.
class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(createDatabase(file())); }

    ToolRun save(const QStringList& fields)
    {
        // Each call runs the tool as a separate process on the file, so a test has to let go of
        // its own exclusive store before calling this again.
        return runTool(QStringList{QStringLiteral("save"), file()} + fields, toolEnvironment(m_runtime.path()));
    }
    // The 项目索引 the tool printed last.
    static int printedIndex(const ToolRun& run)
    {
        // Takes the last non-empty line, so the newline that ends the output does not count as a
        // line. With no output the result is -2, which no test expects; a last line that is not a
        // number reads as 0, because toInt gives 0 on failure.
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? -2 : lines.last().toInt();
    }
    QString file() const { return m_dir.filePath(QStringLiteral("超声库.edb")); }
    std::unique_ptr<RecordStore> open() const
    {
        // The caller owns the store, and the file stays open until that pointer goes out of scope.
        return RecordStore::open(file(), QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

TEST_F(SaveToolTest, StoresEveryFieldAndThePicture)
{
    QImage picture(640, 250, QImage::Format_RGB32);
    picture.fill(QColor(220, 30, 30));
    const QString picturePath = m_dir.filePath(QStringLiteral("图.png"));
    ASSERT_TRUE(picture.save(picturePath));

    const ToolRun run = save({
        QStringLiteral("姓名=张 三"), QStringLiteral("性别=男"), QStringLiteral("年龄=4 2"), QStringLiteral("年龄单位=月"),
        QStringLiteral("地址标识=床号"), QStringLiteral("地址=12 床"), QStringLiteral("送检科室=内　科"),
        QStringLiteral("送检医师=李 四"), QStringLiteral("检查医师=王五"),
        QStringLiteral("描述=肝脏大小正常。\r\n胆囊壁光滑。"), QStringLiteral("诊断=未见异常"), QStringLiteral("备注=复查"),
        QStringLiteral("时间=2023-03-13T10:20:30"), QStringLiteral("图象=") + picturePath,
    });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(printedIndex(run), 2);

    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->recordCount(), 3);
    // fieldAt counts records from 1 while 项目索引 counts from 0, so record 3 is the row the tool
    // printed as 2.
    const auto read = [&](const QString& field) { return test::fieldAt(*store, 3, field); };
    const QList<QPair<QString, QVariant>> expected = {
        {kItemIndex, 2}, {kParentIndex, 1}, {kItemName, QStringLiteral("13—张三")}, {kName, QStringLiteral("张三")},
        {kSex, 1}, {kImageIndex, 0}, {kAge, QStringLiteral("42")}, {kAgeUnit, 1}, {kAddressKind, 3},
        {kAddress, QStringLiteral("12床")}, {kDepartment, QStringLiteral("内科")}, {kReferrer, QStringLiteral("李四")},
        {kExaminer, QStringLiteral("王五")}, {kFindings, QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。")},
        {kConclusion, QStringLiteral("未见异常")}, {kRemark, QStringLiteral("复查")},
        {kTime, QDateTime(QDate(2023, 3, 13), QTime(10, 20, 30))},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(read(field), value) << field.toStdString();
    const QImage stored = jpeg::decode(read(kPicture).toByteArray());
    // Must hold before the pixel is read: the point 320, 125 is the centre of a 640 by 250 picture
    // and may lie outside one of another size.
    ASSERT_EQ(stored.size(), picture.size());
    // JPEG is lossy, so the red of 220 may come back up to 8 off.
    EXPECT_NEAR(stored.pixelColor(320, 125).red(), 220, 8);
}

// Every field the field table lets a save store, the hospital's
// identifiers among them, typed on the command line: stored under its name,
// read back by name, and the file still passes the check.
TEST_F(SaveToolTest, EveryStoredFieldIsTakenAsTheFieldTableTypesIt)
{
    const ToolRun run = save(typedArguments());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(printedIndex(run), 2);
    {
        // The block closes the exclusive store before the file is opened again below, first
        // through ExamTable and then by the tool.
        auto store = open();
        ASSERT_TRUE(store);
        for (const TypedField& c : typedFields())
            EXPECT_EQ(test::fieldAt(*store, 3, c.name), c.stored) << c.name.toStdString();
    }
    {
        QString error;
        const auto table = ExamTable::open(file(), &error);
        ASSERT_TRUE(table) << error.toStdString();
        // Reads the same row by 项目索引, so 2 here and record 3 above are one examination. This
        // checks the way back into an Examination, not just the stored columns.
        const std::optional<TableRow> row = table->row(2);
        ASSERT_TRUE(row);
        expectTypedFields(row->exam);
    }
    const ToolRun tree = runTool({QStringLiteral("tree"), file()}, toolEnvironment(m_runtime.path()));
    // The typed time is 6 May 2024, which gives the year row, the month row and a patient row that
    // begins with the day.
    EXPECT_EQ(tree.out, QStringLiteral("2024年\n2024年\\5月\n2024年\\5月\\6—张三\n")) << tree.err.toStdString();
    const ToolRun check = runTool({QStringLiteral("db-check"), file()},
                                  toolEnvironment(m_runtime.path()));
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("rows 3 patients 1\nschema %1\n").arg(migrations::kCurrentVersion));
}

// A save compares its date only with the last year and month in the table and does not look for an
// earlier matching month, so rows keep the order in which they were saved.
TEST_F(SaveToolTest, YearAndMonthRowsByTheLastYearAndMonth)
{
    struct Step {
        QString time;
        QString sex;
        int printed;
        int rows;
    };
    // The first save makes rows 0 to 2 and the second adds only patient 3. April adds month 4 and
    // patient 5. Going back to 31 March adds a second March row 6 and patient 7, since April is
    // now last. January 2024 adds year 8, month 9 and patient 10, which makes 11 rows.
    const Step steps[] = {
        {QStringLiteral("2023-03-13"), QStringLiteral("女"), 2, 3},
        {QStringLiteral("2023-03-13"), QStringLiteral("男"), 3, 4},
        {QStringLiteral("2023-04-01"), QStringLiteral("女"), 5, 6},
        {QStringLiteral("2023-03-31"), QStringLiteral("女"), 7, 8},
        {QStringLiteral("2024-01-02"), QStringLiteral("男"), 10, 11},
    };
    for (const Step& step : steps) {
        const ToolRun run = save({QStringLiteral("姓名=某"), QStringLiteral("性别=") + step.sex, QStringLiteral("时间=") + step.time});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(printedIndex(run), step.printed) << step.time.toStdString();
        // Opened inside the loop so that it is closed again before the next save runs.
        auto store = open();
        EXPECT_EQ(store->recordCount(), step.rows) << step.time.toStdString();
        // The patient is the last row added, so its record number equals the row count.
        EXPECT_EQ(test::fieldAt(*store, step.rows, kSex).toInt(), step.sex == QStringLiteral("男") ? 1 : 2);
        EXPECT_TRUE(test::fieldAt(*store, step.rows, kPicture).toByteArray().isEmpty());
    }
}

// Each call is an examination of its own, with an identity made for it;
// a call given an identity already stored names that row and adds none.
TEST_F(SaveToolTest, OneIdentityIsOneRow)
{
    const QStringList fields {QStringLiteral("姓名=某"), QStringLiteral("时间=2023-03-13")};
    ASSERT_EQ(save(fields).exitCode, 0);
    ASSERT_EQ(save(fields).exitCode, 0);
    {
        auto store = open();
        ASSERT_TRUE(store);
        // One year row, one month row and two patients: equal name and time do not make two saves
        // one examination.
        EXPECT_EQ(store->recordCount(), 4);
        EXPECT_NE(test::fieldAt(*store, 3, kExamId).toString(), test::fieldAt(*store, 4, kExamId).toString());
    }

    const QString given = QStringLiteral("检查标识=0123456789abcdef0123456789abcdef");
    const ToolRun first = save(fields + QStringList{given});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const ToolRun second = save(fields + QStringList{given});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The second save with the same identity succeeds and prints the row already there, so
    // repeating a save is not an error. The count below stays at 5, one more than before the
    // identity was given.
    EXPECT_EQ(printedIndex(second), printedIndex(first));
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->recordCount(), 5);
    EXPECT_EQ(test::fieldAt(*store, 5, kExamId).toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
}

TEST_F(SaveToolTest, RefusalsLeaveTheFileAsItWas)
{
    ASSERT_EQ(save({QStringLiteral("姓名=甲"), QStringLiteral("时间=2023-01-01")}).exitCode, 0);
    // Taken after one good save, so the refused calls face a file that already has rows to lose.
    const QByteArray before = test::contentDigest(file());
    const QString notAPicture = m_dir.filePath(QStringLiteral("x.jpg"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // In order: three captions that are not accepted, a month 13, an unknown field, an argument
    // without an equals sign, a picture file that does not exist and one that is not a picture.
    const QList<QStringList> refused = {
        {QStringLiteral("性别=未知")},
        {QStringLiteral("年龄单位=年")},
        {QStringLiteral("地址标识=住址")},
        {QStringLiteral("时间=2023-13-01")},
        {QStringLiteral("颜色=红")},
        {QStringLiteral("姓名")},
        {QStringLiteral("图象=") + m_dir.filePath(QStringLiteral("无.png"))},
        {QStringLiteral("图象=") + notAPicture},
    };
    for (const QStringList& fields : refused) {
        const ToolRun run = save(fields);
        EXPECT_NE(run.exitCode, 0) << fields.join(' ').toStdString();
        // One newline means the refusal is told in a single line.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_EQ(test::contentDigest(file()), before) << fields.join(' ').toStdString();
    }
}

} // namespace
