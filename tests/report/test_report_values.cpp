// The report snapshot: what printing makes of the page's texts, the logo
// switch, and a stored examination read the way the record page shows it.
#include "platform/jpeg.h"
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "report/report_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::report;
using wolan::test::PageFields;
using wolan::test::pageValues;
using wolan::test::samplePreferences;
using wolan::test::solidImage;

namespace {

// Blanks are dropped from name, sex, age, address and department, and the full-width space U+3000
// counts as a blank there just as the ASCII one does. Referrer, examiner and findings come through
// exactly as typed, so their blanks must not be lost when the clean-up code changes.
TEST(PrintedTexts, BlanksGoFromTheHeaderValuesOnly)
{
    PageFields f;
    f.name = QStringLiteral("张 三");
    f.setSexBox(QStringLiteral(" 男"));
    // The trailing blank would otherwise stand between the number and its unit: "3 " with Months
    // has to print as "3月".
    f.age = QStringLiteral("3 ");
    f.ageUnit = schema::Months;
    f.address = QStringLiteral("幸福路　1 号");
    f.department = QStringLiteral("内　科");
    f.referrer = QStringLiteral("李 四");
    f.examiner = QStringLiteral("王　五");
    f.findings = QStringLiteral("  肝脏 ");
    const PrintedTexts t = pageValues(ReportSource::DiagnosisPage, f, QImage(), {}).texts;
    EXPECT_EQ(t.name, QStringLiteral("张三"));
    EXPECT_EQ(t.sex, QStringLiteral("男"));
    EXPECT_EQ(t.age, QStringLiteral("3月"));
    EXPECT_EQ(t.address, QStringLiteral("幸福路1号"));
    EXPECT_EQ(t.department, QStringLiteral("内科"));
    EXPECT_EQ(t.referrer, QStringLiteral("李 四"));
    EXPECT_EQ(t.examiner, QStringLiteral("王　五"));
    EXPECT_EQ(t.findings, QStringLiteral("  肝脏 "));
}

TEST(PrintedTexts, DateWithoutLeadingZeros)
{
    // Month and day are written as plain numbers, so 3 stays 3 and is not padded to 03. A null
    // QDate gives an empty text, not a text with empty parts between the characters for year,
    // month and day.
    EXPECT_EQ(reportDateText(QDate(2015, 3, 7)), QStringLiteral("2015年3月7日"));
    EXPECT_EQ(reportDateText(QDate(2023, 12, 31)), QStringLiteral("2023年12月31日"));
    EXPECT_EQ(reportDateText(QDate()), QString());
}

TEST(PrintedTexts, LineEndsOfTheReportTextsBecomeCrLf)
{
    // The last case shows why a plain replacement of \n is not enough: in "\r\n\n" the existing
    // pair must stay one line end while the second \n becomes its own pair, so the blank line
    // survives as "\r\n\r\n". A lone \r counts as a line end too.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("甲\r\n乙"), QStringLiteral("甲\r\n乙")},
        {QStringLiteral("甲\n乙\n"), QStringLiteral("甲\r\n乙\r\n")},
        {QStringLiteral("甲\r乙"), QStringLiteral("甲\r\n乙")},
        {QStringLiteral("甲\r\n\n乙"), QStringLiteral("甲\r\n\r\n乙")},
    };
    // The same input goes into all three long texts, since each of them has to be converted.
    for (const auto& c : cases) {
        PageFields f;
        f.findings = c.in;
        f.conclusion = c.in;
        f.remark = c.in;
        const PrintedTexts t = pageValues(ReportSource::DiagnosisPage, f, QImage(), {}).texts;
        EXPECT_EQ(t.findings, c.out);
        EXPECT_EQ(t.conclusion, c.out);
        EXPECT_EQ(t.remark, c.out);
    }
}

TEST(ReportValuesLogo, DrawnUnlessSwitchedOff)
{
    // The logo handed in is a valid image for every choice, so a null logo in the result can come
    // only from the switch.
    const QImage logo = solidImage(10, 10, Qt::blue);
    for (const char* choice : {"默认", "自选"}) {
        // The choice stays a char pointer so that it can be streamed into the failure message, and
        // is decoded from UTF-8 for the preferences.
        const ReportValues v = pageValues(ReportSource::DiagnosisPage, {}, QImage(),
                                                      {QStringLiteral("T"), logo, QString::fromUtf8(choice)});
        EXPECT_FALSE(v.logo.isNull()) << choice;
        EXPECT_EQ(v.texts.title, QStringLiteral("T"));
    }
    // With "不显" the snapshot holds a null image, which is how the drawing code can tell that there
    // is no logo, even though the preferences still carry one.
    const ReportValues off = pageValues(ReportSource::DiagnosisPage, {}, QImage(),
                                                    {QStringLiteral("T"), logo, QStringLiteral("不显")});
    EXPECT_TRUE(off.logo.isNull());
}

