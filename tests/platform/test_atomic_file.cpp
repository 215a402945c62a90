// Whole-file replacement: the target holds the old content or the complete
// new one, never a part, whatever happens to the writer; failures leave the
// target and no temporary file; the result gets the permissions its
// callers need. Writers that must die or run with other rights are this
// test program started again in a child mode (see runChildMode).
#include "platform/atomic_file.h"

#include "support/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wolan;
using test::readFile;
using test::writeFile;

namespace {

// Runs the atomicfile functions on real files in temporary folders, then compares contents,
// permissions and what the folder holds. Cases that need another process start this executable
// again with two environment variables, the mode and the target path. The initializer of
// kChildMode finds them before main, runs that one writer and ends the process with its status, so
// a child never reaches the tests. The parent judges by exit status, stdout and the files left
// behind.
const char kModeVariable[] = "WOLAN_ATOMIC_FILE_CHILD";
const char kTargetVariable[] = "WOLAN_ATOMIC_FILE_TARGET";

// ---- the child modes, run before main when the variable names one

// Writes half of the new content, says so on stdout, then waits to be
// killed (bounded: it gives up after 30 s without renaming anything).
int hangMidWrite(const QString& target)
{
    // writeWith hands the callback the path of the temporary file; returning false from it
    // abandons the write.
    const bool written = atomicfile::writeWith(target, [](const QString& part) {
        QFile file(part);
        // Unbuffered, so the 64 KiB have left the process before "ready" is printed; otherwise the
        // kill could find them still in QFile's buffer.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            || file.write(QByteArray(64 * 1024, 'n')) != 64 * 1024)
            return false;
        std::fputs("ready\n", stdout);
        // stdout is a pipe here and so fully buffered; without the flush the parent would not see
        // "ready" while this process sleeps.
        std::fflush(stdout);
        for (int i = 0; i < 300; ++i)
            ::usleep(100 * 1000);
        return false;
    });
    // Either code means the parent's kill did not come in time: 1 if the write succeeded, 3 if the
    // wait ran out.
    return written ? 1 : 3;
}

// Writes as a user who may not write the folder: nobody when started as
// root, whose rights would ignore the folder's mode. 0 when the write
// failed with a reason (printed), 1 when it wrongly succeeded.
int writeWithoutRights(const QString& target)
{
    // The group goes first, since after setuid the process no longer has the right to change it.
    // Status 4 keeps a failed setup apart from a result of the write.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 4;
    QString error;
    if (atomicfile::writeBytes(target, QByteArray("new"), &error))
        return 1;
    std::fputs(error.toUtf8().constData(), stdout);
    // A failure without a message gives 2, so the parent's check for 0 also demands a reason.
    return error.isEmpty() ? 2 : 0;
}

// Writes more than the file size limit allows, as on a full disk.
int writePastTheSizeLimit(const QString& target)
{
    // SIGXFSZ would by default kill the process at the limit; ignored, it lets the write return an
    // error, which is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 4096 bytes, while the content is 1 << 20 = 1048576 bytes, so
    // the write must stop part way.
    const rlimit limit {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    QString error;
    if (atomicfile::writeBytes(target, QByteArray(1 << 20, 'n'), &error))
        return 1;
    return error.isEmpty() ? 2 : 0;
}

// Returns only in an ordinary test run, where the mode variable is absent; in a child it ends the
// process.
int runChildMode()
{
    const char* mode = std::getenv(kModeVariable);
    if (!mode)
        return 0;
    const QString target = QString::fromUtf8(std::getenv(kTargetVariable));
    // Stays 5 when the mode matches no name below, so a misspelt mode cannot pass for the expected
    // 0.
    int status = 5;
    if (std::strcmp(mode, "hang") == 0)
        status = hangMidWrite(target);
    else if (std::strcmp(mode, "no-rights") == 0)
        status = writeWithoutRights(target);
    else if (std::strcmp(mode, "size-limit") == 0)
        status = writePastTheSizeLimit(target);
    // _exit skips the flushing of stdio and the static destructors, so the printed reason would be
    // lost without this.
    std::fflush(stdout);
    ::_exit(status);
}

// The value is never read; the constant exists for its initializer, which runs before main and
// therefore before any QCoreApplication exists in the child.
[[maybe_unused]] const int kChildMode = runChildMode();

// Starts this program in a child mode on `target`.
void startChild(QProcess& child, const char* mode, const QString& target)
{
    // Starts from the parent's environment, so the child keeps settings such as library paths and
    // gains only the two variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kModeVariable), QString::fromLatin1(mode));
    environment.insert(QString::fromLatin1(kTargetVariable), target);
    child.setProcessEnvironment(environment);
    // applicationFilePath needs a live QCoreApplication in the parent.
    child.start(QCoreApplication::applicationFilePath(), {});
}

mode_t modeOf(const QString& path)
{
    // Follows links. The mask drops the file type and keeps the permission, set-id and sticky
    // bits: 0100640 gives 0640. A failed stat gives 0.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
}

mode_t currentUmask()
{
    // The mask can only be read by setting it, so it is 0 for a moment for the whole process; no
    // other thread should create files meanwhile.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QStringList filesIn(const QString& folder)
{
    // Hidden is essential, because temporary names begin with a dot and would otherwise go
    // unnoticed. Folders are left out, and the name order lets callers compare whole lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// ---- the three forms that write content

struct WriteForm {
    const char* what;
    // True on success; on failure the reason goes into `error`.
    std::function<bool(const QString& path, const QByteArray& bytes, QString* error)> write;
};

// One table, so that the same assertions hold for every way of supplying the content.
const WriteForm kWriteForms[] = {
    {"bytes", [](const QString& path, const QByteArray& bytes, QString* error) {
         return atomicfile::writeBytes(path, bytes, error);
     }},
    {"filled by the caller", [](const QString& path, const QByteArray& bytes, QString* error) {
         return atomicfile::writeWith(path, [&](const QString& part) {
             QFile file(part);
             // Comparing the count turns a short write into a failure of the callback.
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
         }, error);
     }},
    {"copy", [](const QString& path, const QByteArray& bytes, QString* error) {
         // The source folder goes away when the lambda returns, so the target has to be complete
         // on its own by then.
         QTemporaryDir source;
         const QString from = source.filePath(QStringLiteral("source"));
         return writeFile(from, bytes) && atomicfile::copyFile(from, path, error);
     }},
};

TEST(AtomicFile, EachFormReplacesTheWholeFileAndLeavesNothingBeside)
{
    for (const WriteForm& form : kWriteForms) {
        SCOPED_TRACE(form.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("个人模板.txt"));
        QString error;
        // The three writes create the file, grow it to 3 << 20 = 3145728 bytes and shrink it to
        // nothing. The last would show any old tail left behind, and "\r\n" any newline
        // translation.
        ASSERT_TRUE(form.write(path, QByteArray("first\r\n"), &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("first\r\n"));
        const QByteArray big(3 << 20, 'b');
        ASSERT_TRUE(form.write(path, big, &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), big);
        ASSERT_TRUE(form.write(path, QByteArray(), &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), QByteArray());
        EXPECT_EQ(filesIn(dir.path()), QStringList {QStringLiteral("个人模板.txt")});
    }
}

TEST(AtomicFile, TheLongestFileNameIsWrittenToo)
{
    QTemporaryDir dir;
    // Each of the 85 characters takes three bytes in UTF-8, which fills the usual Linux limit for
    // one name.
    const QString path = dir.filePath(QString(85, QChar(u'长'))); // 255 bytes
    ASSERT_EQ(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
    // Adding a prefix and suffix to the full name would exceed the limit, so the temporary name
    // has to be shortened.
    EXPECT_LE(QFile::encodeName(QFileInfo(atomicfile::temporaryName(path)).fileName()).size(), 255);
    QString error;
    // The first round creates the file, the second replaces it.
    for (const QByteArray& content : {QByteArray("old"), QByteArray("new")}) {
        ASSERT_TRUE(atomicfile::writeBytes(path, content, &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), content);
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList {QFileInfo(path).fileName()});
}

TEST(AtomicFile, PermissionsAreTheOldFilesTheCallersOrTheDefaults)
{
    QTemporaryDir dir;
    // With a umask of 022 this is 0644.
    const mode_t defaults = 0666 & ~currentUmask();
    const QString path = dir.filePath(QStringLiteral("set.dll"));
    ASSERT_TRUE(atomicfile::writeBytes(path, "new"));
    EXPECT_EQ(modeOf(path), defaults) << "a new file";

    // A file kept private, or made executable, stays so when rewritten.
    for (const mode_t kept : {mode_t(0600), mode_t(0750)}) {
        // The rewrite makes a new file under the old name, so the old mode has to be carried over;
        // with a umask of 022 neither value equals the default.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), kept), 0);
        ASSERT_TRUE(atomicfile::writeBytes(path, "again"));
        EXPECT_EQ(modeOf(path), kept);
    }

    // Given ones win (the desktop launcher is made executable).
    const QFileDevice::Permissions launcher = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(atomicfile::writeBytes(path, "launcher", nullptr, launcher));
    // The mode before was 0750, so the given permissions override the kept ones too.
    EXPECT_EQ(modeOf(path), mode_t(0755));

    // A copy takes the permissions of its source.
    const QString from = dir.filePath(QStringLiteral("from"));
    ASSERT_TRUE(writeFile(from, "copied"));
    // Differs from 0644, so with a umask of 022 the defaults could not pass for the source's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0640), 0);
    ASSERT_TRUE(atomicfile::copyFile(from, dir.filePath(QStringLiteral("to"))));
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("to"))), mode_t(0640));
}

TEST(AtomicFile, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(writeFile(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    // Renaming onto the link's own path would replace the link with a plain file, so the write has
    // to resolve it first.
    ASSERT_TRUE(atomicfile::writeBytes(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));
}

TEST(AtomicFile, FailuresLeaveTheTargetAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.dll"));
    ASSERT_TRUE(writeFile(path, "old"));
    QString error;

    // The writer gives up.
    EXPECT_FALSE(atomicfile::writeWith(path, [](const QString& part) {
        QFile file(part);
        // The four bytes are written before the callback reports failure, so a partly filled
        // temporary file exists and must be removed.
        return file.open(QIODevice::WriteOnly) && file.write("half") == 4 && false;
    }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(filesIn(dir.path()), QStringList {QStringLiteral("set.dll")});

    // A missing folder, a missing source, a folder in the target's place.
    error.clear();
    EXPECT_FALSE(atomicfile::writeBytes(dir.filePath(QStringLiteral("missing/x.txt")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(atomicfile::copyFile(dir.filePath(QStringLiteral("none")), path, &error));
    EXPECT_EQ(readFile(path), QByteArray("old"));
    // A file cannot be renamed over a folder, so this attempt can fail as late as the final step.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    error.clear();
    EXPECT_FALSE(atomicfile::writeBytes(dir.filePath(QStringLiteral("folder")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    // The folder itself is not in this list, since filesIn names files only.
    EXPECT_EQ(filesIn(dir.path()), QStringList {QStringLiteral("set.dll")});
}

TEST(AtomicFile, AnUnwritableFolderIsAnErrorAndLeavesTheTarget)
{
    QTemporaryDir dir;
    // QTemporaryDir makes its folder private to the owner; opened up, it lets the child running as
    // nobody reach the inner folder, whose mode is what should stop it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/set.dll");
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0); // the file itself is writable
    // No new name can be made in the folder, though the file could be written in place. The mode
    // is put back once the child has ended, so that the temporary folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    QProcess child;
    startChild(child, "no-rights", path);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // 0 means that the write failed and gave a reason; the printed text shows it if another code
    // comes back.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(filesIn(folder), QStringList {QStringLiteral("set.dll")});
}

TEST(AtomicFile, AShortWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("图片.bmp"));
    ASSERT_TRUE(writeFile(path, "old"));
    QProcess child;
    startChild(child, "size-limit", path);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // 0 means that the write was refused with a reason; being killed by the size signal would
    // already have failed the check above.
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(filesIn(dir.path()), QStringList {QStringLiteral("图片.bmp")});
}

TEST(AtomicFile, AWriterKilledMidWriteLeavesTheOldFileAndItsLeftoverIsCleared)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.dll"));
    // Differs from the child's 65536 'n' bytes in both length and content, so any mixture would
    // show.
    const QByteArray old(10000, 'o');
    ASSERT_TRUE(writeFile(path, old));

    QProcess child;
    startChild(child, "hang", path);
    ASSERT_TRUE(child.waitForStarted(10000));
    // Taken while the child runs, because QProcess reports 0 once it has ended; the leftover's
    // name is built from it below.
    const qint64 pid = child.processId();
    QByteArray said;
    // Waits about 10 s at most, 100 rounds of 100 ms, and gathers the output because "ready" may
    // arrive in pieces.
    for (int i = 0; i < 100 && !said.contains("ready"); ++i) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("ready")) << said.toStdString();
    EXPECT_EQ(readFile(path), old) << "mid-write";
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    // Tells the kill apart from a child that gave up by itself, which would exit normally with 3.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(readFile(path), old);

    // Its temporary file is left, under a name no reader takes for the file.
    const QString leftover = QStringLiteral(".set.dll.%1-0.part").arg(pid);
    EXPECT_EQ(filesIn(dir.path()), (QStringList {leftover, QStringLiteral("set.dll")}));
    // A live writer's temporary file (this process's) is not touched; the
    // dead one's goes with the next write.
    const QString live = QStringLiteral(".set.dll.%1-999.part").arg(qint64(::getpid()));
    ASSERT_TRUE(writeFile(dir.filePath(live), "in progress"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral(".set.dll.part")), "not ours"));
    // This write clears by the process id in the name: the dead child's file goes, the one with
    // this process's id stays, and so does ".set.dll.part", which carries no id.
    ASSERT_TRUE(atomicfile::writeBytes(path, "new"));
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList {live, QStringLiteral(".set.dll.part"), QStringLiteral("set.dll")}));
}

// ---- the rename-only form and renames

TEST(AtomicFile, AFinishedFileIsMovedIntoPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("超声.edb"));
    ASSERT_TRUE(writeFile(path, "old database"));
    // Only a name is made up here; no file exists under it yet, which is why the first replace
    // below fails.
    const QString finished = atomicfile::temporaryName(path);
    // A rename is atomic only within one file system, and sharing the folder ensures that.
    EXPECT_EQ(QFileInfo(finished).absolutePath(), QFileInfo(path).absolutePath()) << "the same folder";
    EXPECT_TRUE(QFileInfo(finished).fileName().startsWith(QStringLiteral(".超声.edb.")));
    EXPECT_TRUE(finished.endsWith(QStringLiteral(".part")));
    EXPECT_NE(atomicfile::temporaryName(path), finished) << "every writer gets its own name";

    QString error;
    EXPECT_FALSE(atomicfile::replace(finished, path, &error)) << "nothing finished yet";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("old database"));

    ASSERT_TRUE(writeFile(finished, "new database"));
    ASSERT_TRUE(atomicfile::replace(finished, path, &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("new database"));
    // The finished file was renamed, not copied, so its temporary name is gone as well.
    EXPECT_EQ(filesIn(dir.path()), QStringList {QStringLiteral("超声.edb")});
}

TEST(AtomicFile, RenameSyncedMovesFilesAndFolders)
{
    QTemporaryDir dir;
    const QString staging = dir.filePath(QStringLiteral("incoming/1"));
    ASSERT_TRUE(writeFile(staging + QStringLiteral("/manifest.json"), "{}"));
    // A rename does not create the parent of its destination, so "items" has to exist first.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("items"))));
    QString error;
    // The folder moves as a whole, with the manifest in it.
    ASSERT_TRUE(atomicfile::renameSynced(staging, dir.filePath(QStringLiteral("items/1")), &error)) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("items/1/manifest.json"))), QByteArray("{}"));
    EXPECT_FALSE(QFileInfo::exists(staging));
    // The staging folder has already moved away, so a second rename has no source and must say so.
    EXPECT_FALSE(atomicfile::renameSynced(staging, dir.filePath(QStringLiteral("items/2")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(atomicfile::syncFile(dir.filePath(QStringLiteral("items/1/manifest.json"))));
    EXPECT_TRUE(atomicfile::syncFolder(dir.filePath(QStringLiteral("items"))));
    // A plain file is refused where a folder is expected.
    EXPECT_FALSE(atomicfile::syncFolder(dir.filePath(QStringLiteral("items/1/manifest.json"))));
}

} // namespace
