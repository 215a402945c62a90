#pragma once
// What the archive tests share: a sample examination and pictures, the
// report PDF, the study input made of them, DCMTK's command-line tools run
// on the files (dcmdump read into attributes), and a comparison of pictures
// within JPEG tolerance.
#include "dicom/study_files.h"
#include "platform/jpeg.h"
#include "report/report_pdf.h"
#include "report/report_values.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace wolan::test {

struct ProgramRun {
    int exitCode = -1; // -1: ended by a signal or not within the time
    QByteArray out;
    QByteArray err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The top-level attributes of a file as dcmdump prints them, by tag
// ("0010,0010"), each value's bytes as they stand between the brackets (or
// the number dcmdump prints). With `toUtf8` dcmdump converts the texts
// from the file's character set first. Raw GB18030 may hold "]" or "\" as
// the second byte of a character, so a value ends at the last "]" before
// the line's comment.
inline QMap<QString, QByteArray> dumpAttributes(const QString& path, bool toUtf8 = false)
{
    QStringList arguments {QStringLiteral("-Un"), QStringLiteral("+L")};
    if (toUtf8)
        arguments << QStringLiteral("+U8");
    const ProgramRun run = runProgram(QStringLiteral("dcmdump"), arguments << path);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QMap<QString, QByteArray> attributes;
    for (const QByteArray& line : run.out.split('\n')) {
        if (!line.startsWith('(') || line.size() < 15)
            continue;
        const QString tag = QString::fromLatin1(line.mid(1, 9));
        const qsizetype comment = line.lastIndexOf('#');
        QByteArray value = line.mid(15, comment - 15);
        if (value.startsWith('[')) {
            value = value.left(value.lastIndexOf(']')).mid(1);
        } else {
            value = value.trimmed();
            if (value == "(no value available)")
                value.clear();
        }
        if (!attributes.contains(tag))
            attributes.insert(tag, value);
    }
    return attributes;
}

inline Examination sampleExamination(const QString& name = QStringLiteral("张三"))
{
    Examination exam;
    exam.name = name;
    exam.sex = 1;
    exam.age = QStringLiteral("45");
    exam.ageUnit = 0;
    exam.addressKind = 0;
    exam.address = QStringLiteral("朝阳路1号");
    exam.department = QStringLiteral("内科");
    exam.findings = QStringLiteral("肝脏大小形态正常，门静脉内径约12mm。");
    exam.conclusion = QStringLiteral("肝脏未见明显异常。");
    exam.referrer = QStringLiteral("李四");
    exam.examiner = QStringLiteral("王五");
    exam.time = QDateTime(QDate(2024, 5, 6), QTime(9, 10, 11));
    exam.patientId = QStringLiteral("P0001");
    exam.accessionNumber = QStringLiteral("A20240506");
    return exam;
}

// A picture with smooth colour gradients and a few sharp edges, as a grab
// of the scanner's screen has.
inline QImage gradientPicture(int width, int height, int seed = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = (x * 255 / qMax(1, width - 1) + seed * 40) % 256;
            const int g = y * 255 / qMax(1, height - 1);
            const int b = ((x / 40 + y / 40) % 2) ? 200 : 40;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return image;
}

inline QByteArray samplePdf(const Examination& exam = sampleExamination())
{
    report::ReportPreferences preferences;
    preferences.title = QStringLiteral("沃岚医院超声检查报告单");
    preferences.logoChoice = QStringLiteral("不显");
    return report::reportPdf(report::ReportValues::fromRecord(exam, preferences), report::PaperFormat::K16);
}

// Two pictures (pixels of a grab, stored JPEG bytes) and the report.
inline dicom::StudyInput sampleStudy(const QString& studyUid, const QString& name = QStringLiteral("张三"))
{
    dicom::StudyInput input;
    input.exam = sampleExamination(name);
    input.exam.studyUid = studyUid;
    input.studyId = QStringLiteral("A20240506");
    input.birthDate = QDate(1979, 2, 3);
    input.pictures.append({gradientPicture(320, 240), QByteArray()});
    input.pictures.append({QImage(), jpeg::encode(gradientPicture(200, 150, 3), 90)});
    input.reportPdf = samplePdf(input.exam);
    return input;
}

// The mean absolute difference per channel of two pictures of one size;
// a large number when the sizes differ.
inline double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace wolan::test
