// The settings object on set.dll: defaults for missing and damaged values,
// clamping that reads without writing, the one explicit write-back, setters
// that write through and signal once, and the password that is never in use
// unless stored.
#include "platform/gbk.h"
#include "preferences/reference_lists.h"
#include "preferences/workstation_settings.h"
#include "support/files.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::settings;
using Key = WorkstationSettings::Key;

namespace {

// A settings file in a folder of its own, which goes away with the object. Nothing exists at the
// path until write is called, so a test that skips write runs on a missing file. Text is stored as
// GBK, while bytes gives the raw content for comparisons that must notice any change.
struct SettingsFile {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/set.dll"); }
    void write(const QString& text) { test::writeFile(path(), gbk::fromUnicode(text)); }
    QByteArray bytes() const { return test::readFile(path()); }
};

// The values in use when the file says nothing. It takes the settings as const, so checking them
// cannot go through a setter.
void expectDefaults(const WorkstationSettings& v)
{
    EXPECT_EQ(v.reportTitle(), QStringLiteral("XX医院超声影像报告单"));
    EXPECT_FALSE(v.a4Paper());
    EXPECT_TRUE(v.colourReport());
    EXPECT_TRUE(v.captureCard());
    EXPECT_EQ(v.reportFontSize(), 10);
    EXPECT_EQ(v.number(Key::TemplateFolderFontSize), 10);
    EXPECT_EQ(v.number(Key::TemplateWindowFontSize), 10);
    // Left, top, width and height. The width of 458 and the height of 343 are also the upper
    // limits that larger stored values are cut down to.
    EXPECT_EQ(v.captureRegion(), QRect(0, 0, 458, 343));
    EXPECT_TRUE(v.databasePath().isEmpty());
    EXPECT_TRUE(v.passwordValue().isEmpty());
    EXPECT_EQ(v.addressKind(), QStringLiteral("0"));
    EXPECT_EQ(v.addressLabel(), QStringLiteral("地址"));
    EXPECT_EQ(v.logoShown(), QStringLiteral("默认"));
    EXPECT_EQ(v.logoOffered(), QStringLiteral("默认"));
    EXPECT_EQ(v.logoOwnStored(), QStringLiteral("默认"));
    EXPECT_EQ(v.templateButtonMode(), QStringLiteral("默认"));
    EXPECT_FALSE(v.smallOnly());
}

} // namespace

TEST(WorkstationSettings, MissingFileGivesDefaultsAndWritesNothing)
{
    SettingsFile s;
    // Building the object reads the file, and the getters follow. Neither step may create the
    // file, which the check after them proves.
    const WorkstationSettings settings(s.path());
    expectDefaults(settings);
    EXPECT_FALSE(QFile::exists(s.path()));
    // An unnamed file reads as a missing one (the tool without --settings).
    expectDefaults(WorkstationSettings(QString()));
}

TEST(WorkstationSettings, DamagedFilesGiveDefaults)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    QByteArray noise(64 * 1024, '\0');
    for (char& c : noise)
        c = char(rng.bounded(256));
    // Random bytes without any "[" keep no section the reads could find.
    noise.replace('[', 'x');
    // A title of one mebibyte, then a last line that breaks off after the key name, with neither
    // "=" nor a line end. Such a line sets no value, so the font size below must stay 10.
    const QByteArray longLine = QByteArray("[set]\r\nbgdbt=") + QByteArray(1024 * 1024, 'a') + "\r\nztdx";

    // The third content is a file that exists but is empty, which is a different case from a
    // missing one.
    for (const QByteArray& content : {noise, longLine, QByteArray()}) {
        SettingsFile s;
        test::writeFile(s.path(), content);
        const WorkstationSettings v(s.path());
        EXPECT_EQ(v.captureRegion(), QRect(0, 0, 458, 343));
        EXPECT_EQ(v.reportFontSize(), 10);
        EXPECT_TRUE(v.colourReport());
        // Damaged content is left exactly as found, so that reading cannot make the loss worse.
        EXPECT_EQ(s.bytes(), content);
    }
}

