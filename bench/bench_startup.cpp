// Start-up of the workstation to its main window shown, and the memory of
// the workstation after a login through its login page, each beside a
// baseline measured in the same run.
//
//   bench_startup [--exams N] [--no-start-up] [--repeats N]
//
// Each measurement runs in a fresh process, this program started again in
// a child mode, so that loading the libraries and the first use of the
// fonts count as they do for a doctor starting the program:
//  - start-up: the steps of the program's main (the instance lock, the
//    application, the workstation's start-up in a fresh run directory, the
//    main window built and shown) until the window's first paint, timed by
//    the parent from the process start; baseline: a bare QApplication with
//    an empty QWidget shown, timed the same way;
//  - with --exams N: the settings name the sample database of N
//    examinations, the child clicks "登录" on the login page, and reports
//    the time of the login (open and record tree) and its resident memory
//    once the record page has its tree. Baselines: for the time, one pass
//    over the tree columns of every row of the same open table (what the
//    tree read at login before it read a month only when opened); for the
//    memory, the same window before the login.
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/ini_file.h"
#include "platform/instance_lock.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/record_tree_model.h"

#include "bench_database.h"
#include "bench_memory.h"
#include "bench_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

using namespace wolan;

namespace {

// Sees the window's first paint: the backing store then holds the window.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Shows the window and runs events until its first paint has been handled.
bool showUntilPainted(QWidget& window)
{
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!watcher.painted && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    window.removeEventFilter(&watcher);
    return watcher.painted;
}

double msSince(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Child: the program's main up to the window shown, then the login when
// the settings name a database. Prints "shown START CTOR SHOW RSS" and, after
// a login, "login MS RSS PEAK NODES MADE" (MADE: the nodes the tree holds),
// "month MS PATIENTS" (the newest month opened) and "pass MS ROWS" (the
// baseline read).
int workstationChild(int argc, char** argv, const QString& runDir)
{
    InstanceLock instance;
    if (!instance.acquire(InstanceLock::markerPath()))
        return 3;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    StartupEnvironment env;
    env.runDir = runDir;
    env.programFileName = QStringLiteral("wolanws");
    env.desktopDir = runDir + QStringLiteral("/desktop");
    env.screenHeight = app.primaryScreen() ? app.primaryScreen()->geometry().height() : 0;

    QElapsedTimer clock;
    clock.start();
    auto workstation = startWorkstation(env);
    const double startMs = msSince(clock);
    clock.restart();
    {
        MainWindow window(*workstation);
        const double ctorMs = msSince(clock);
        clock.restart();
        if (!showUntilPainted(window))
            return 4;
        const double showMs = msSince(clock);
        std::printf("shown %.3f %.3f %.3f %.1f\n", startMs, ctorMs, showMs, residentMemory().first);
        std::fflush(stdout);

        if (!workstation->settings->databasePath().isEmpty()) {
            auto* login = window.findChild<QPushButton*>(window.controlName(QStringLiteral("登录")));
            if (!login)
                return 5;
            clock.restart();
            login->click();
            const double loginMs = msSince(clock);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            RecordTreeModel* tree = window.recordPage() ? window.recordPage()->treeModel() : nullptr;
            if (!workstation->loggedIn || !tree || tree->nodeCount() == 0)
                return 6;
            const auto [rss, peak] = residentMemory();
            std::printf("login %.3f %.1f %.1f %d %d\n", loginMs, rss, peak, tree->nodeCount(), tree->nodesMade());
            std::fflush(stdout);

            // The doctor opens the newest month: its patients are read then.
            const QModelIndex year = tree->index(tree->rowCount() - 1, 0);
            const QModelIndex month = tree->index(tree->rowCount(year) - 1, 0, year);
            clock.restart();
            tree->fetchMore(month);
            const double monthMs = msSince(clock);
            std::printf("month %.3f %d\n", monthMs, tree->rowCount(month));
            std::fflush(stdout);

            int rows = 0;
            clock.restart();
            const bool read = workstation->examinationDatabase->forEachRow(RowFields::Tree, [&](const TableRow&) { ++rows; });
            const double passMs = msSince(clock);
            if (!read)
                return 7;
            std::printf("pass %.3f %d\n", passMs, rows);
            std::fflush(stdout);
        }
    }
    shutDownWorkstation(*workstation);
    return 0;
}

// Child: the least a program showing a window does.
int bareChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    if (!showUntilPainted(window))
        return 4;
    std::printf("shown 0 0 0 %.1f\n", residentMemory().first);
    std::fflush(stdout);
    return 0;
}

struct ChildRun {
    bool ok = false;
    double shownMs = 0; // from the process start to the window painted
    QList<QByteArray> shown, login, month, pass;
};

ChildRun runChild(const QStringList& args, const QString& markerFolder)
{
    ChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("temp"), markerFolder); // the instance marker's folder
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), markerFolder);
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(1);
        out += child.readAllStandardOutput();
        if (run.shownMs == 0 && out.contains("shown "))
            run.shownMs = msSince(clock);
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
    }
    out += child.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts[0] == "shown")
            run.shown = parts;
        else if (parts[0] == "login")
            run.login = parts;
        else if (parts[0] == "month")
            run.month = parts;
        else if (parts[0] == "pass")
            run.pass = parts;
    }
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && run.shown.size() == 5;
    if (!run.ok)
        std::fprintf(stderr, "child %s ended with %d: %s\n", qPrintable(args.join(QLatin1Char(' '))), child.exitCode(),
                     child.readAllStandardError().constData());
    return run;
}

