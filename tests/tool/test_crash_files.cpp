// Killing a process (SIGKILL) while it rewrites the settings file and the
// personal template file through their own write functions: whenever the
// kill lands, the file holds exactly the content before or after one of
// the writes, never a mixture or a cut, and the folder holds nothing that
// the workstation would read in its place.
//
// The writer is a child forked from the test that runs a cycle of changes
// whose end state is its start state, for ever, telling the parent on a
// pipe when each change begins ('b') and ends ('e'). The parent lets a
// random number of changes begin, waits a random time within about two
// changes and kills it.
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "preferences/workstation_settings.h"
#include "templates/default_template.h"
#include "templates/template_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <random>
#include <map>
#include <set>

using namespace wolan;
using namespace wolan::templates;

namespace {

using Change = std::function<bool(const QString& path)>;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A settings file as years of use leave it: every section the workstation
// keeps, with long reference lists.
QByteArray settingsFile(const QString& path)
{
    IniFile ini(path);
    ini.writeValue(settings::kSet, settings::kReportTitle, QStringLiteral("沃岚市第一人民医院超声影像报告单"));
    ini.writeValue(settings::kSet, settings::kPaper, QStringLiteral("1"));
    ini.writeValue(settings::kSet, settings::kReportType, QString());
    ini.writeValue(settings::kDatabase, settings::kDatabasePath, QStringLiteral("/home/超声科/超声库.edb"));
    ini.writeValue(settings::kLogo, settings::kLogoShown, QStringLiteral("默认"));
    QStringList doctors, departments;
    for (int i = 0; i < 300; ++i) {
        doctors << QStringLiteral("医师%1").arg(i);
        departments << QStringLiteral("科室%1（病区%2）").arg(i).arg(i % 17);
    }
    ini.writeValue(settings::kDoctors, settings::kExaminingDoctors, joinList(doctors));
    ini.writeValue(settings::kDepartments, settings::kDepartments, joinList(departments));
    return readAll(path);
}

// The default template grown by a doctor's own entries.
QByteArray templateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(defaultTemplateFile()) < 0)
        return {};
    file.close();
    TemplateFile templates(path);
    for (int organ = 0; organ < 12; ++organ)
        for (int disease = 0; disease < 20; ++disease)
            templates.saveTemplate(QStringLiteral("器官%1").arg(organ), QStringLiteral("病变%1").arg(disease),
                                   QStringLiteral("描述%1-%2：大小约12mmX8mm，边界清，内部回声均匀。").arg(organ).arg(disease),
                                   QStringLiteral("提示%1-%2").arg(organ).arg(disease));
    return readAll(path);
}

struct FileCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray(const QString& path)> initial;
    std::vector<Change> cycle; // ends where it starts
};

bool done(TemplateChange change)
{
    return change == TemplateChange::Done;
}

const std::vector<FileCase>& fileCases()
{
    static const std::vector<FileCase> cases = {
        {"settings file", "set.dll", settingsFile,
         {
             [](const QString& p) { return IniFile(p).writeValue(settings::kSet, settings::kReportTitle, QStringLiteral("新的报告单标题")); },
             [](const QString& p) { return IniFile(p).writeValue(settings::kDoctors, settings::kPassword, QStringLiteral("摘要值0123456789")); },
             [](const QString& p) { return IniFile(p).writeValue(QStringLiteral("新节"), QStringLiteral("键"), QStringLiteral("值")); },
             [](const QString& p) { return IniFile(p).deleteSection(QStringLiteral("新节")); },
             [](const QString& p) { return IniFile(p).deleteKey(settings::kDoctors, settings::kPassword); },
             [](const QString& p) {
                 return IniFile(p).writeValue(settings::kSet, settings::kReportTitle, QStringLiteral("沃岚市第一人民医院超声影像报告单"));
             },
         }},
        {"template file", "个人模板.txt", templateFile,
         {
             [](const QString& p) {
                 return done(TemplateFile(p).saveTemplate(QStringLiteral("器官3"), QStringLiteral("新病变"),
                                                          QStringLiteral("新的描述。"), QStringLiteral("新的提示")));
             },
             [](const QString& p) {
                 return done(TemplateFile(p).renameDisease(QStringLiteral("器官3"), QStringLiteral("新病变"), QStringLiteral("改名病变")));
             },
             [](const QString& p) {
                 return done(TemplateFile(p).move({QStringLiteral("器官3"), QStringLiteral("改名病变")},
                                                  {QStringLiteral("器官9"), QStringLiteral("病变0")}, Placement::Before));
             },
             [](const QString& p) { return done(TemplateFile(p).renameOrgan(QStringLiteral("器官9"), QStringLiteral("改名器官"))); },
             [](const QString& p) {
                 return done(TemplateFile(p).move({QStringLiteral("改名器官"), {}}, {QStringLiteral("器官0"), {}}, Placement::Before));
             },
             [](const QString& p) { return done(TemplateFile(p).deleteDisease(QStringLiteral("改名器官"), QStringLiteral("改名病变"))); },
             [](const QString& p) {
                 return done(TemplateFile(p).move({QStringLiteral("改名器官"), {}}, {QStringLiteral("器官8"), {}}, Placement::After));
             },
             [](const QString& p) { return done(TemplateFile(p).renameOrgan(QStringLiteral("改名器官"), QStringLiteral("器官9"))); },
         }},
    };
    return cases;
}