TEST(WorkstationSettings, EmptyTitleGivesDefaultTitle)
{
    SettingsFile s;
    // The key is there but its value is empty, which for the title counts the same as a missing
    // key.
    s.write(QStringLiteral("[set]\r\nbgdbt=\r\n"));
    EXPECT_EQ(WorkstationSettings(s.path()).reportTitle(), QStringLiteral("XX医院超声影像报告单"));
    // Section and key are found without regard to letter case, and the spaces around the value are
    // dropped. write replaces the content and a new object reads it, so the first title plays no
    // part.
    s.write(QStringLiteral("[SET]\r\nBGDBT = 人民医院超声报告单 \r\n"));
    EXPECT_EQ(WorkstationSettings(s.path()).reportTitle(), QStringLiteral("人民医院超声报告单"));
}

TEST(WorkstationSettings, ReadingClampsWithoutWriting)
{
    SettingsFile s;
    s.write(QStringLiteral("[set]\r\njtqzb=-5\r\njtqkd=600\r\njtqdb=7\r\njtqgd=400\r\n"));
    const QByteArray before = s.bytes();
    const WorkstationSettings settings(s.path());
    // Each value is limited on its own: -5 rises to 0, 600 falls to 458, 400 falls to 343, and 7
    // stays. The file lists left, width, top, height, while QRect takes left, top, width, height.
    EXPECT_EQ(settings.captureRegion(), QRect(0, 7, 458, 343));
    // The plain number getter gives the limited value too, not the 600 in the file.
    EXPECT_EQ(settings.number(Key::CaptureWidth), 458);
    EXPECT_EQ(s.bytes(), before);
}

TEST(WorkstationSettings, WriteBackStoresTheClampedValues)
{
    SettingsFile s;
    s.write(QStringLiteral("[set]\r\njtqzb=-5\r\njtqkd=600\r\njtqdb=7\r\njtqgd=400\r\n"));
    WorkstationSettings settings(s.path());
    // The spy has to be in place before the write-back, or a signal sent by it would go unseen.
    QSignalSpy changed(&settings, &WorkstationSettings::changed);
    settings.writeBackClamped();
    EXPECT_EQ(settings.captureRegion(), QRect(0, 7, 458, 343));
    // The values are replaced where they stand: the order of the lines is kept, and 7, which was
    // within limits, reads as before.
    EXPECT_EQ(s.bytes(), gbk::fromUnicode(QStringLiteral("[set]\r\njtqzb=0\r\njtqkd=458\r\njtqdb=7\r\njtqgd=343\r\n")));
    // The values in use did not change.
    EXPECT_EQ(changed.size(), 0);
}

TEST(WorkstationSettings, WriteBackLeavesValuesWithinLimits)
{
    // Within limits, missing, and font sizes (which have none): nothing to write.
    const QString text = QStringLiteral("[set]\r\njtqzb=10\r\njtqkd=300\r\njtqdb=20\r\nztdx=-3\r\nmbjztdx=99999\r\n");
    SettingsFile s;
    s.write(text);
    WorkstationSettings settings(s.path());
    settings.writeBackClamped();
    // The height is missing from the file, so 343 comes from the default, and the write-back must
    // not add a line for it.
    EXPECT_EQ(settings.captureRegion(), QRect(10, 20, 300, 343));
    // A font size is taken as stored, even a negative one.
    EXPECT_EQ(settings.reportFontSize(), -3);
    EXPECT_EQ(s.bytes(), gbk::fromUnicode(text));

    // With no file there is nothing to correct, so the write-back must not create one.
    SettingsFile missing;
    WorkstationSettings(missing.path()).writeBackClamped();
    EXPECT_FALSE(QFile::exists(missing.path()));
}

