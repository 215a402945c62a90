/*
 * Exercises IniFile on a real file in a temporary folder, and splitList and joinList on plain
 * strings. The tests put raw bytes on disk, call IniFile and compare either the value it returns
 * or the exact bytes it leaves. Reading is lenient: odd lines are skipped and a missing file acts
 * like an empty one. Writing is strict: it touches as few bytes as possible, refuses text that
 * would not fit on one line, and leaves the old file whole when it fails.
 */
#include "platform/gbk.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace wolan;

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// File content as it lies on disk: the UTF-8 literal in GBK.
QByteArray g(const char* utf8)
{
    return gbk::fromUnicode(u(utf8));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. put and
// content go around IniFile to set and see the raw bytes, which keeps an error in its reader from
// hiding one in its writer.
class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("set.dll")); }

    // A failed ASSERT leaves only this helper; the calling test runs on and is marked as failed.
    void put(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A missing file gives the same empty result as an empty one, so tests that care about the
    // difference ask QFile::exists.
    QByteArray content() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are included so that a leftover temporary file shows up even if its name starts
    // with a dot.
    QStringList filesInDir() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

} // namespace

// The default is returned only for a key that is not there. A key with an empty value gives the
// empty string, and so does a request with an empty section or key name.
TEST_F(IniFileTest, ReadsValues)
{
    struct Case {
        const char* name;
        QByteArray file;
        const char* section;
        const char* key;
        const char* defaultValue;
        const char* expected;
    };
    // Where names repeat, the first match wins, but a key missing from the first section of that
    // name is still found in a later one. In the 薦 case, a search by bytes would take 5D for the
    // closing bracket, open a new section and lose k=2. The NUL case passes its length of 24,
    // since building from the literal alone would stop at the first NUL.
    const Case cases[] = {
        {"value", g("[set]\r\nztdx=12\r\n"), "set", "ztdx", "10", "12"},
        {"missing key gives default", g("[set]\r\nztdx=12\r\n"), "set", "bgdbt", "d", "d"},
        {"missing section gives default", g("[set]\r\nztdx=12\r\n"), "jcys", "ztdx", "d", "d"},
        {"key of another section", g("[a]\r\nk=1\r\n[b]\r\nj=2\r\n"), "b", "k", "d", "d"},
        {"empty value is not the default", g("[set]\r\nbgdbt=\r\n"), "set", "bgdbt", "d", ""},
        {"blank value is empty", g("[set]\r\nbgdbt= \t \r\n"), "set", "bgdbt", "d", ""},
        {"empty section name", g("[set]\r\nk=1\r\n"), "", "k", "d", ""},
        {"empty key name", g("[set]\r\nk=1\r\n"), "set", "", "d", ""},
        {"empty names on missing section", QByteArray(), "", "", "d", ""},
        {"names without letter case", g("[SeT]\r\nBgDbT=x\r\n"), "sEt", "bgdbt", "d", "x"},
        {"value trimmed of spaces and tabs", g("[s]\r\n \tk \t= \t a b \t \r\n"), "s", "k", "", "a b"},
        {"full-width spaces kept", g("[s]\r\nk=　值　\r\n"), "s", "k", "", "　值　"},
        {"split at the first =", g("[s]\r\nk=a=b= \r\n"), "s", "k", "", "a=b="},
        {"blank name around =", g("[s]\r\nk = v\r\n"), "s", "k", "", "v"},
        {"header with blanks", g("  [ s ]  \r\nk=v\r\n"), "s", "k", "", "v"},
        {"header text after ]", g("[s] ; note\r\nk=v\r\n"), "s", "k", "", "v"},
        {"names passed with blanks", g("[s]\r\nk=v\r\n"), " s\t", " k ", "", "v"},
        {"Chinese names and value", g("[肝脏]\r\n正常=描述★◎◆结论\r\n"), "肝脏", "正常", "", "描述★◎◆结论"},
        {"] as second byte of a Chinese character",
         // 薦 is CB 5D in GBK: its second byte is "]"
         g("[s]\r\n[薦\r\nk=2\r\n"), "s", "k", "", "2"},
        {"list value", g("[jcys]\r\njcysxm=张三§§李四§\r\n"), "jcys", "jcysxm", "", "张三§§李四§"},
        {"LF-only line ends", g("[a]\nk=1\n[b]\nk=2\n"), "b", "k", "", "2"},
        {"no line end at the end", g("[a]\r\nk=1"), "a", "k", "", "1"},
        {"key above the first section ignored", g("k=0\r\n[a]\r\nj=1\r\n"), "a", "k", "d", "d"},
        {"malformed lines ignored", g("[a]\r\ngarbage\r\n[broken\r\n; k=comment?\r\n\r\nk=1\r\n"), "a", "k", "", "1"},
        {"header without ] is no section", g("[a]\r\n[b\r\nk=1\r\n"), "a", "k", "", "1"},
        {"first of duplicate keys", g("[a]\r\nk=1\r\nK=2\r\n"), "a", "k", "", "1"},
        {"key of a repeated section", g("[a]\r\nx=1\r\n[b]\r\n[A]\r\nk=2\r\n"), "a", "k", "", "2"},
        {"first section of a repeated one wins", g("[a]\r\nk=1\r\n[a]\r\nk=2\r\n"), "a", "k", "", "1"},
        {"NUL bytes; a line starting with NUL is no header",
         QByteArray("[a]\r\nx=\0\0\0\r\n\0\0[b]\r\nk=7\r\n", 24), "a", "k", "d", "7"},        // Saved by another editor as UTF-8 with a byte-order mark: the first
        // section is still a section and the text is read as UTF-8.
        {"UTF-8 with byte-order mark, first section",
         "\xEF\xBB\xBF" + QByteArray("[set]\r\nbgdbt=超声科\r\n[jcys]\r\njcysxm=张三§\r\n"), "set", "bgdbt", "",
         "超声科"},
        {"UTF-8 with byte-order mark, later section",
         "\xEF\xBB\xBF" + QByteArray("[set]\r\nbgdbt=超声科\r\n[jcys]\r\njcysxm=张三§\r\n"), "jcys", "jcysxm", "",
         "张三§"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.file);
        EXPECT_EQ(IniFile(path()).readValue(u(c.section), u(c.key), u(c.defaultValue)),
                  u(c.expected));
    }
}

