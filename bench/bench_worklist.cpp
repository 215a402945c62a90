// The Modality Worklist query of a busy day, 200 scheduled steps (names in
// UTF-8 and GB18030 with their ideographic groups), against DCMTK's
// wlmscpfs on loopback, measured in the same run:
//  - ours in the process: queryWorklist() until the entries are ready to
//    show (decoded, checked, sorted), the window's figure;
//  - ours as a program: `wolanws-tool worklist`, started as a process;
//  - the baseline: DCMTK's own `findscu` sending the same identifier
//    (written by saveWorklistQuery), started as a process.
// Median of the repeats, after one warm-up each.
//
//   bench_worklist [--steps N] [--repeats R]     default 200 and 15
#include "bench_table.h"

#include "../tests/support/worklist_peer.h"

#include "dicom/worklist.h"
#include "platform/gbk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace wolan;

namespace {

// The query, findscu's -aet and the scheduled steps all use this one title; the provider selects
// by station, so a difference between them would change the number of answers.
const QString kStation = QStringLiteral("BENCHWS");

// Runs work() even when *ok is already false, because it stands first in the condition, and never
// turns *ok back to true. One failure in any round therefore survives to the single check after
// the loop, while each round still yields a time.
double elapsedMs(const std::function<bool()>& work, bool* ok)
{
    QElapsedTimer clock;
    clock.start();
    *ok = work() && *ok;
    return clock.nsecsElapsed() / 1e6;
}

// Runs a program to its end and reports whether it exited normally with code 0. Starting the
// process is part of the call, so it is part of the time when elapsedMs wraps it.
bool runProgram(const QString& program, const QStringList& arguments, QByteArray* out = nullptr)
{
    QProcess process;
    // The child is always put on the offscreen platform, whatever the caller's environment says;
    // main itself keeps a value that is already set.
    process.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }());
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // Handed over before the exit code is checked, so the caller gets the output of a failed run
    // too.
    if (out)
        *out = process.readAllStandardOutput();
    // The exit status is tested first because the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The Chinese and pinyin tables are read with the same index, so their entries must stay in the