// A fresh run directory; with a database path, its settings name it.
bool prepareRunDir(const QString& runDir, const QString& database)
{
    if (!QDir().mkpath(runDir + QStringLiteral("/desktop")))
        return false;
    if (database.isEmpty())
        return true;
    QDir().mkpath(runDir + QStringLiteral("/工作站附属文件"));
    IniFile settings(runDir + QStringLiteral("/工作站附属文件/set.dll"));
    return settings.writeValue(settings::kDatabase, settings::kDatabasePath, database);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--workstation-once") == 0)
        return workstationChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], "--bare-once") == 0)
        return bareChild(argc, argv);

    // The sample pictures of a new database are drawn with fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int exams = 0;
    int repeats = 7;
    bool startUp = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--exams") && i + 1 < args.size())
            exams = args[++i].toInt();
        else if (args[i] == QLatin1String("--repeats") && i + 1 < args.size())
            repeats = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-start-up"))
            startUp = false;
    }
    QString database;
    if (exams > 0) {
        database = bench::cachedDatabasePath(exams);
        if (!bench::makeDatabase(database, exams))
            return 1;
    }

    QTemporaryDir root;
    std::vector<double> ours, bare, startMs, ctorMs, showMs, loginMs, loginRss, loginPeak, beforeRss, passMs, monthMs;
    int nodes = 0;
    int monthRows = 0;
    int nodesMade = 0;
    for (int i = 0; i < repeats; ++i) {
        if (startUp) {
            // A fresh run directory each time: the first start of a new install.
            const QString runDir = root.filePath(QStringLiteral("start-%1").arg(i));
            if (!prepareRunDir(runDir, QString()))
                return 1;
            const ChildRun run = runChild({QStringLiteral("--workstation-once"), runDir}, runDir);
            const ChildRun floor = runChild({QStringLiteral("--bare-once")}, root.path());
            if (!run.ok || !floor.ok)
                return 1;
            ours.push_back(run.shownMs);
            bare.push_back(floor.shownMs);
            startMs.push_back(run.shown[1].toDouble());
            ctorMs.push_back(run.shown[2].toDouble());
            showMs.push_back(run.shown[3].toDouble());
        }
        if (!database.isEmpty() && i < 5) {
            const QString runDir = root.filePath(QStringLiteral("login-%1").arg(i));
            if (!prepareRunDir(runDir, database))
                return 1;
            const ChildRun run = runChild({QStringLiteral("--workstation-once"), runDir}, runDir);
            if (!run.ok || run.login.size() != 6 || run.month.size() != 3 || run.pass.size() != 3) {
                std::fprintf(stderr, "the login through the window did not complete\n");
                return 1;
            }
            beforeRss.push_back(run.shown[4].toDouble());
            loginMs.push_back(run.login[1].toDouble());
            loginRss.push_back(run.login[2].toDouble());
            loginPeak.push_back(run.login[3].toDouble());
            nodes = run.login[4].toInt();
            nodesMade = run.login[5].toInt();
            passMs.push_back(run.pass[1].toDouble());
            monthMs.push_back(run.month[1].toDouble());
            monthRows = run.month[2].toInt();
        }
    }

    if (startUp) {
        std::printf("start-up: fresh processes in fresh run directories, offscreen, medians of %d\n", repeats);
        bench::printRow(QStringLiteral("start-up to the main window shown"), 0, bench::median(ours), bench::median(bare),
                        "ms");
        std::printf("  in the process: start-up %.1f ms, main window built %.1f ms, shown and painted %.1f ms\n"
                    "  baseline: a bare QApplication with an empty QWidget shown, from the process start\n",
                    bench::median(startMs), bench::median(ctorMs), bench::median(showMs));
    }
    if (!database.isEmpty()) {
        const double login = bench::median(loginMs);
        const double rss = bench::median(loginRss);
        std::printf("login through the window's login page on %d examinations (%d rows, %d tree nodes made), medians "
                    "of %d\n",
                    exams, nodes, nodesMade, int(loginRss.size()));
        bench::printRow(QStringLiteral("login: open and record tree (window)"), exams, login, bench::median(passMs), "ms",
                        {QStringLiteral("<= 500 ms"), login > 0 && login <= 500});
        std::printf("  baseline: one pass over the tree columns of every row of the open table\n"
                    "  then opening the newest month (%d patients): %.2f ms\n",
                    monthRows, bench::median(monthMs));
        bench::printRow(QStringLiteral("resident memory after login (window)"), exams, rss, bench::median(beforeRss),
                        "MB", {QStringLiteral("<= 150 MB"), rss > 0 && rss <= 150});
        std::printf("  peak resident memory %.1f MB\n"
                    "  baseline: the same window shown before the login\n",
                    bench::median(loginPeak));
    }
    return 0;
}