TEST_F(IniFileTest, UtfEightFileWithByteOrderMarkIsWrittenBackAsGbk)
{
    const QByteArray utf8 = "\xEF\xBB\xBF" + QByteArray("[set]\r\nbgdbt=超声科\r\nztdx=12\r\n[jcys]\r\njcysxm=张三§\r\n");
    put(utf8);
    IniFile ini(path());
    // The byte-order mark must not stick to the first line, or "[set]" would not be seen as a
    // header.
    EXPECT_EQ(ini.sections(), QStringList({u("set"), u("jcys")}));
    EXPECT_EQ(ini.readInt(u("set"), u("ztdx"), 0), 12);
    // Writing the value it already holds leaves the file alone.
    ASSERT_TRUE(ini.writeValue(u("set"), u("bgdbt"), u("超声科")));
    EXPECT_EQ(content(), utf8);
    // A real change stores the whole file as GBK, every line kept.
    ASSERT_TRUE(ini.writeValue(u("set"), u("ztdx"), u("14")));
    EXPECT_EQ(content(), g("[set]\r\nbgdbt=超声科\r\nztdx=14\r\n[jcys]\r\njcysxm=张三§\r\n"));
    put(utf8);
    // Deleting a key is a real change too and converts the whole file just as writing does.
    ASSERT_TRUE(ini.deleteKey(u("set"), u("ztdx")));
    EXPECT_EQ(content(), g("[set]\r\nbgdbt=超声科\r\n[jcys]\r\njcysxm=张三§\r\n"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndEmptyLists)
{
    // A const object is enough for all the reading calls.
    const IniFile ini(path());
    EXPECT_EQ(ini.readValue("set", "bgdbt", "XX"), "XX");
    EXPECT_EQ(ini.readInt("set", "jtqkd", 458), 458);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.keys("sjks").isEmpty());
    EXPECT_FALSE(QFile::exists(path())) << "reads must not create the file";
}

// Parsing takes an optional sign and then digits up to the first other character, so "12abc" gives
// 12, "1.9" gives 1 and "0x10" gives 0. A value without leading digits gives 0, not the default,
// full-width digits do not count, and numbers too large for an int stop at its limits.
TEST_F(IniFileTest, ReadsIntegers)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"458", 458},   {"-5", -5},      {"+7", 7},     {" 42 ", 42},
        {"12abc", 12},  {"abc", 0},      {"", 0},       {"-", 0},
        {"1.9", 1},     {"0x10", 0},     {"００７", 0}, {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        put(g("[set]\r\njtqkd=") + g(c.value) + "\r\n");
        EXPECT_EQ(IniFile(path()).readInt("set", "jtqkd", 343), c.expected);
    }
    // The file of the last case is still in place and holds jtqkd but not jtqgd, so only here is
    // the default returned.
    EXPECT_EQ(IniFile(path()).readInt("set", "jtqgd", 343), 343);
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder)
{
    // The file mixes in what must not be listed: a key above the first header, a section with an
    // empty name and its orphan line, lines without "=" or without a name, and repeats in another
    // letter case.
    put(g("top=1\r\n[set]\r\nztdx=10\r\n[]\r\n=orphan\r\n[sjks]\r\n内科=\r\n外科=王五§\r\n"
          "odd line\r\n=no name\r\n妇产科=\r\n[SET]\r\nbgdbt=x\r\n[Sjks]\r\n外科=again\r\n儿科=\r\n"));
    const IniFile ini(path());
    // Repeated sections are merged under the spelling seen first, so SET and Sjks do not appear
    // again.
    EXPECT_EQ(ini.sections(), QStringList({"set", "sjks"}));
    // The keys of both sjks sections are joined in file order. The second 外科 is dropped and 儿科 is
    // added at the end.
    EXPECT_EQ(ini.keys("SJKS"), QStringList({u("内科"), u("外科"), u("妇产科"), u("儿科")}));
    EXPECT_EQ(ini.keys("set"), QStringList({"ztdx", "bgdbt"}));
    EXPECT_TRUE(ini.keys("none").isEmpty());
    EXPECT_TRUE(ini.keys("").isEmpty());
}

