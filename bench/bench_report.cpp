// The report's text and page work, each beside a baseline measured in the
// same run:
//  - wrapReportText on a 5,000-character report text at the printed width
//    (plain and with the typographic step), against the GBK conversion of
//    that text alone, which every wrap does first;
//  - one report page printed to PDF as the print buttons and render-report
//    print it, against a PDF page with the same texts, picture and logo
//    drawn by plain drawText and drawImage.
//
//   bench_report [--rounds N]
#include "app/startup.h"
#include "platform/gbk.h"
#include "preferences/logo_picture.h"
#include "report/report_layout.h"
#include "report/report_text_wrap.h"
#include "records/schema.h"
#include "report/report_values.h"

#include "bench_run.h"
#include "bench_table.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <functional>

using namespace wolan;

namespace {

// Times text wrapping and PDF painting with one helper, medianMs, and prints each median next to
// its baseline's. main builds one text for the wrapping runs and one ReportValues for the page
// runs, so both sides of a comparison work on identical input. Each timed lambda returns a size,
// which medianMs hands back through a pointer; main checks the wrapped and PDF sizes and stops
// with exit code 1 before printing any figures if they show that nothing was produced. Both page
// routines share setUpWriter, so resolution and page format are equal and only the drawing
// differs.
constexpr int kPdfResolution = 1200; // as render-report writes its PDFs

// Report prose with what the line breaking has to look at: Chinese with its
// punctuation, brackets and quotation marks, measurements in Latin letters
// and digits, "..." and "->", and the author's own line breaks.
QString reportText(int characters)
{
    const QStringList sentences = {
        QStringLiteral("肝脏形态大小正常，左叶前后径62mm，右叶最大斜径128mm，被膜光滑连续，实质回声均匀。"),
        QStringLiteral("胆囊大小约72mmX31mm，壁毛糙（厚约4mm），囊腔内可见数个强回声团，较大者约12mmX9mm，后伴声影，随体位改变而移动。"),
        QStringLiteral("CDFI：上述脏器未探及异常血流信号，PW频谱RI=0.62，PSV=45cm/s..."),
        QStringLiteral("甲状腺右侧叶内见一低回声结节，大小约8.5mmX6.2mmX5.0mm，边界清，形态规则，\"纵横比\"<1，TI-RADS 3类。"),
        QStringLiteral("右肾->左肾：皮髓质分界清晰，集合系统未见分离；输尿管未见扩张。"),
        QStringLiteral("子宫前位，大小55mmX48mmX40mm，内膜厚8mm，宫腔线居中——双侧附件区未见明显异常回声。"),
    };
    QString text;
    // The six sentences repeat in turn while a line break follows every fourth one, so the breaks
    // move about: after i = 3, 7 and 11 they follow the fourth, second and sixth sentence. For a
    // count of zero the loop never runs and the text stays empty.
    for (int i = 0; text.size() < characters; ++i) {
        text += sentences[i % sentences.size()];
        if (i % 4 == 3)
            text += QStringLiteral("\r\n");
    }
    // The loop adds whole sentences and so usually overshoots; the cut makes the length exact,
    // even in the middle of a sentence.
    text.truncate(characters);
    return text;
}

report::ReportValues reportValues()
{
    Examination fields;
    fields.name = QStringLiteral("张伟");
    fields.sex = schema::Male;
    fields.age = QStringLiteral("45");
    fields.ageUnit = schema::Years;
    fields.addressKind = 1; // 住院号
    fields.address = QStringLiteral("20310203");
    fields.department = QStringLiteral("消化内科");
    fields.findings = reportText(620);
    fields.conclusion = QStringLiteral("1、胆囊结石。\r\n2、甲状腺右侧叶低回声结节（TI-RADS 3类）。\r\n3、肝、胰、脾、双肾未见明显异常。");
    fields.remark = QStringLiteral("请结合临床及其他检查，必要时复查。");
    fields.referrer = QStringLiteral("李医生");
    fields.examiner = QStringLiteral("王医生");
    fields.time = ExamTime(2031, 2, 3);
    report::ReportPreferences preferences;
    preferences.title = QStringLiteral("沃岚市第一人民医院超声检查报告单");
    preferences.logoChoice = QStringLiteral("默认");
    preferences.logo = loadLogo(preferences.logoChoice, QString());
    return report::ReportValues::fromPage(report::ReportSource::DiagnosisPage, fields, fields.sexCaption(), bench::reportPicture(Qt::black),
                                          preferences);
}

void setUpWriter(QPdfWriter& writer)
{
    writer.setResolution(kPdfResolution);
    writer.setTitle(QStringLiteral("超声报告"));
    // With zero margins the painter's origin is the corner of the paper, so the millimetre
    // positions in plainPdf count from the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(report::paperSizeMm(report::PaperFormat::K16), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// Our page: the printing routine on a PDF writer in memory.
qsizetype ourPdf(const report::ReportValues& values)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer's size is read, so the size covers
        // the finished document. A failed paint leaves early with 0, which main takes as an error.
        QPdfWriter writer(&buffer);
        setUpWriter(writer);
        if (!report::paintReport(writer, values, report::PaperFormat::K16))
            return 0;
    }
    return buffer.size();
}