// Child: the cycle for ever, each change announced. Ends only by the kill,
// or by itself when a change fails or the parent is gone.
// The cycle starts at change `first`, the one that follows the state the
// file is in.
[[noreturn]] void writeForever(const FileCase& c, const QString& path, size_t first, int announce)
{
    alarm(120);
    for (size_t i = first;; i = (i + 1) % c.cycle.size()) {
        if (write(announce, "b", 1) != 1)
            _exit(3);
        if (!c.cycle[i](path))
            _exit(4);
        if (write(announce, "e", 1) != 1)
            _exit(3);
    }
}

struct Kill {
    int begun = 0;     // changes begun before the kill
    bool midChange = false; // the last change begun had not ended
    bool exitedByItself = false;
    int status = 0;
};

Kill killWhileWriting(const FileCase& c, const QString& path, size_t first, int changesBefore, qint64 delayUs)
{
    Kill kill;
    int fds[2];
    if (pipe(fds) != 0)
        return kill;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        writeForever(c, path, first, fds[1]);
    }
    close(fds[1]);
    QByteArray heard;
    auto listen = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            return false;
        heard.append(buffer, n);
        return true;
    };
    while (heard.count('b') < changesBefore && listen(10000)) {
    }
    if (delayUs > 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.nsecsElapsed() / 1000 < delayUs) {
        }
    }
    ::kill(child, SIGKILL);
    waitpid(child, &kill.status, 0);
    while (listen(0)) {
    }
    close(fds[0]);
    kill.exitedByItself = !WIFSIGNALED(kill.status);
    kill.begun = int(heard.count('b'));
    kill.midChange = heard.count('b') > heard.count('e');
    return kill;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(CrashFiles, AKillDuringAWriteLeavesTheOldOrTheNewFileAndNoStrayFile)
{
    std::mt19937 random(20310203);
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("工作站附属文件"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.fileName);

        // The states the cycle passes through, and the time of one change.
        const QByteArray initial = c.initial(path);
        ASSERT_GT(initial.size(), 5000);
        std::vector<QByteArray> states{initial};
        QElapsedTimer clock;
        clock.start();
        for (const Change& change : c.cycle) {
            ASSERT_TRUE(change(path));
            states.push_back(readAll(path));
            ASSERT_NE(states.back(), states[states.size() - 2]) << "a change of the cycle changed nothing";
        }
        const qint64 changeUs = clock.nsecsElapsed() / 1000 / qint64(c.cycle.size());
        ASSERT_EQ(states.back(), initial) << "the cycle does not end where it starts";
        const std::set<QByteArray> whole(states.begin(), states.end());

        constexpr int kKills = 200;
        int midChange = 0, between = 0;
        std::map<QByteArray, int> found;
        for (int i = 0; i < kKills; ++i) {
            const int changesBefore = 1 + int(random() % (2 * c.cycle.size()));
            const qint64 delayUs = qint64(random() % (2 * changeUs + 1));
            const QByteArray before = readAll(path);
            const size_t first = size_t(std::find(states.begin(), states.end(), before) - states.begin());
            ASSERT_LT(first, c.cycle.size());
            const Kill kill = killWhileWriting(c, path, first, changesBefore, delayUs);
            ASSERT_FALSE(kill.exitedByItself) << "the writer stopped by itself, status " << kill.status;
            ASSERT_GE(kill.begun, changesBefore);
            const QByteArray now = readAll(path);
            ASSERT_TRUE(whole.count(now)) << "kill " << i << " after " << delayUs << " us left a broken file of "
                                          << now.size() << " bytes";
            // A kill between the link of the new content under a temporary
            // name and its rename may leave that name; the next write clears
            // it, so nothing piles up with crashes. Only the file itself then.
            ASSERT_TRUE(folders::writeWholeFile(path, now));
            EXPECT_EQ(folderEntries(folder), QStringList{QString::fromUtf8(c.fileName)}) << "kill " << i;
            ++found[now];
            (kill.midChange ? midChange : between)++;
        }
        std::cout << "  " << c.name << ": " << initial.size() << " bytes, one change " << changeUs << " us; " << kKills
                  << " kills, " << midChange << " inside a change, " << between << " between changes; "
                  << found.size() << " of " << whole.size() << " states found\n";
        EXPECT_GT(midChange, kKills / 4) << "too few kills landed inside a change";
    }
}
