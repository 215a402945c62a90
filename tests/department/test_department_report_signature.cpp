// The printed report of a stored examination on a department database,
// against the real server: it carries the reviewer's line only while the
// current revision is signed (never signed: none; signed: the reviewer's
// display name and the server's time; amended since: none until signed
// again), read the way the record page and the tool read it.
#include "signoff_fixture.h"

#include "report/pdf_words.h"
#include "report/report_pdf.h"
#include "report/report_values.h"

#include <QFile>
#include <QTemporaryDir>

namespace wolan::test {
namespace {

// The stored row's report as a PDF, read back by pdftotext.
PdfText printedText(const ExamTable& table, int itemIndex, const QTemporaryDir& dir)
{
    const auto values = report::ReportValues::fromStoredRow(table, itemIndex, {QStringLiteral("超声报告"), {}, {}});
    if (!values) {
        ADD_FAILURE() << "no report for row " << itemIndex;
        return {};
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(report::reportPdf(*values, report::PaperFormat::A4)) <= 0) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    file.close();
    return readPdfText(path);
}

// The words on the line of the reviewer, joined; empty when there is none.
QString reviewerWords(const PdfText& text)
{
    const QList<PdfWord> label = text.find(QStringLiteral("审核医师"));
    if (label.isEmpty())
        return QString();
    QString words;
    for (const PdfWord& word : text.words) {
        if (word.page == label[0].page && word.yMin > label[0].yMin - 0.5 && word.yMax < label[0].yMax + 0.5
            && word.xMin >= label[0].xMin)
            words += word.text + QLatin1Char(' ');
    }
    return words.trimmed();
}

TEST_F(SignoffTest, TheReportCarriesTheReviewersLineOnlyWhileTheCurrentRevisionIsSigned)
{
    auto zhang = open(QStringLiteral("zhang"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && chen);
    QTemporaryDir dir;
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("r1")));
    ASSERT_TRUE(saved.ok) << zhang->lastError().toStdString();
    const qint64 key = saved.patientKey;

    const auto unsignedValues = report::ReportValues::fromStoredRow(*zhang, saved.patientIndex, {});
    ASSERT_TRUE(unsignedValues);
    EXPECT_EQ(unsignedValues->examKey, key);
    EXPECT_EQ(unsignedValues->signOff.state, SignState::NotSigned);
    EXPECT_EQ(reviewerWords(printedText(*zhang, saved.patientIndex, dir)), QString());

    ASSERT_TRUE(chen->sign(key).ok);
    const SignOff signOff = zhang->history(key).signOff;
    ASSERT_EQ(signOff.state, SignState::Signed);
    const QString time = signOff.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_EQ(reviewerWords(printedText(*zhang, saved.patientIndex, dir)),
              QStringLiteral("审核医师 陈主任 ") + time);
    EXPECT_EQ(report::currentSignOff(*zhang, key).signerDisplay, QStringLiteral("陈主任"));

    // Amended: the signed version is kept, the report prints unsigned.
    Examination changed = exam(QStringLiteral("患者甲"), QStringLiteral("轻度脂肪肝"), QStringLiteral("r1"));
    const RevisionResult amended = zhang->amend(key, changed, QStringLiteral("补充诊断"));
    ASSERT_TRUE(amended.ok) << amended.error.toStdString();
    ASSERT_EQ(zhang->history(key).signOff.state, SignState::AmendedUnsigned);
    EXPECT_EQ(report::currentSignOff(*zhang, key).state, SignState::NotSigned);
    const PdfText afterAmendment = printedText(*zhang, amended.itemIndex, dir);
    EXPECT_EQ(reviewerWords(afterAmendment), QString());
    EXPECT_FALSE(afterAmendment.find(QStringLiteral("轻度脂肪肝")).isEmpty()) << afterAmendment.pageText(1).toStdString();

    // Signed again: the line is back, with the new signature's time.
    ASSERT_TRUE(chen->sign(key).ok);
    const SignOff again = zhang->history(key).signOff;
    ASSERT_EQ(again.state, SignState::Signed);
    EXPECT_EQ(again.revision, 2);
    EXPECT_EQ(reviewerWords(printedText(*zhang, amended.itemIndex, dir)),
              QStringLiteral("审核医师 陈主任 ") + again.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace
} // namespace wolan::test