// The 300 section names take 27 to 29 bytes each in GBK, 8590 together, so a list cut at a small
// fixed buffer would come out short. The numbers also reveal sorting, since name 10 must come
// after name 9 and not after name 1.
TEST_F(IniFileTest, ListsEveryNameWholeBeyond255Bytes)
{
    QByteArray file;
    QStringList sections, keys;
    for (int i = 0; i < 300; ++i) {
        sections << u("超声科室名称很长的一个器官") + QString::number(i);
        keys << u("内分泌代谢科门诊") + QString::number(i);
    }
    for (const QString& s : sections)
        file += "[" + gbk::fromUnicode(s) + "]\r\n";
    file += g("[sjks]\r\n");
    for (const QString& k : keys)
        file += gbk::fromUnicode(k) + "=\r\n";
    put(file);
    const IniFile ini(path());
    EXPECT_EQ(ini.sections(), sections + QStringList{"sjks"});
    EXPECT_EQ(ini.keys("sjks"), keys);
}

TEST_F(IniFileTest, ReadsLongValuesWhole)
{
    QString value;
    // Half of the characters take one byte and half take two: 4000 + 8000 = 12000 bytes, above the
    // limit asserted below.
    for (int i = 0; i < 8000; ++i)
        value += (i % 2) ? u("肝") : u("a");
    ASSERT_GT(gbk::byteLength(value), 10'239);
    put(g("[肝脏]\r\n正常=") + gbk::fromUnicode(value) + g("\r\n其他=1\r\n"));
    const IniFile ini(path());
    EXPECT_EQ(ini.readValue(u("肝脏"), u("正常")), value);
    EXPECT_EQ(ini.readValue(u("肝脏"), u("其他")), "1");
}

TEST_F(IniFileTest, SurvivesAOneMegabyteLine)
{
    // This line has no "=", so it is no key, yet a write has to keep it. It also ends the file
    // without a line end, which must not be added when another line changes.
    const QByteArray big(1 << 20, 'x');
    // Each character takes two bytes, so 1 << 19 of them make one megabyte, and the value read
    // back has 1 << 19 characters.
    const QByteArray bigChinese = g("声").repeated(1 << 19);
    put("[a]\r\n" + big + "\r\nhuge=" + bigChinese + "\r\nk=v\r\n" + big);
    IniFile ini(path());
    EXPECT_EQ(ini.readValue("a", "k"), "v");
    EXPECT_EQ(ini.readValue("a", "huge").size(), 1 << 19);
    EXPECT_EQ(ini.keys("a"), QStringList({"huge", "k"}));
    ASSERT_TRUE(ini.writeValue("a", "k", "w"));
    EXPECT_EQ(content(), "[a]\r\n" + big + "\r\nhuge=" + bigChinese + "\r\nk=w\r\n" + big);
}

TEST_F(IniFileTest, RandomBytesReadWithoutHarmAndKeepTheirBytesOnWrite)
{
    // With a fixed seed the same 20 files are made on each run.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        QByteArray bytes(1 + int(random.bounded(64 * 1024)), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        put(bytes);
        IniFile ini(path());
        // The values are not compared; these reads only have to get through sections and keys made
        // of noise.
        for (const QString& s : ini.sections())
            for (const QString& k : ini.keys(s))
                ini.readValue(s, k);
        EXPECT_EQ(ini.readValue(u("新科室"), "k", "d"), "d");
        EXPECT_EQ(ini.readInt(u("新科室"), "k", 5), 5);
        ASSERT_TRUE(ini.writeValue(u("新科室"), "k", u("值")));
        EXPECT_EQ(ini.readValue(u("新科室"), "k", "d"), u("值"));
        // A new section goes after the existing bytes, so these must still be the start of the
        // file. Decoding and encoding the whole file again would fail here, because bytes that are
        // not valid GBK turn into U+FFFD and do not come back.
        EXPECT_TRUE(content().startsWith(bytes)) << "round " << round;
    }
}

