// Start-up in a temporary run directory: files of older versions moved,
// left-overs deleted, the default template, the launcher, the temporary
// database, the layout choice and the logo; shutdown's clean-up.
#include "app/startup.h"
#include "platform/gbk.h"
#include "platform/record_store.h"
#include "preferences/logo_picture.h"
#include "records/schema.h"
#include "support/run_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

using namespace wolan;
using wolan::test::RunDir;
using wolan::test::readFile;
using wolan::test::writeFile;

namespace {

// Builds the start-up input for a program run from the test's own folder. The data home, the fifth
// member, is left out, so the working files are expected beside the program. The default height of
// 1024 is above the 900 limit and gives the large layout unless a setting says otherwise.
StartupEnvironment environment(const RunDir& dir, int screenHeight = 1024)
{
    // An existing folder is left as it is, so a test can call this again for a second start and
    // still find the first start's files.
    QDir().mkpath(dir.run());
    return {dir.run(), QStringLiteral("wolanws"), dir.desktop(), screenHeight};
}

// Matches by extension and returns names, so a renamed launcher is still listed and a second one
// would show up as an extra entry.
QStringList desktopLaunchers(const RunDir& dir)
{
    return QDir(dir.desktop()).entryList({QStringLiteral("*.desktop")}, QDir::Files);
}

} // namespace

TEST(Startup, FilesOfOlderVersionsReplaceThoseInTheAttachedFolder)
{
    RunDir dir;
    const QStringList moved = {QStringLiteral("set.dll"), QStringLiteral("个人模板.txt"), QStringLiteral("标志图片.bmp")};
    for (const QString& name : moved) {
        // The two copies differ and each carries its file's name, so the check below notices both
        // a wrong winner and contents swapped between files.
        writeFile(dir.inRun(name), "old version " + name.toUtf8());
        writeFile(dir.inAttached(name), "current " + name.toUtf8());
    }
    auto ws = startWorkstation(environment(dir));
    for (const QString& name : moved) {
        // The file must be moved, not copied: one left here would replace the attached file again
        // at the next start.
        EXPECT_FALSE(QFile::exists(dir.inRun(name))) << qPrintable(name);
        EXPECT_EQ(readFile(dir.inAttached(name)), "old version " + name.toUtf8());
    }
}

TEST(Startup, LeftOversInTheRunDirectoryAreDeleted)
{
    RunDir dir;
    const QStringList leftOvers = {
        QStringLiteral("临时图片.bmp"), QStringLiteral("临时图片.jpg"), QStringLiteral("排序库.edb"),
        QStringLiteral("排序库.edt"), QStringLiteral("临时库.edb"), QStringLiteral("临时库.edt"),
    };
    for (const QString& name : leftOvers)
        writeFile(dir.inRun(name), "x");
    // Shares the .edb extension with two of the left-overs, so a clean-up by extension instead of
    // by exact name would fail here.
    writeFile(dir.inRun(QStringLiteral("病人.edb")), "keep");
    auto ws = startWorkstation(environment(dir));
    for (const QString& name : leftOvers)
        EXPECT_FALSE(QFile::exists(dir.inRun(name))) << qPrintable(name);
    EXPECT_TRUE(QFile::exists(dir.inRun(QStringLiteral("病人.edb"))));
}

TEST(Startup, DefaultTemplateIsWrittenOnlyWhenMissing)
{
    RunDir dir;
    auto ws = startWorkstation(environment(dir));
    const QByteArray bytes = readFile(dir.inAttached(QStringLiteral("个人模板.txt")));
    // Size and MD5 pin the template byte for byte, GBK encoding and CRLF line ends included; a
    // change to the default text needs both values updated.
    EXPECT_EQ(bytes.size(), 742);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(),
              QByteArray("fa697c5c82a468f8c8ac0a3206a3bcef"));
    EXPECT_TRUE(gbk::toUnicode(bytes).startsWith(QStringLiteral("[肝脏]\r\n正常=肝脏形态大小正常")));
    shutDownWorkstation(*ws);

    // An existing file, even an empty one, stays as it is.
    writeFile(dir.inAttached(QStringLiteral("个人模板.txt")), QByteArray());
    // The empty file shows that existence decides, not size: a start that tested for zero bytes
    // would write the 742 bytes again.
    auto again = startWorkstation(environment(dir));
    EXPECT_TRUE(readFile(dir.inAttached(QStringLiteral("个人模板.txt"))).isEmpty());
}