TEST(WorkstationSettings, Values)
{
    // The file text is a UTF-8 literal that write turns into GBK, and check looks at the object
    // read from it.
    struct Case {
        const char* file;
        std::function<void(const WorkstationSettings&)> check;
    };
    // Address kinds are matched as text: "3" gives 床号, while "9" and "03" give an empty label and
    // not the default one.
    const std::vector<Case> cases = {
        {"[set]\r\nbgdzz=1\r\nbgdlx=1\r\ncjfs=1\r\nztdx=14\r\nzxsxjm=只显示小界面\r\n",
         [](const WorkstationSettings& v) {
             EXPECT_TRUE(v.a4Paper());
             EXPECT_FALSE(v.colourReport());
             EXPECT_EQ(v.reportTypeValue(), QStringLiteral("1"));
             EXPECT_FALSE(v.captureCard());
             EXPECT_EQ(v.reportFontSize(), 14);
             EXPECT_TRUE(v.smallOnly());
         }},
        {"[set]\r\nbgdzz=2\r\nztdx=abc\r\nbgdlx=2\r\nzxsxjm=1\r\n",
         [](const WorkstationSettings& v) {
             // Paper is A4 for the stored "1"; another value such as "2" leaves it off.
             EXPECT_FALSE(v.a4Paper());
             // Text without a leading number reads as 0. The default of 10 is for a missing key
             // and does not step in here.
             EXPECT_EQ(v.reportFontSize(), 0);
             // Any stored report type but the empty one is not colour; the
             // composer gets the text as stored.
             EXPECT_FALSE(v.colourReport());
             EXPECT_EQ(v.reportTypeValue(), QStringLiteral("2"));
             // The small window needs its own wording in the file, 只显示小界面, so a plain "1" does not
             // switch it on.
             EXPECT_FALSE(v.smallOnly());
         }},
        {"[set]\r\nztdx=12abc\r\nmbcztdx=11\r\nxsanniu=显示\r\n",
         [](const WorkstationSettings& v) {
             // The leading digits count and the rest is ignored, so "12abc" gives 12.
             EXPECT_EQ(v.reportFontSize(), 12);
             EXPECT_EQ(v.number(Key::TemplateWindowFontSize), 11);
             EXPECT_TRUE(v.templateButtonShown());
         }},
        {"[dz]\r\ndzh=3\r\n", [](const WorkstationSettings& v) { EXPECT_EQ(v.addressLabel(), QStringLiteral("床号")); }},
        {"[dz]\r\ndzh=9\r\n", [](const WorkstationSettings& v) { EXPECT_TRUE(v.addressLabel().isEmpty()); }},
        {"[dz]\r\ndzh=03\r\n", [](const WorkstationSettings& v) { EXPECT_TRUE(v.addressLabel().isEmpty()); }},
        {"[BZTP]\r\nbztp=不显\r\nmctp=自选\r\nmczx=自选\r\n",
         [](const WorkstationSettings& v) {
             // The three logo keys are read independently of each other, so one may say 不显 while
             // the other two say 自选.
             EXPECT_EQ(v.logoShown(), QStringLiteral("不显"));
             EXPECT_EQ(v.logoOffered(), QStringLiteral("自选"));
             EXPECT_EQ(v.logoOwnStored(), QStringLiteral("自选"));
             // The key for the logo shown decides about the picture. It is null here although the
             // other two keys name an own logo.
             EXPECT_TRUE(v.logoPicture().isNull());
         }},
        {"[sjk]\r\nsjkdz=/home/doc/超声.edb\r\n[jcys]\r\ndlmm=abc\r\n",
         [](const WorkstationSettings& v) {
             // The Chinese part of the path has to survive the way through GBK and back.
             EXPECT_EQ(v.databasePath(), QStringLiteral("/home/doc/超声.edb"));
             EXPECT_EQ(v.passwordValue(), QStringLiteral("abc"));
         }},
    };
    for (const Case& c : cases) {
        // The checks sit in lambdas shared by one loop, so the file text is added to a failure to
        // tell which case it was.
        SCOPED_TRACE(c.file);
        SettingsFile s;
        s.write(QString::fromUtf8(c.file));
        c.check(WorkstationSettings(s.path()));
    }
}