TEST_F(IniFileTest, WritesAndDeletes)
{
    using Op = std::function<bool(IniFile&)>;
    // Each helper returns a call to be run later on the case's own IniFile. The lambdas copy bare
    // pointers, which stay valid because the cases pass string literals.
    auto write = [](const char* s, const char* k, const char* v) -> Op {
        return [=](IniFile& ini) { return ini.writeValue(u(s), u(k), u(v)); };
    };
    auto deleteKey = [](const char* s, const char* k) -> Op {
        return [=](IniFile& ini) { return ini.deleteKey(u(s), u(k)); };
    };
    auto deleteSection = [](const char* s) -> Op {
        return [=](IniFile& ini) { return ini.deleteSection(u(s)); };
    };
    // This content serves as a marker and is compared by value, so it lets the table tell "no
    // file" from "empty file".
    const QByteArray missing = QByteArray("<missing>");
    struct Case {
        const char* name;
        QByteArray before; // `missing`: no file
        Op op;
        QByteArray after;  // `missing`: still no file
    };
    // Writing and deleting treat repeats differently: a write replaces the first matching key, a
    // new key goes into the last section of that name, and a delete removes every match. A new key
    // follows the section's last key line, so blank lines and notes before the next header stay
    // there. Replacing "  BgDbT = old " gives "  BgDbT=new": the indent and the case of the name
    // stay, the blanks around "=" go. A changed last line gains CR LF, while untouched lines keep
    // LF.
    const Case cases[] = {
        {"creates the file", missing, write("set", "ztdx", "12"), g("[set]\r\nztdx=12\r\n")},
        {"fills an empty file", QByteArray(), write("set", "ztdx", "12"), g("[set]\r\nztdx=12\r\n")},
        {"GBK content", missing, write("肝脏", "正常", "描述★◎◆结论 €𠀀"),
         g("[肝脏]\r\n正常=描述★◎◆结论 €𠀀\r\n")},
        {"new section at the end", g("[a]\r\nx=1\r\n"), write("b", "k", "v"),
         g("[a]\r\nx=1\r\n[b]\r\nk=v\r\n")},
        {"new section after a last line without line end", g("[a]\r\nx=1"), write("b", "k", "v"),
         g("[a]\r\nx=1\r\n[b]\r\nk=v\r\n")},
        {"new key after the section's last key line",
         g("[a]\r\nx=1\r\n\r\n; note\r\n[b]\r\ny=2\r\n"), write("a", "z", "3"),
         g("[a]\r\nx=1\r\nz=3\r\n\r\n; note\r\n[b]\r\ny=2\r\n")},
        {"new key in a section without keys", g("[a]\r\n[b]\r\n"), write("a", "k", "v"),
         g("[a]\r\nk=v\r\n[b]\r\n")},
        {"new key under a header without line end", g("[a]"), write("a", "k", "v"),
         g("[a]\r\nk=v\r\n")},
        {"new key in the last occurrence of a repeated section",
         g("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n[c]\r\n"), write("a", "z", "3"),
         g("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\nz=3\r\n[c]\r\n")},
        {"replaces in place keeping every other byte and the names' case",
         g("junk\n[SeT]\r\n  BgDbT = old \r\nodd line\n[x]\r\nk=1\n"), write("set", "bgdbt", "new"),
         g("junk\n[SeT]\r\n  BgDbT=new\r\nodd line\n[x]\r\nk=1\n")},
        {"replaces the first of duplicate keys", g("[a]\r\nk=1\r\nk=2\r\n"), write("A", "K", "3"),
         g("[a]\r\nk=3\r\nk=2\r\n")},
        {"replaces a last line without line end", g("[a]\r\nk=1"), write("a", "k", "2"),
         g("[a]\r\nk=2\r\n")},
        {"empty value keeps the key", g("[a]\r\nk=v\r\n"), write("a", "k", ""), g("[a]\r\nk=\r\n")},
        {"same value leaves the file as it is", g("[a]\nk = 1\n"), write("a", "k", "1"),
         g("[a]\nk = 1\n")},
        {"names taken without blanks", g("[a]\r\nk=1\r\n"), write(" a ", "\tk ", "v"),
         g("[a]\r\nk=v\r\n")},
        {"value with = [ ] §", missing, write("s", "k", "[x]=y§"), g("[s]\r\nk=[x]=y§\r\n")},
        {"deletes a key", g("[a]\r\nx=1\r\nK=2\r\ny=3\r\n[b]\r\nk=4\r\n"), deleteKey("a", "k"),
         g("[a]\r\nx=1\r\ny=3\r\n[b]\r\nk=4\r\n")},
        {"deletes every occurrence of a key",
         g("[a]\r\nk=1\r\nk=2\r\n[b]\r\nk=3\r\n[A]\r\nK=4"), deleteKey("a", "k"),
         g("[a]\r\n[b]\r\nk=3\r\n[A]\r\n")},
        {"deleting an absent key changes nothing", g("[a]\nx=1"), deleteKey("a", "k"), g("[a]\nx=1")},
        {"deleting from a missing file creates none", missing, deleteKey("a", "k"), missing},
        {"deletes a section with its lines",
         g("top\r\n[a]\r\nx=1\r\n; c\r\n[B]\r\ny=2\r\n\r\n[c]\r\nz=3"), deleteSection("b"),
         g("top\r\n[a]\r\nx=1\r\n; c\r\n[c]\r\nz=3")},
        {"deletes every occurrence of a section", g("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2"),
         deleteSection("A"), g("[b]\r\n")},
        {"deleting an absent section changes nothing", g("[a]\r\n"), deleteSection("b"), g("[a]\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the file of the case before must go first.
        QFile::remove(path());
        if (c.before != missing)
            put(c.before);
        IniFile ini(path());
        // Deleting something that is not there also counts as success; false is left for changes
        // that could not be stored.
        EXPECT_TRUE(c.op(ini));
        if (c.after == missing) {
            EXPECT_FALSE(QFile::exists(path()));
        } else {
            EXPECT_EQ(content(), c.after);
            EXPECT_EQ(filesInDir(), QStringList{"set.dll"}) << "no temporary file left";
        }
    }
}

TEST_F(IniFileTest, WrittenValuesReadBackUnchanged)
{
    IniFile ini(path());
    // These values look like syntax: a header, a comment sign, an "=" and list separators. They
    // must come back as plain text, and full-width spaces must stay. Ordinary blanks at the ends
    // are left out because reading trims them.
    const QString values[] = {
        u(""), u("肝脏形态大小正常，左叶前后径mm。★◎◆肝未见明显异常声像。"), u("€ 𠀀 ä"),
        u("a=b"), u("张三§§李四§"), u("[x]"), u("　全角空格　"), u(";#"),
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        ASSERT_TRUE(ini.writeValue(u("模板"), u("疾病"), v));
        EXPECT_EQ(ini.readValue(u("模板"), u("疾病"), "d"), v);
    }
    // One key after eight writes shows that each replaced the line before instead of adding
    // another.
    EXPECT_EQ(ini.keys(u("模板")), QStringList{u("疾病")});
}

TEST_F(IniFileTest, SuccessiveWritesAllStay)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeValue("jcys", "jcysxm", u("张三§")));
    ASSERT_TRUE(ini.writeValue("sjks", u("内科"), ""));
    ASSERT_TRUE(ini.writeValue("jcys", "jcysxm", u("张三§李四§")));
    ASSERT_TRUE(ini.writeValue("sjks", u("外科"), u("王五§")));
    ASSERT_TRUE(ini.writeValue("set", "jtqkd", "458"));
    // Sections stand in the order of their first write. The second write of jcysxm changed its
    // line in place, although sjks had been added after it.
    EXPECT_EQ(content(), g("[jcys]\r\njcysxm=张三§李四§\r\n[sjks]\r\n内科=\r\n外科=王五§\r\n"
                           "[set]\r\njtqkd=458\r\n"));
    EXPECT_EQ(splitList(ini.readValue("jcys", "jcysxm")), QStringList({u("张三"), u("李四")}));
    EXPECT_EQ(ini.readInt("set", "jtqkd", 0), 458);
}