// The same texts, picture and logo on the same page, each drawn once where
// it roughly belongs, with Qt's own word wrapping and no layout table.
qsizetype plainPdf(const report::ReportValues& values)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUpWriter(writer);
        // Declared after the writer and therefore destroyed before it: the painter ends the
        // document while its device still exists, and both are gone when the size is read.
        QPainter painter(&writer);
        // Device units per millimetre: 1200 / 25.4 is about 47.24, so the 20 mm logo spans about
        // 945 units.
        const double mm = kPdfResolution / 25.4;
        const report::PrintedTexts& f = values.texts;
        QFont font(report::reportFontFamily());
        font.setPointSizeF(18);
        painter.setFont(font);
        painter.drawImage(QRectF(10 * mm, 8 * mm, 20 * mm, 20 * mm), values.logo);
        painter.drawText(QPointF(35 * mm, 20 * mm), f.title);
        font.setPointSizeF(11);
        painter.setFont(font);
        const QStringList header = {QStringLiteral("姓名"), f.name, QStringLiteral("性别"), f.sex, QStringLiteral("年龄"),
                                    f.age, f.addressCaption, f.address, QStringLiteral("科室"), f.department};
        // Captions and values alternate at 18 mm steps on one baseline, the ten entries starting
        // from 10 mm up to 172 mm.
        for (int i = 0; i < header.size(); ++i)
            painter.drawText(QPointF((10 + i * 18) * mm, 35 * mm), header[i]);
        painter.drawImage(QRectF(10 * mm, 40 * mm, 177 * mm, 69 * mm), values.picture);
        const QRectF findings(10 * mm, 115 * mm, 177 * mm, 80 * mm);
        // drawText with a point takes the text's baseline, with a rectangle its bounds: this
        // caption's baseline at 113 mm stays above the findings box, which starts at 115 mm.
        painter.drawText(QPointF(10 * mm, 113 * mm), QStringLiteral("超声所见："));
        painter.drawText(findings, Qt::TextWordWrap, f.findings);
        painter.drawText(QPointF(10 * mm, 200 * mm), QStringLiteral("超声提示："));
        painter.drawText(QRectF(10 * mm, 202 * mm, 177 * mm, 30 * mm), Qt::TextWordWrap, f.conclusion);
        painter.drawText(QRectF(10 * mm, 235 * mm, 177 * mm, 10 * mm), Qt::TextWordWrap, f.remark);
        const QStringList footer = {QStringLiteral("检查日期："), f.date, QStringLiteral("送检医师："),
                                    f.referrer, QStringLiteral("检查医师："), f.examiner};
        for (int i = 0; i < footer.size(); ++i)
            painter.drawText(QPointF((10 + i * 30) * mm, 255 * mm), footer[i]);
        painter.drawText(QPointF(10 * mm, 265 * mm), report::kDisclaimer);
    }
    return buffer.size();
}

