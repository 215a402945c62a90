// Start-up values read from set.dll: defaults, the clamping of the capture
// region with its write-back, lists, and files that are damaged or missing.
#include "app/settings.h"
#include "platform/gbk.h"
#include "support/files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::settings;

namespace {

// Each instance has its own temporary folder, removed with it, and holds no set.dll until write()
// is called. Text is stored as GBK, so Chinese values pass through the same decoding as in real
// use.
struct SettingsFile {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/set.dll"); }
    void write(const QString& text) { test::writeFile(path(), gbk::fromUnicode(text)); }
    StartupValues read()
    {
        // A new IniFile for each read, so that a second write() in the same test is picked up from
        // disk.
        IniFile file(path());
        return readStartupValues(file);
    }
};

void expectDefaults(const StartupValues& v)
{
    EXPECT_EQ(v.reportTitle, QStringLiteral("XX医院超声影像报告单"));
    EXPECT_FALSE(v.a4Paper);
    EXPECT_TRUE(v.colourReport);
    EXPECT_TRUE(v.captureCard);
    EXPECT_EQ(v.reportFontSize, 10);
    EXPECT_EQ(v.templateFolderFontSize, 10);
    EXPECT_EQ(v.templateWindowFontSize, 10);
    // These numbers are also the upper limits for width and height, as the clamping test shows.
    EXPECT_EQ(v.captureRegion, QRect(0, 0, 458, 343));
    EXPECT_TRUE(v.databasePath.isEmpty());
    EXPECT_TRUE(v.passwordValue.isEmpty());
    EXPECT_EQ(v.addressLabel, QStringLiteral("地址"));
    EXPECT_EQ(v.logoShown, QStringLiteral("默认"));
    EXPECT_EQ(v.showTemplateButton, QStringLiteral("默认"));
    EXPECT_FALSE(v.smallOnly);
    EXPECT_TRUE(v.examiningDoctors.isEmpty());
    EXPECT_TRUE(v.departments.isEmpty());
}

} // namespace

TEST(StartupValues, MissingFileGivesDefaultsAndWritesNothing)
{
    SettingsFile s;
    expectDefaults(s.read());
    // Filling in the default region must not count as a correction, or the write-back would create
    // the file here.
    EXPECT_FALSE(QFile::exists(s.path()));
}

TEST(StartupValues, DamagedFilesGiveDefaults)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    QByteArray noise(64 * 1024, '\0');
    for (char& c : noise)
        c = char(rng.bounded(256));
    // Random bytes without any "[" keep no section the reads could find.
    noise.replace('[', 'x');
    // The last line has neither "=" nor a line end, so ztdx has no value and the font size stays
    // at 10. The long line does give bgdbt a value, which is why the loop below does not compare
    // the title.
    const QByteArray longLine = QByteArray("[set]\r\nbgdbt=") + QByteArray(1024 * 1024, 'a') + "\r\nztdx";

    for (const QByteArray& content : {noise, longLine, QByteArray()}) {
        SettingsFile s;
        test::writeFile(s.path(), content);
        const StartupValues v = s.read();
        EXPECT_EQ(v.captureRegion, QRect(0, 0, 458, 343));
        EXPECT_EQ(v.reportFontSize, 10);
        EXPECT_TRUE(v.colourReport);
    }
}

TEST(StartupValues, EmptyTitleGivesDefaultTitle)
{
    SettingsFile s;
    s.write(QStringLiteral("[set]\r\nbgdbt=\r\n"));
    EXPECT_EQ(s.read().reportTitle, QStringLiteral("XX医院超声影像报告单"));
    // Section and key are found in capitals too, and the blanks around "=" and at the end of the
    // value are dropped.
    s.write(QStringLiteral("[SET]\r\nBGDBT = 人民医院超声报告单 \r\n"));
    EXPECT_EQ(s.read().reportTitle, QStringLiteral("人民医院超声报告单"));
}

// The file lists left, width, top, height, but QRect takes left, top, width, height. Left -5
// becomes 0, width 600 becomes 458, top 7 stays and height 400 becomes 343. Each value is limited
// by itself: the height keeps its full 343 although the top is 7.
TEST(StartupValues, CaptureRegionIsClampedAndWrittenBack)
{
    SettingsFile s;
    s.write(QStringLiteral("[set]\r\njtqzb=-5\r\njtqkd=600\r\njtqdb=7\r\njtqgd=400\r\n"));
    EXPECT_EQ(s.read().captureRegion, QRect(0, 7, 458, 343));
    // Opened after read(), so these values come from the corrected file and not from the returned
    // struct.
    IniFile file(s.path());
    EXPECT_EQ(file.readValue(kSet, kCaptureLeft), QStringLiteral("0"));
    EXPECT_EQ(file.readValue(kSet, kCaptureWidth), QStringLiteral("458"));
    EXPECT_EQ(file.readValue(kSet, kCaptureTop), QStringLiteral("7"));
    EXPECT_EQ(file.readValue(kSet, kCaptureHeight), QStringLiteral("343"));
}