TEST_F(IniFileTest, RefusesWhatCannotBeStoredOnOneLine)
{
    const QByteArray before = g("[s]\r\nk=1\r\n");
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else. The key "a=b" would become key a with the
    // value "b=v", "[k]" would pass for a header, and the value with CR LF would add a header and
    // a second key of its own. The CR at the end of a key is refused, not trimmed away like a
    // blank.
    const Case cases[] = {
        {"empty section", "", "k", "v"},   {"blank section", "  ", "k", "v"},
        {"empty key", "s", "", "v"},       {"= in key", "s", "a=b", "v"},
        {"key starting with [", "s", "[k]", "v"},
        {"CR LF in value", "s", "k", "a\r\n[s]\r\nk=2"},
        {"LF in value", "s", "k", "a\nb"}, {"CR in key", "s", "k\r", "v"},
        {"LF in section", "s\nt", "k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(before);
        EXPECT_FALSE(IniFile(path()).writeValue(u(c.section), u(c.key), u(c.value)));
        EXPECT_EQ(content(), before);
    }
}

TEST_F(IniFileTest, FailedWriteReturnsFalseAndKeepsTheOldFile)
{
    // Tests may run as root, for whom permissions are no obstacle. A parent
    // that is a regular file stops anyone; a file size limit stands in for
    // a full disk.
    const QString notAFolder = dir.filePath("plain");
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    IniFile beneathFile(notAFolder + "/set.dll");
    EXPECT_FALSE(beneathFile.writeValue("set", "ztdx", "12"));
    EXPECT_EQ(beneathFile.readValue("set", "ztdx", "10"), "10");
    // No section can exist under such a path, so there is nothing to delete and nothing fails.
    EXPECT_TRUE(beneathFile.deleteSection("set"));

    const QByteArray before = g("[set]\r\nztdx=10\r\n[sjks]\r\n内科=\r\n");
    put(before);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the size limit. Ignoring it
    // makes the write fail with an error that the code under test can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The old file has 31 bytes, so the limit is 39, while the new content needs 69. Only the soft
    // limit is lowered, which lets the test raise it again without special rights.
    small.rlim_cur = rlim_t(before.size() + 8);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    IniFile ini(path());
    const bool written = ini.writeValue("set", "bgdbt", u("一个很长的报告单标题，超过限制"));
    // The limit and the handler are put back before any check, so that neither the test output nor
    // later tests run under them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(content(), before);
    // "plain" is the file made at the start of this test; a third name would be a leftover of the
    // failed write.
    EXPECT_EQ(filesInDir(), QStringList({"plain", "set.dll"})) << "no temporary file left";
}

// Reading treats a folder under this name like a missing file and gives defaults. Writing must
// fail and must not remove the folder to make room.
TEST_F(IniFileTest, DirectoryInPlaceOfTheFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("set.dll"));
    IniFile ini(path());
    EXPECT_EQ(ini.readValue("set", "ztdx", "10"), "10");
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(ini.writeValue("set", "ztdx", "12"));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST(IniList, SplitsAndJoins)
{
    struct Case {
        const char* value;
        QStringList items;
    };
    // The sign § ends an item instead of standing between two. A final § therefore adds no empty
    // item, and "a§§b" and "a§§b§" give the same list. An empty text is a list of no items, while
    // "§" is a list with one empty item.
    const Case cases[] = {
        {"", {}},
        {"张三§李四§", {u("张三"), u("李四")}},
        {"a§§b", {"a", "", "b"}},
        {"a§§b§", {"a", "", "b"}},
        {"a§b", {"a", "b"}},
        {"abc", {"abc"}},
        {"§", {""}},
        {"§§", {"", ""}},
        {" a §", {" a "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(splitList(u(c.value)), c.items);
    }
    EXPECT_EQ(joinList({}), "");
    EXPECT_EQ(joinList({u("张三"), "", "b"}), u("张三§§b§"));
    // Joining puts § after each item, the last one included. That keeps {} and {""} apart, as ""
    // and "§", and lets an empty item at the end survive.
    const QStringList lists[] = {{}, {""}, {"a"}, {"a", "", "b", ""}};
    for (const QStringList& list : lists)
        EXPECT_EQ(splitList(joinList(list)), list);
}