// Each round gives one sample, the mean time of perRound calls, and the median of the samples is
// returned. Both counts must be at least 1. The result keeps the value of the last call.
double medianMs(int rounds, int perRound, const std::function<qsizetype()>& work, qsizetype* result)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < perRound; ++i)
            *result = work();
        // Nanoseconds to milliseconds per call: 50 calls in 100,000,000 ns give 100 ms, so a
        // sample of 2 ms.
        times.push_back(clock.nsecsElapsed() / 1e6 / perRound);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while being
    // constructed. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 11;
    const QStringList args = app.arguments();
    // Options are read as name and value pairs; a name without a value is ignored, and so is an
    // unknown pair. A value that is not a number converts to 0 and is raised to 1, so medianMs
    // always has a sample.
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());

    const QString text = reportText(5000);
    qsizetype gbkBytes = 0, wrapped = 0, typographic = 0;
    // Fifty calls share one clock reading, which keeps the timer's own cost and resolution small
    // against the work.
    const double conversion = medianMs(rounds, 50, [&] { return gbk::fromUnicode(text).size(); }, &gbkBytes);
    const double wrap = medianMs(
        rounds, 50, [&] { return report::wrapReportText(text, report::kPrintTextWidth, true).size(); }, &wrapped);
    const double wrapTypographic = medianMs(
        rounds, 50,
        [&] { return report::wrapReportText(text, report::kPrintTextWidth, true, false, true, 4).size(); },
        &typographic);
    // Inserted line breaks can only lengthen the text, so a result no longer than the 5,000
    // characters put in means the wrapping did not happen and its time would be meaningless.
    if (wrapped <= text.size() || typographic <= text.size()) {
        std::fprintf(stderr, "the wrapped text gained no line breaks\n");
        return 1;
    }

    const report::ReportValues values = reportValues();
    qsizetype ourBytes = 0, plainBytes = 0;
    ourPdf(values); // fonts loaded and cached before either is timed
    plainPdf(values);
    // One page per sample here, unlike the fifty calls of the text runs.
    const double pdf = medianMs(rounds, 1, [&] { return ourPdf(values); }, &ourBytes);
    const double plain = medianMs(rounds, 1, [&] { return plainPdf(values); }, &plainBytes);
    if (ourBytes == 0 || plainBytes == 0) {
        std::fprintf(stderr, "a PDF could not be painted\n");
        return 1;
    }

    // The sizes are cast because %lld expects a long long, while qsizetype may be a different type
    // on some platforms.
    std::printf("report: a %lld-character text (%lld GBK bytes) wrapped at %d bytes a line; one 16K page at %d dpi\n"
                "(ours %lld bytes, plain %lld bytes); medians of %d rounds\n",
                qlonglong(text.size()), qlonglong(gbkBytes), report::kPrintTextWidth, kPdfResolution,
                qlonglong(ourBytes), qlonglong(plainBytes), rounds);
    // Both wrapping rows are set against the same conversion time, so their ratios can be compared
    // with each other.
    bench::printRow(QStringLiteral("wrapReportText, 5,000 characters"), 0, wrap, conversion, "ms");
    bench::printRow(QStringLiteral("wrapReportText typographic + indent, 5,000 ch."), 0, wrapTypographic, conversion,
                    "ms");
    bench::printRow(QStringLiteral("one report page to PDF"), 0, pdf, plain, "ms");
    std::printf("  baselines: the GBK conversion of the same text alone; a PDF page with the same texts, picture\n"
                "  and logo drawn by plain drawText/drawImage\n");
    return 0;
}