TEST(StartupValues, RegionWithinLimitsIsNotWritten)
{
    SettingsFile s;
    const QString text = QStringLiteral("[set]\r\njtqzb=10\r\njtqkd=300\r\njtqdb=20\r\njtqgd=200\r\n");
    s.write(text);
    EXPECT_EQ(s.read().captureRegion, QRect(10, 20, 300, 200));
    // Comparing the whole file catches even a rewrite that would store the same numbers.
    EXPECT_EQ(test::readFile(s.path()), gbk::fromUnicode(text));
}

TEST(StartupValues, Values)
{
    // One row is a whole settings file and the check for the values it sets. Each row gets a fresh
    // folder, so nothing carries over from the row before.
    struct Case {
        const char* file;
        std::function<void(const StartupValues&)> check;
    };
    const std::vector<Case> cases = {
        {"[jcys]\r\njcysxm=王医生§李医生§\r\n",
         [](const StartupValues& v) {
             // The "§" after the last name adds no empty entry, while the stored text keeps it. In
             // the next row a doubled "§" between names does give an empty entry, so positions in
             // the list are kept.
             EXPECT_EQ(v.examiningDoctors, (QStringList{QStringLiteral("王医生"), QStringLiteral("李医生")}));
             EXPECT_EQ(v.examiningDoctorsStored, QStringLiteral("王医生§李医生§"));
         }},
        {"[jcys]\r\njcysxm=王医生§§李医生\r\n",
         [](const StartupValues& v) {
             EXPECT_EQ(v.examiningDoctors, (QStringList{QStringLiteral("王医生"), QString(), QStringLiteral("李医生")}));
         }},
        {"[set]\r\nbgdzz=1\r\nbgdlx=1\r\ncjfs=1\r\nztdx=14\r\nzxsxjm=只显示小界面\r\n",
         [](const StartupValues& v) {
             // The stored flags do not all point the same way: 1 turns A4 paper on, but turns the
             // colour report and the capture card off.
             EXPECT_TRUE(v.a4Paper);
             EXPECT_FALSE(v.colourReport);
             EXPECT_FALSE(v.captureCard);
             EXPECT_EQ(v.reportFontSize, 14);
             EXPECT_TRUE(v.smallOnly);
         }},
        {"[set]\r\nbgdzz=2\r\nztdx=abc\r\n",
         [](const StartupValues& v) {
             EXPECT_FALSE(v.a4Paper);
             // The default of 10 is for a missing value only; text that is not a number gives 0,
             // so code using the size can meet a zero.
             EXPECT_EQ(v.reportFontSize, 0);
         }},
        {"[dz]\r\ndzh=3\r\n", [](const StartupValues& v) { EXPECT_EQ(v.addressLabel, QStringLiteral("床号")); }},
        {"[dz]\r\ndzh=9\r\n", [](const StartupValues& v) { EXPECT_TRUE(v.addressLabel.isEmpty()); }},
        {"[BZTP]\r\nbztp=不显\r\nmctp=自选\r\nmczx=自选\r\n",
         [](const StartupValues& v) {
             EXPECT_EQ(v.logoShown, QStringLiteral("不显"));
             EXPECT_EQ(v.logoOffered, QStringLiteral("自选"));
             EXPECT_EQ(v.logoOwnStored, QStringLiteral("自选"));
         }},
        {"[sjks]\r\n内科=张医生§\r\n=\r\n外科=\r\n",
         [](const StartupValues& v) {
             // Department names are the keys of the section, kept in file order. An empty value
             // still counts, as for 外科, but a line with an empty key is skipped.
             EXPECT_EQ(v.departments, (QStringList{QStringLiteral("内科"), QStringLiteral("外科")}));
         }},
        {"[sjk]\r\nsjkdz=/home/doc/超声.edb\r\n[jcys]\r\ndlmm=abc\r\n",
         [](const StartupValues& v) {
             EXPECT_EQ(v.databasePath, QStringLiteral("/home/doc/超声.edb"));
             // The password value is handed on just as stored, with no decoding at this stage.
             EXPECT_EQ(v.passwordValue, QStringLiteral("abc"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsFile s;
        // The literals are UTF-8 in the source and must become a QString first, as write() then
        // encodes them as GBK.
        s.write(QString::fromUtf8(c.file));
        c.check(s.read());
    }
}

TEST(StartupValues, ManyDepartmentsAreAllLoaded)
{
    // Far more names than the 255 bytes older versions could list.
    QString text = QStringLiteral("[sjks]\r\n");
    // In GBK each 科室 takes 4 bytes and the numbers 0 to 199 take 490 digits, so the names alone
    // come to 1290 bytes. The comparison also fixes their order.
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        expected << QStringLiteral("科室%1").arg(i);
        text += expected.last() + QStringLiteral("=\r\n");
    }
    SettingsFile s;
    s.write(text);
    EXPECT_EQ(s.read().departments, expected);
}
