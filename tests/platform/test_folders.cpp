/*
 * Checks the file and folder helpers on real temporary folders, mostly by what is on disk
 * afterwards and not only by the returned bool. The recurring rule is that a failed call leaves
 * the old data in place and a successful one leaves no temporary file behind. Links, folders in
 * the place of files and missing parents are set up on purpose, as these are the cases where a
 * simple existence check gives the wrong answer.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wolan;

namespace {

// Returns a bool so that the ASSERT stands in the test itself and stops it when the preparation
// fails. Comparing the count also catches a short write.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker text keeps an unreadable file apart from an empty one, which the tests that write
// empty content depend on.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(Folders, DesktopAndDocumentsAreTheUsersFolders)
{
    EXPECT_EQ(folders::desktop(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(folders::documents(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_FALSE(folders::desktop().isEmpty());
}

// Two levels are missing at first, so parents must be made too. The second call on the same path
// succeeds without emptying the folder, as the kept file shows.
TEST(Folders, EnsureDirMakesMissingFoldersAndKeepsExistingOnes)
{
    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("工作站附属文件/内层"));
    EXPECT_TRUE(folders::ensureDir(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    ASSERT_TRUE(writeFile(nested + QStringLiteral("/keep.txt"), "kept"));
    EXPECT_TRUE(folders::ensureDir(nested));
    EXPECT_EQ(contentOf(nested + QStringLiteral("/keep.txt")), QByteArray("kept"));

    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_FALSE(folders::ensureDir(file)) << "a file is in the way";
    EXPECT_FALSE(folders::ensureDir(QString()));
}

TEST(Folders, MoveReplacingCopiesOverTheTargetThenDeletesTheSource)
{
    QTemporaryDir run;
    const QString from = run.filePath(QStringLiteral("set.dll"));
    const QString to = run.filePath(QStringLiteral("sub/set.dll"));
    ASSERT_TRUE(QDir(run.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(writeFile(from, "new settings"));
    // The old target is longer than the new content, so overwriting it without cutting it off
    // would leave a visible tail.
    ASSERT_TRUE(writeFile(to, "older settings that were longer"));

    EXPECT_TRUE(folders::moveReplacing(from, to));
    EXPECT_EQ(contentOf(to), QByteArray("new settings"));
    EXPECT_FALSE(QFileInfo::exists(from));
    // Hidden files are listed as well, because a temporary file may have a name starting with a
    // dot.
    EXPECT_EQ(QDir(run.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("set.dll")}))
        << "no temporary file is left behind";
}

TEST(Folders, MoveReplacingIntoAnEmptyPlaceAndOfLargeFiles)
{
    QTemporaryDir run;
    // The odd 17 bytes beyond 3 MiB make sure the last block of a copy in blocks is a partial one.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, which fits no power-of-two block size, so swapped or
    // repeated blocks change the content. Offset 0 holds 0, for example, while offset 4096 holds
    // 4096 * 31 % 251 = 221.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 % 251);
    const QString from = run.filePath(QStringLiteral("标志图片.bmp"));
    const QString to = run.filePath(QStringLiteral("moved.bmp"));
    ASSERT_TRUE(writeFile(from, big));
    EXPECT_TRUE(folders::moveReplacing(from, to));
    EXPECT_EQ(contentOf(to), big);
    EXPECT_FALSE(QFileInfo::exists(from));
}

// The source may only go once the target is complete. Each failure here is followed by a look at
// the source, and the missing parent folder must not be made silently.
TEST(Folders, FailedMoveLeavesTheSourceInPlace)
{
    QTemporaryDir run;
    const QString from = run.filePath(QStringLiteral("set.dll"));
    ASSERT_TRUE(writeFile(from, "settings"));

    EXPECT_FALSE(folders::moveReplacing(from, run.filePath(QStringLiteral("no such folder/set.dll"))));
    EXPECT_EQ(contentOf(from), QByteArray("settings"));

    // A folder where the target file should be cannot be replaced.
    ASSERT_TRUE(QDir(run.path()).mkdir(QStringLiteral("busy")));
    EXPECT_FALSE(folders::moveReplacing(from, run.filePath(QStringLiteral("busy"))));
    EXPECT_EQ(contentOf(from), QByteArray("settings"));

    // With no source there must be no target either, not even an empty one.
    EXPECT_FALSE(folders::moveReplacing(run.filePath(QStringLiteral("missing")), run.filePath(QStringLiteral("t"))));
    EXPECT_FALSE(QFileInfo::exists(run.filePath(QStringLiteral("t"))));
}

// Copying and then deleting the source would destroy the only copy here, so the same file must be
// noticed first. The second call spells the path with "/./", which a plain comparison of the two
// strings would miss.
TEST(Folders, MovingAFileOntoItselfKeepsIt)
{
    QTemporaryDir run;
    const QString path = run.filePath(QStringLiteral("set.dll"));
    ASSERT_TRUE(writeFile(path, "settings"));
    EXPECT_TRUE(folders::moveReplacing(path, path));
    EXPECT_TRUE(folders::moveReplacing(path, run.path() + QStringLiteral("/./set.dll")));
    EXPECT_EQ(contentOf(path), QByteArray("settings"));
}

TEST(Folders, RemoveIfExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("临时库.edb"));
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_TRUE(folders::removeIfExists(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(folders::removeIfExists(file)) << "nothing there is fine";

    // An existence check follows the link and reports nothing there, because its target was never
    // made. The link itself still has to be removed, and isSymLink looks at the link, not at its
    // target.
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
    EXPECT_TRUE(folders::removeIfExists(dangling));
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Only files and links are removed; a folder, even an empty one, is refused and stays.
    EXPECT_FALSE(folders::removeIfExists(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Folders, WriteWholeFileReplacesTheContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("个人模板.txt"));
    ASSERT_TRUE(writeFile(path, "a much longer old content than the new one"));
    EXPECT_TRUE(folders::writeWholeFile(path, QByteArray("new\r\n")));
    EXPECT_EQ(contentOf(path), QByteArray("new\r\n"));
    // Empty content must leave an empty file, not remove it; contentOf would return its marker for
    // a missing one.
    EXPECT_TRUE(folders::writeWholeFile(path, QByteArray()));
    EXPECT_EQ(contentOf(path), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_FALSE(folders::writeWholeFile(dir.filePath(QStringLiteral("missing/x.txt")), "x"));
}

// Leftovers are known by the target's full name, a dot and exactly six letters or digits. The
// files to keep each miss by one point: "bak" is too short, "backup1" has seven characters,
// "ab-cde" contains a hyphen, and the last belongs to another file.
TEST(Folders, WriteWholeFileClearsWhatACrashedWriteLeftBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.dll"));
    ASSERT_TRUE(writeFile(path, "old"));
    // A crash between linking the new content and renaming it leaves it
    // under "<name>.XXXXXX"; other files beside it are not ours.
    for (const char* name : {"set.dll.aBbeeK", "set.dll.Q1w2E3"})
        ASSERT_TRUE(writeFile(dir.filePath(QString::fromLatin1(name)), "left"));
    for (const char* name : {"set.dll.bak", "set.dll.backup1", "set.dll.ab-cde", "other.dll.aBbeeK"})
        ASSERT_TRUE(writeFile(dir.filePath(QString::fromLatin1(name)), "keep"));
    EXPECT_TRUE(folders::writeWholeFile(path, QByteArray("new")));
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    // The list is wrapped in parentheses because the macro would otherwise take the commas between
    // its braces as separating arguments.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("other.dll.aBbeeK"), QStringLiteral("set.dll"), QStringLiteral("set.dll.ab-cde"),
                           QStringLiteral("set.dll.backup1"), QStringLiteral("set.dll.bak")}));
}

TEST(Folders, TotalSizeCountsFilesInSubfoldersButNoLinks)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("超声检查图片"));
    EXPECT_EQ(folders::totalSize(root), 0) << "missing folder";
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.hidden")));
    EXPECT_EQ(folders::totalSize(root), 0) << "empty folders";

    ASSERT_TRUE(writeFile(root + QStringLiteral("/1.bmp"), QByteArray(1000, 'x')));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/a/2.bmp"), QByteArray(200, 'x')));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/a/b/3.bmp"), QByteArray(30, 'x')));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/.hidden/4"), QByteArray(4, 'x')));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/.5"), QByteArray(5, 'x')));

    // Links to a big file and to a folder outside are not followed.
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.filePath(QStringLiteral("big")), QByteArray(100000, 'x')));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("big")), root + QStringLiteral("/link.bmp")));
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/linked folder")));

    // The sizes differ by digit, so a wrong sum names the file at fault: 1239 is right, and 1235
    // would mean the file in the hidden folder was missed. Following either link would add 100000.
    EXPECT_EQ(folders::totalSize(root), 1000 + 200 + 30 + 4 + 5);
}