TEST(WorkstationSettings, SettersWriteThroughAndSignalOnce)
{
    // One setter and its traces: the key its signal must carry, the section and name where the
    // text must be stored, and a getter check that turns true once the value is in use.
    struct Case {
        Key key;
        std::function<void(WorkstationSettings&)> set;
        QString section, name, stored;
        std::function<bool(const WorkstationSettings&)> inUse;
    };
    // Each case picks a value that differs from the default. With a value equal to the default
    // there would be no change to signal.
    const std::vector<Case> cases = {
        {Key::Paper, [](WorkstationSettings& s) { s.setA4Paper(true); }, kSet, kPaper, QStringLiteral("1"),
         [](const WorkstationSettings& s) { return s.a4Paper(); }},
        {Key::ReportType, [](WorkstationSettings& s) { s.setColourReport(false); }, kSet, kReportType,
         QStringLiteral("1"), [](const WorkstationSettings& s) { return !s.colourReport(); }},
        {Key::CaptureMode, [](WorkstationSettings& s) { s.setCaptureCard(false); }, kSet, kCaptureMode,
         QStringLiteral("1"), [](const WorkstationSettings& s) { return !s.captureCard(); }},
        {Key::ReportFontSize, [](WorkstationSettings& s) { s.setReportFontSize(14); }, kSet, kReportFontSize,
         QStringLiteral("14"), [](const WorkstationSettings& s) { return s.reportFontSize() == 14; }},
        {Key::TemplateFolderFontSize, [](WorkstationSettings& s) { s.setNumber(Key::TemplateFolderFontSize, 9); },
         kSet, kTemplateFolderFontSize, QStringLiteral("9"),
         [](const WorkstationSettings& s) { return s.number(Key::TemplateFolderFontSize) == 9; }},
        {Key::CaptureWidth, [](WorkstationSettings& s) { s.setNumber(Key::CaptureWidth, 300); }, kSet, kCaptureWidth,
         QStringLiteral("300"), [](const WorkstationSettings& s) { return s.captureRegion().width() == 300; }},
        {Key::ShowTemplateButton, [](WorkstationSettings& s) { s.setTemplateButtonMode(QStringLiteral("显示")); },
         kSet, kShowTemplateButton, QStringLiteral("显示"),
         [](const WorkstationSettings& s) { return s.templateButtonShown(); }},
        {Key::ReportTitle, [](WorkstationSettings& s) { s.setReportTitle(QStringLiteral("某医院"), QStringLiteral("某医院")); },
         kSet, kReportTitle, QStringLiteral("某医院"),
         [](const WorkstationSettings& s) { return s.reportTitle() == QStringLiteral("某医院"); }},
        {Key::SmallOnly, [](WorkstationSettings& s) { s.setText(Key::SmallOnly, kSmallOnlyValue); }, kSet, kSmallOnly,
         kSmallOnlyValue, [](const WorkstationSettings& s) { return s.smallOnly(); }},
        {Key::Password, [](WorkstationSettings& s) { EXPECT_TRUE(s.setPasswordValue(QStringLiteral("摘要"))); },
         kDoctors, kPassword, QStringLiteral("摘要"),
         [](const WorkstationSettings& s) { return s.passwordValue() == QStringLiteral("摘要"); }},
        {Key::DatabasePath, [](WorkstationSettings& s) { s.setDatabasePath(QStringLiteral("/数据/超声库.edb")); },
         kDatabase, kDatabasePath, QStringLiteral("/数据/超声库.edb"),
         [](const WorkstationSettings& s) { return s.databasePath() == QStringLiteral("/数据/超声库.edb"); }},
        {Key::AddressKind, [](WorkstationSettings& s) { s.setAddressKind(QStringLiteral("4")); }, kAddress,
         kAddressKind, QStringLiteral("4"), [](const WorkstationSettings& s) { return s.addressLabel() == QStringLiteral("部位"); }},
        {Key::LogoShown, [](WorkstationSettings& s) { s.setLogoShown(kLogoNone); }, kLogo, kLogoShown, kLogoNone,
         [](const WorkstationSettings& s) { return s.logoPicture().isNull(); }},
        {Key::LogoOffered, [](WorkstationSettings& s) { s.setLogoOffered(kLogoOwn); }, kLogo, kLogoOffered, kLogoOwn,
         [](const WorkstationSettings& s) { return s.logoOffered() == kLogoOwn; }},
        {Key::LogoOwnStored, [](WorkstationSettings& s) { s.setLogoOwnStored(kLogoOwn); }, kLogo, kLogoOwnStored,
         kLogoOwn, [](const WorkstationSettings& s) { return s.logoOwnStored() == kLogoOwn; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new file for each case, so no setter finds what another one stored.
        SettingsFile s;
        WorkstationSettings settings(s.path());
        // Guards the case itself: were the value in use already, the checks after the setter would
        // prove nothing.
        EXPECT_FALSE(c.inUse(settings));
        QSignalSpy changed(&settings, &WorkstationSettings::changed);
        c.set(settings);
        EXPECT_TRUE(c.inUse(settings));
        EXPECT_EQ(IniFile(s.path()).readValue(c.section, c.name, QStringLiteral("<none>")), c.stored);
        // Stops the test if there is no signal, because the next line takes the first one out of
        // the spy.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<Key>(), c.key);
        // The same value again: written, but nothing changed.
        s.write(QString());
        // The file was emptied just before, so the text found next can come from this second call
        // alone. The value in use is the same, so the count of signals stays at 1.
        c.set(settings);
        EXPECT_EQ(IniFile(s.path()).readValue(c.section, c.name, QStringLiteral("<none>")), c.stored);
        EXPECT_EQ(changed.size(), 1);
        // A fresh reading sees what was written.
        EXPECT_TRUE(c.inUse(WorkstationSettings(s.path())));
    }
}

TEST(WorkstationSettings, TitleInUseMayDifferFromTheStoredOne)
{
    SettingsFile s;
    WorkstationSettings settings(s.path());
    // The first argument is the text to store and the second the title to use now. Here the stored
    // one is empty while the session goes on with another.
    settings.setReportTitle(QString(), QStringLiteral("超声影像报告单"));
    EXPECT_EQ(settings.reportTitle(), QStringLiteral("超声影像报告单"));
    EXPECT_EQ(IniFile(s.path()).readValue(kSet, kReportTitle, QStringLiteral("<none>")), QString());
    // The title in use lasts as long as the object. A new reading finds the empty value and falls
    // back to the default.
    EXPECT_EQ(WorkstationSettings(s.path()).reportTitle(), QStringLiteral("XX医院超声影像报告单"));
}

TEST(WorkstationSettings, UnwritableFileKeepsOnlyThePasswordAsItWas)
{
    // The folder is missing, so no write can succeed.
    QTemporaryDir dir;
    // The temporary folder exists but the one named inside it does not, so opening the file for
    // writing fails.
    WorkstationSettings settings(dir.filePath(QStringLiteral("无此文件夹/set.dll")));
    QSignalSpy changed(&settings, &WorkstationSettings::changed);
    // The password is taken into use after it has been stored. A failed write therefore returns
    // false, keeps the old value and sends no signal.
    EXPECT_FALSE(settings.setPasswordValue(QStringLiteral("摘要")));
    EXPECT_TRUE(settings.passwordValue().isEmpty());
    EXPECT_EQ(changed.size(), 0);
    // Other choices go on for the session, unsaved.
    EXPECT_FALSE(settings.setText(Key::Paper, QStringLiteral("1")));
    EXPECT_TRUE(settings.a4Paper());
    // The one signal comes from the paper setting, since the password sent none.
    EXPECT_EQ(changed.size(), 1);
}

TEST(WorkstationSettings, KeyTableKeepsTheFileNames)
{
    // Names, sections and defaults exactly as older versions stored them.
    struct Row {
        // The expected names are spelled out as literals instead of using the constants, so that a
        // changed constant fails here rather than losing the values in existing files.
        Key key;
        const char* section;
        const char* name;
    };
    const Row rows[] = {
        {Key::ShowTemplateButton, "set", "xsanniu"}, {Key::ReportFontSize, "set", "ztdx"},
        {Key::TemplateFolderFontSize, "set", "mbjztdx"}, {Key::TemplateWindowFontSize, "set", "mbcztdx"},
        {Key::ReportTitle, "set", "bgdbt"}, {Key::Paper, "set", "bgdzz"}, {Key::ReportType, "set", "bgdlx"},
        {Key::CaptureLeft, "set", "jtqzb"}, {Key::CaptureWidth, "set", "jtqkd"}, {Key::CaptureTop, "set", "jtqdb"},
        {Key::CaptureHeight, "set", "jtqgd"}, {Key::CaptureMode, "set", "cjfs"}, {Key::SmallOnly, "set", "zxsxjm"},
        {Key::Password, "jcys", "dlmm"}, {Key::DatabasePath, "sjk", "sjkdz"}, {Key::AddressKind, "dz", "dzh"},
        {Key::LogoShown, "BZTP", "bztp"}, {Key::LogoOffered, "BZTP", "mctp"}, {Key::LogoOwnStored, "BZTP", "mczx"},
    };
    // A key added to the settings without a row here fails at this line, so the table cannot fall
    // behind.
    ASSERT_EQ(std::size(rows), size_t(WorkstationSettings::kKeyCount));
    for (const Row& r : rows) {
        const WorkstationSettings::KeySpec& spec = WorkstationSettings::spec(r.key);
        // This comparison minds letter case, although the file does not: "BZTP" for the section
        // and "bztp" for the name must stay as they are.
        EXPECT_EQ(spec.section, QString::fromUtf8(r.section)) << r.name;
        EXPECT_EQ(spec.name, QString::fromUtf8(r.name)) << r.name;
    }
}

// The lists the window reads from the same file.
TEST(WorkstationSettingsLists, Values)
{
    // Expected lists for one file text, together with the examining doctors' value as it is
    // stored, without any tidying.
    struct Case {
        const char* file;
        QStringList departments;
        QStringList examiners;
        const char* examinersStored;
    };
    // A § at the end adds no name, but an empty piece between two names is kept for examining
    // doctors: "王医生§§李医生" gives three entries. Referring doctors are treated differently, their
    // list skips it. In the last case the line with "=" and no name makes no department.
    const Case cases[] = {
        {"[jcys]\r\njcysxm=王医生§李医生§\r\n", {}, {QStringLiteral("王医生"), QStringLiteral("李医生")}, "王医生§李医生§"},
        {"[jcys]\r\njcysxm=王医生§§李医生\r\n", {}, {QStringLiteral("王医生"), QString(), QStringLiteral("李医生")},
         "王医生§§李医生"},
        {"[sjks]\r\n内科=张医生§\r\n=\r\n外科=\r\n", {QStringLiteral("内科"), QStringLiteral("外科")}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsFile s;
        s.write(QString::fromUtf8(c.file));
        WorkstationSettings settings(s.path());
        // The lists are built on the file object of the settings, so both work on one set.dll.
        const ReferenceLists lists(settings.file());
        EXPECT_EQ(lists.departments(), c.departments);
        EXPECT_EQ(lists.examiners(), c.examiners);
        EXPECT_EQ(lists.examinersStored(), QString::fromUtf8(c.examinersStored));
    }
}

TEST(WorkstationSettingsLists, ManyDepartmentsAreAllLoaded)
{
    // Far more names than the 255 bytes older versions could list.
    QString text = QStringLiteral("[sjks]\r\n");
    QStringList expected;
    // The names alone come to 1290 bytes in GBK: 200 times four for 科室, and 490 digits for the
    // numbers 0 to 199.
    for (int i = 0; i < 200; ++i) {
        expected << QStringLiteral("科室%1").arg(i);
        text += expected.last() + QStringLiteral("=\r\n");
    }
    SettingsFile s;
    s.write(text);
    WorkstationSettings settings(s.path());
    // Comparing whole lists checks the order as well as the count; it must be the order of the
    // lines in the file.
    EXPECT_EQ(ReferenceLists(settings.file()).departments(), expected);
}