// Gives each test its own temporary folder with a new, empty database, opened exclusively. Tests
// append examinations through append() and read them back through a second ExamTable over the same
// store.
class StoredReport : public ::testing::Test {
protected:
    // The work is done here and not in a constructor because ASSERT_ macros return from the
    // function, which a constructor does not allow. When one of them fails, the test body is
    // skipped, so tests may use m_store without checking it.
    void SetUp() override
    {
        const QString path = m_dir.filePath(QStringLiteral("检查.edb"));
        ASSERT_TRUE(schema::createDatabase(path));
        m_store = RecordStore::open(path, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(m_store);
    }

    // Returns the indexes of the year, month and patient rows that belong to the examination. A
    // failed append is reported with EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    AppendedRows append(const Examination& exam)
    {
        const AppendedRows rows = ExamTable(*m_store).append(exam);
        EXPECT_TRUE(rows.ok);
        return rows;
    }

    // Sex, age unit and address kind are set as codes, while the report shows words: unit Days
    // with age 15 becomes "15天", and address kind 2 becomes the caption "门诊号".
    static Examination exam()
    {
        Examination e;
        e.name = QStringLiteral("张三");
        e.sex = schema::Female;
        e.age = QStringLiteral("15");
        e.ageUnit = schema::Days;
        e.addressKind = 2;
        e.address = QStringLiteral("M778");
        e.department = QStringLiteral("儿科");
        e.referrer = QStringLiteral("李四");
        e.examiner = QStringLiteral("王五");
        e.findings = QStringLiteral("所见\r\n第二行");
        e.conclusion = QStringLiteral("提示");
        e.remark = QStringLiteral("备注");
        e.time = QDateTime(QDate(2021, 11, 5), QTime(9, 30));
        // The picture is 47 by 18, so swapped width and height would be noticed. It is encoded
        // once here, and the stored bytes are later compared with these.
        e.picture = jpeg::encode(solidImage(47, 18, Qt::green), 75);
        return e;
    }

    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it, so the database is closed before its
    // folder is removed.
    std::unique_ptr<RecordStore> m_store;
};

TEST_F(StoredReport, PatientRowReadAsTheRecordPageShowsIt)
{
    const Examination e = exam();
    const AppendedRows rows = append(e);
    // A new ExamTable reads the row, so nothing held by the one that appended it can supply the
    // values.
    const auto values = ReportValues::fromStoredRow(ExamTable(*m_store), rows.patientIndex, samplePreferences());
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->source, ReportSource::RecordPage);
    const PrintedTexts& f = values->texts;
    EXPECT_EQ(f.name, e.name);
    EXPECT_EQ(f.sex, QStringLiteral("女"));
    EXPECT_EQ(f.age, QStringLiteral("15天"));
    EXPECT_EQ(f.addressCaption, QStringLiteral("门诊号"));
    EXPECT_EQ(f.address, e.address);
    EXPECT_EQ(f.department, e.department);
    EXPECT_EQ(f.findings, e.findings);
    EXPECT_EQ(f.conclusion, e.conclusion);
    EXPECT_EQ(f.remark, e.remark);
    EXPECT_EQ(f.referrer, e.referrer);
    EXPECT_EQ(f.examiner, e.examiner);
    EXPECT_EQ(f.date, QStringLiteral("2021年11月5日"));
    // The snapshot keeps the encoded bytes unchanged and decodes them only when pictureImage() is
    // called. JPEG is lossy, so the bytes and the size can be compared exactly, but the pixels
    // cannot.
    EXPECT_EQ(values->pictureJpeg, e.picture);
    const QImage picture = values->pictureImage();
    EXPECT_EQ(picture.size(), QSize(47, 18));
    // Title and logo are not part of the examination; they come from the preferences passed in
    // with the row.
    EXPECT_EQ(values->texts.title, QStringLiteral("XX医院超声影像报告单"));
    EXPECT_FALSE(values->logo.isNull());
}

// One append yields year, month and patient indexes, but only the patient row is a report. The
// folder rows exist and still give an empty optional, the same answer as for index 99, which has
// no row.
TEST_F(StoredReport, FoldersAndMissingRowsGiveNoReport)
{
    const AppendedRows rows = append(exam());
    EXPECT_FALSE(ReportValues::fromStoredRow(ExamTable(*m_store), rows.yearIndex, samplePreferences()).has_value());
    EXPECT_FALSE(ReportValues::fromStoredRow(ExamTable(*m_store), rows.monthIndex, samplePreferences()).has_value());
    EXPECT_FALSE(ReportValues::fromStoredRow(ExamTable(*m_store), 99, samplePreferences()).has_value());
}

TEST_F(StoredReport, EmptyOrDamagedPictureDrawsNothing)
{
    Examination e = exam();
    e.picture.clear();
    const AppendedRows empty = append(e);
    // The first two bytes are the JPEG start marker, so looking at the marker alone would accept
    // this picture; it has to fail in decoding. The space after \xD8 also ends the hex escape.
    e.picture = QByteArrayLiteral("\xFF\xD8 not a picture");
    const AppendedRows damaged = append(e);
    for (const int index : {empty.patientIndex, damaged.patientIndex}) {
        const auto values = ReportValues::fromStoredRow(ExamTable(*m_store), index, samplePreferences());
        // A bad picture must not cost the whole report: the row still gives its values, and only
        // the image is null.
        ASSERT_TRUE(values.has_value());
        EXPECT_TRUE(values->pictureImage().isNull());
    }
}

} // namespace