TEST(Startup, LauncherIsMadeOnceAndNotAgain)
{
    RunDir dir;
    auto ws = startWorkstation(environment(dir));
    ASSERT_EQ(desktopLaunchers(dir), QStringList{QStringLiteral("沃岚超声工作站.desktop")});
    const QByteArray first = readFile(dir.desktop() + QStringLiteral("/沃岚超声工作站.desktop"));
    EXPECT_TRUE(first.contains(dir.run().toUtf8() + "/wolanws"));
    shutDownWorkstation(*ws);

    // Renamed by the user: it still points to the program, so none is added.
    QFile::rename(dir.desktop() + QStringLiteral("/沃岚超声工作站.desktop"),
                  dir.desktop() + QStringLiteral("/超声.desktop"));
    // The launcher's first name is free again, so a check by file name alone would make a second
    // one; only its content can show that it exists.
    auto again = startWorkstation(environment(dir));
    EXPECT_EQ(desktopLaunchers(dir), QStringList{QStringLiteral("超声.desktop")});
}

TEST(Startup, TemporaryDatabaseIsRecreatedAndRemovedAtShutdown)
{
    RunDir dir;
    // This is plain text, not a database, so start-up has to replace the file; opening it could
    // not give the empty table expected below.
    writeFile(dir.inAttached(QStringLiteral("临时库.edb")), "left by a crash");
    writeFile(dir.inAttached(QStringLiteral("排序库.edb")), "left by a crash");
    auto ws = startWorkstation(environment(dir));
    ASSERT_TRUE(ws->tempDatabase);
    EXPECT_EQ(ws->tempDatabase->store().name(), QStringLiteral("临时库"));
    EXPECT_EQ(ws->tempDatabase->rowCount(), 0);
    EXPECT_EQ(ws->tempDatabase->store().fields().size(), schema::fields().size());

    shutDownWorkstation(*ws);
    EXPECT_FALSE(QFile::exists(dir.inAttached(QStringLiteral("临时库.edb"))));
    // Looked at only after shutdown, so this holds whether start-up or shutdown removed the file.
    EXPECT_FALSE(QFile::exists(dir.inAttached(QStringLiteral("排序库.edb"))));
}

TEST(Startup, LayoutFollowsScreenHeightAndSetting)
{
    struct Case { bool smallOnly; int height; Layout expected; };
    // The limit is tested on both sides: 900 is still large, 899 is small. The small-only setting
    // wins at any height, as 1200 shows.
    for (const Case& c : {Case{false, 900, Layout::Large}, Case{false, 899, Layout::Small},
                          Case{true, 1200, Layout::Small}, Case{false, 1080, Layout::Large},
                          Case{false, 768, Layout::Small}}) {
        EXPECT_EQ(chooseLayout(c.smallOnly, c.height), c.expected) << c.height;
    }
    RunDir dir;
    // Written before the start, in GBK. At height 1200 the screen alone would give the large
    // layout, so a small one can come only from this setting.
    writeFile(dir.inAttached(QStringLiteral("set.dll")), gbk::fromUnicode(QStringLiteral("[set]\r\nzxsxjm=只显示小界面\r\n")));
    EXPECT_EQ(startWorkstation(environment(dir, 1200))->layout, Layout::Small);
}

TEST(Startup, LogoFollowsTheSetting)
{
    RunDir dir;
    QDir().mkpath(dir.attached());
    const QString logoFile = dir.inAttached(QStringLiteral("标志图片.bmp"));
    // No logo file exists yet, so the default picture cannot depend on it.
    EXPECT_FALSE(loadLogo(QStringLiteral("默认"), logoFile).isNull());
    EXPECT_TRUE(loadLogo(QStringLiteral("不显"), logoFile).isNull());
    // An unknown setting value gives no logo; it does not fall back to the default one.
    EXPECT_TRUE(loadLogo(QStringLiteral("其他"), logoFile).isNull());
    EXPECT_TRUE(loadLogo(QStringLiteral("自选"), logoFile).isNull()); // missing file
    writeFile(logoFile, "not a picture");
    EXPECT_TRUE(loadLogo(QStringLiteral("自选"), logoFile).isNull());
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(logoFile, "BMP"));
    EXPECT_EQ(loadLogo(QStringLiteral("自选"), logoFile).size(), QSize(40, 30));
}

TEST(Startup, UnusableAttachedFolderStillStarts)
{
    // A file standing where the folder should be: nothing can be written
    // there, yet start-up completes with every default.
    RunDir dir;
    QDir().mkpath(dir.run());
    writeFile(dir.attached(), "not a folder");
    auto ws = startWorkstation(environment(dir));
    ASSERT_TRUE(ws);
    // The pointer stays null when the database cannot be created, so code using it must check
    // first; the shutdown below has to cope with that too.
    EXPECT_FALSE(ws->tempDatabase);
    EXPECT_EQ(ws->settings->reportTitle(), QStringLiteral("XX医院超声影像报告单"));
    shutDownWorkstation(*ws);
}
