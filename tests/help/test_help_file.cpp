// The embedded help file and its upkeep in the run directory: the digest of
// the embedded copy, writing it back when the file is missing or altered,
// leaving an equal file alone.
#include "help/help_file.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace wolan::help;

using wolan::test::readFile;

namespace {

// Runs ensureHelpFile against temporary run directories and compares both its EnsureResult and the
// file on disk with the embedded bytes. The embedded copy and its digest are checked first, then
// the path, then the repair of each kind of damage, and last that an equal file is untouched and a
// failed write is reported. A failed assertion in this helper records the failure but returns only
// from the helper, not from the test calling it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(wolan::test::writeFile(path, bytes));
}

} // namespace

TEST(HelpFile, EmbeddedCopyIsACompiledHelpFileWithItsDigest)
{
    const QByteArray bytes = embeddedHelpFile();
    ASSERT_GT(bytes.size(), 0x60);
    EXPECT_TRUE(bytes.startsWith("ITSF"));
    EXPECT_EQ(embeddedHelpDigest().size(), 32);
    // Together with the length of 32 this pins the digest to lower case, so a plain string
    // comparison with md5Hex output works.
    EXPECT_EQ(embeddedHelpDigest(), embeddedHelpDigest().toLower());
    EXPECT_EQ(embeddedHelpDigest(), md5Hex(bytes));
}

TEST(HelpFile, PathIsInTheRunDirectory)
{
    EXPECT_EQ(helpFilePath(QStringLiteral("/opt/沃岚")), QStringLiteral("/opt/沃岚/沃岚超声工作站使用帮助.chm"));
}

TEST(HelpFile, EnsureWritesBackWhatIsMissingOrAltered)
{
    struct Case {
        const char* name;
        // Puts the run directory into its starting state; doing nothing leaves the file missing.
        std::function<void(const QString& path)> prepare;
        EnsureResult expected;
    };
    const QByteArray embedded = embeddedHelpFile();
    const Case cases[] = {
        {"missing", [](const QString&) {}, EnsureResult::Written},
        {"one byte changed",
         [&](const QString& path) {
             QByteArray bytes = embedded;
             // Flips one bit in the middle and keeps the length, so comparing sizes alone would
             // miss it. The change detaches the copy, and embedded stays intact for later cases.
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
             writeAll(path, bytes);
         },
         EnsureResult::Written},
        {"last byte cut off", [&](const QString& path) { writeAll(path, embedded.left(embedded.size() - 1)); },
         EnsureResult::Written},
        {"one byte added", [&](const QString& path) { writeAll(path, embedded + '\0'); }, EnsureResult::Written},
        {"empty", [](const QString& path) { writeAll(path, QByteArray()); }, EnsureResult::Written},
        {"equal", [&](const QString& path) { writeAll(path, embedded); }, EnsureResult::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir run;
        const QString path = helpFilePath(run.path());
        c.prepare(path);
        EXPECT_EQ(ensureHelpFile(run.path()), c.expected);
        // Holds for every case, the unchanged one included: whatever was there before, the file
        // ends up equal to the embedded copy.
        EXPECT_EQ(readFile(path), embedded);
        // Nothing else is left behind in the run directory.
        EXPECT_EQ(QDir(run.path()).entryList(QDir::Files), QStringList{kHelpFileName});
    }
}

TEST(HelpFile, EqualFileIsNotRewritten)
{
    QTemporaryDir run;
    const QString path = helpFilePath(run.path());
    ASSERT_EQ(ensureHelpFile(run.path()), EnsureResult::Written);
    // Backdated by three days, so a rewrite would show as a jump to the present even when both
    // calls run within the same second.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Read back from the disk instead of using old, so rounding of times by the file system cannot
    // upset the comparison.
    const qint64 before = QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();
    EXPECT_EQ(ensureHelpFile(run.path()), EnsureResult::Unchanged);
    EXPECT_EQ(QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(), before);
}

TEST(HelpFile, UnwritableRunDirectoryIsReportedAsFailure)
{
    QTemporaryDir root;
    // The parent exists but this folder does not, so the file cannot be created in it; the result
    // must be WriteFailed, and no file may appear there.
    const QString missingRun = root.path() + QStringLiteral("/没有的文件夹");
    EXPECT_EQ(ensureHelpFile(missingRun), EnsureResult::WriteFailed);
    EXPECT_FALSE(QFileInfo::exists(helpFilePath(missingRun)));
}