// same order and each table must keep ten of them.
const char* const kFamilies[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
const char* const kFamiliesPinyin[] = {"Zhang", "Wang", "Li", "Zhao", "Chen", "Liu", "Yang", "Huang", "Zhou", "Wu"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳"};
const char* const kGivenPinyin[] = {"Wei", "Fang", "Na", "Min", "Jing", "Li", "Qiang", "Lei", "Yang", "Yan"};

// Builds step i entirely from its number, so every run on the same day writes the same worklist.
// Family and given name come from the last two digits of i: step 23 is "Zhao^Na=赵^娜", and names
// repeat after 100 steps, while the IDs and UIDs don't.
test::ScheduledStep stepNumber(int i, const QDate& day)
{
    test::ScheduledStep s;
    // Steps 0, 3, 6 and so on are in GB18030, the others in UTF-8, so one answer set makes the
    // reader switch between both.
    const bool gb = i % 3 == 0;
    const QString name = QStringLiteral("%1^%2=%3^%4")
                             .arg(QLatin1String(kFamiliesPinyin[i % 10]), QLatin1String(kGivenPinyin[(i / 10) % 10]),
                                  QString::fromUtf8(kFamilies[i % 10]), QString::fromUtf8(kGiven[(i / 10) % 10]));
    // Every field that can hold Chinese must go through this, so that its bytes agree with the
    // character set named in the same step. The remaining fields are plain ASCII.
    const auto text = [gb](const QString& t) { return gb ? gbk::fromUnicode(t) : t.toUtf8(); };
    s.charset = gb ? "GB18030" : "ISO_IR 192";
    s.patientName = text(name);
    s.patientId = QStringLiteral("P%1").arg(100000 + i).toLatin1();
    // Spreads the ages over 80 years of 365 days, plus i days: step 81 is born 365 + 81 = 446 days
    // before the given day.
    s.birthDate = day.addDays(-(365 * (i % 80) + i)).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    s.sex = i % 2 ? "F" : "M";
    s.accessionNumber = QStringLiteral("A%1").arg(500000 + i).toLatin1();
    s.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.9.7156.2.%1").arg(i + 1).toLatin1();
    s.requestedProcedure = text(i % 2 ? QStringLiteral("腹部超声") : QStringLiteral("甲状腺及颈部淋巴结超声"));
    s.referringPhysician = text(QStringLiteral("Wang^Wu=王^五"));
    s.requestingService = text(QStringLiteral("消化内科"));
    s.stationAeTitle = kStation.toLatin1();
    s.date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // One step every two and a half minutes from 07:30, so step 199 starts at 15:47:30. QTime
    // wraps at midnight: from step 396 on, the times begin again at 00:00:00 on the same date.
    s.time = QTime(7, 30).addSecs(i * 150).toString(QStringLiteral("HHmmss")).toLatin1();
    s.stepDescription = text(QStringLiteral("超声检查"));
    s.stepId = QStringLiteral("S%1").arg(i).toLatin1();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int steps = 200;
    int repeats = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--steps"))
            steps = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--repeats"))
            repeats = qMax(1, args[++i].toInt());
    }

    const QDate day = QDate::currentDate();
    // The order of calls is prepare, then add for each step, then start; the provider only runs
    // once all the files are written.
    test::WorklistPeer peer;
    if (!peer.prepare())
        return std::fprintf(stderr, "%s\n", qPrintable(peer.error())), 1;
    std::printf("writing %d worklist files ...\n", steps);
    std::fflush(stdout);
    for (int i = 0; i < steps; ++i) {
        if (!peer.add(stepNumber(i, day), QStringLiteral("step%1").arg(i, 4, 10, QLatin1Char('0'))))
            return std::fprintf(stderr, "%s\n", qPrintable(peer.error())), 1;
    }
    // A few for another station and day, which the provider leaves out.
    for (int i = 0; i < 10; ++i) {
        // Numbered after the measured steps, so that no ID or UID is used twice.
        test::ScheduledStep other = stepNumber(steps + i, day);
        // Odd ones keep the day but change the station, even ones keep the station but move to
        // tomorrow: five of each, so both matching keys are put to the test.
        if (i % 2)
            other.stationAeTitle = "ROOM2";
        else
            other.date = day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        if (!peer.add(other, QStringLiteral("other%1").arg(i)))
            return std::fprintf(stderr, "%s\n", qPrintable(peer.error())), 1;
    }
    if (!peer.start())
        return std::fprintf(stderr, "%s\n", qPrintable(peer.error())), 1;

    // The same query object serves the in-process calls and the file that findscu sends.
    dicom::WorklistQuery query;
    query.ownAeTitle = kStation;
    query.provider = peer.peer();
    query.date = day;
    query.charset = dicom::NameCharset::Utf8;

    QTemporaryDir work;
    const QString queryFile = work.filePath(QStringLiteral("query.dcm"));
    QString error;
    if (!dicom::saveWorklistQuery(query, queryFile, &error))
        return std::fprintf(stderr, "cannot write the query: %s\n", qPrintable(error)), 1;
    const QStringList findscu {QStringLiteral("-W"), QStringLiteral("-aet"), kStation, QStringLiteral("-aec"),
                               peer.aeTitle(), QStringLiteral("127.0.0.1"), QString::number(peer.port()), queryFile};
    // canonicalFilePath gives an empty string when the file does not exist, which is how a tool
    // that hasn't been built is noticed below.
    const QString tool = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../wolanws-tool"))
                             .canonicalFilePath();
    const QStringList toolArguments {QStringLiteral("worklist"), QStringLiteral("--aet"), kStation, QStringLiteral("--peer"),
                                     peer.peer().text(), QStringLiteral("--date"), day.toString(Qt::ISODate)};

    // The answers themselves: ours must hold every step, in order.
    const dicom::WorklistResult first = dicom::queryWorklist(query);
    // An exact count also shows that the ten steps for another station or day were left out. An
    // error text fails the check even when ok is set.
    if (!first.ok || first.entries.size() != steps || !first.error.isEmpty())
        return std::fprintf(stderr, "the query gave %lld entries: %s\n", (long long)first.entries.size(),
                            qPrintable(first.error)),
               1;
    // Compares neighbours only, which is enough for the whole list; equal start times pass.
    for (qsizetype i = 1; i < first.entries.size(); ++i) {
        if (first.entries[i - 1].scheduledStart > first.entries[i].scheduledStart)
            return std::fprintf(stderr, "entries out of order\n"), 1;
    }
    // findscu's answers, written out with -X, count the same.
    {
        // The files land in the working directory, so a new, empty one makes the file count equal
        // the number of answers.
        QTemporaryDir extracted;
        QProcess count;
        count.setWorkingDirectory(extracted.path());
        count.start(QStringLiteral("findscu"), QStringList {QStringLiteral("-X")} + findscu);
        count.waitForFinished(60000);
        const int files = int(QDir(extracted.path()).entryList(QDir::Files).size());
        if (files != steps)
            return std::fprintf(stderr, "findscu got %d answers, not %d\n", files, steps), 1;
    }
    bool ok = true;
    QByteArray toolOut;
    // A tool that is missing or fails only drops its own row; the comparison with findscu goes on.
    // A successful run also serves as the tool's warm-up.
    const bool haveTool = !tool.isEmpty() && runProgram(tool, toolArguments, &toolOut);
    if (haveTool && toolOut.count('\n') != steps)
        return std::fprintf(stderr, "the tool printed %lld lines\n", (long long)toolOut.count('\n')), 1;
    runProgram(QStringLiteral("findscu"), findscu); // warm-up

    std::vector<double> inProcess, toolTimes, findscuTimes;
    // The candidates take turns within each round, so a slow spell of the machine touches all of
    // them rather than one.
    for (int r = 0; r < repeats; ++r) {
        // The entry count is checked inside the timed call; a short answer marks the run as failed
        // instead of looking fast.
        inProcess.push_back(elapsedMs([&] {
            const dicom::WorklistResult result = dicom::queryWorklist(query);
            return result.ok && result.entries.size() == steps;
        }, &ok));
        findscuTimes.push_back(elapsedMs([&] { return runProgram(QStringLiteral("findscu"), findscu); }, &ok));
        if (haveTool)
            toolTimes.push_back(elapsedMs([&] { return runProgram(tool, toolArguments); }, &ok));
    }
    // A single failed round discards all the figures, since its time would distort the median.
    if (!ok)
        return std::fprintf(stderr, "a query failed\n"), 1;

    const double ours = bench::median(inProcess);
    const double baseline = bench::median(findscuTimes);
    std::printf("worklist of %d steps, median of %d: ours in process %.1f ms, findscu %.1f ms", steps, repeats, ours,
                baseline);
    if (haveTool)
        std::printf(", wolanws-tool worklist %.1f ms", bench::median(toolTimes));
    std::printf("\n");
    // The step count goes into the label, as the size column is meant for databases and shows "-"
    // for 0.
    bench::printRow(QStringLiteral("worklist: %1 steps, query in process vs findscu").arg(steps), 0, ours, baseline,
                    "ms", {QStringLiteral("<= findscu"), ours <= baseline});
    if (haveTool) {
        const double program = bench::median(toolTimes);
        // The tool gets half as much again as findscu: with a baseline of 40 ms it may take up to
        // 60 ms.
        bench::printRow(QStringLiteral("worklist: %1 steps, wolanws-tool worklist vs findscu").arg(steps), 0, program,
                        baseline, "ms", {QStringLiteral("<= 1.5x findscu"), program <= 1.5 * baseline});
    }
    return 0;
}
