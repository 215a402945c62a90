// The template file's reads and changes on a temporary file: the default
// content, hand-written files, a copy saved elsewhere as UTF-8, save,
// rename, delete, and the failures that must leave the file as it was.
#include "templates/default_template.h"
#include "templates/template_file.h"
#include "templates/template_file_fixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace wolan;
using namespace wolan::templates;
using namespace wolan::test;

namespace {

// Checks reads and changes against a real file in a temporary folder, holding the result up to
// exact bytes, decoded text or parsed content. Tests on TemplateFileChanges start from the default
// templates, while those on TemplateFileTest start with no file and write their own. Each file()
// call builds a new TemplateFile on the same path, so the steps of a test are linked by what is on
// disk and their order matters. Refusal tests take the bytes first, then expect both a specific
// TemplateChange and the same bytes afterwards.
class TemplateFileChanges : public TemplateFileTest {
protected:
    // A failed ASSERT in put() counts as a fatal failure of SetUp, so googletest skips the test
    // body instead of running it on a missing file. The same failure in a put() called from a test
    // body ends only put() itself.
    void SetUp() override { put(defaultTemplateFile()); }
};

// Runs `change` while files may grow to no more than `limit` bytes, as on a
// full disk.
template <typename F>
auto withFileSizeLimit(qint64 limit, F change)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ kills the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the code under test can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops. The hard limit stays as it was, because an unprivileged process
    // could not raise it again afterwards.
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = change();
    // The limit goes back up before the signal handler does, so there is no moment when a write
    // could hit the small limit with the deadly default action in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

} // namespace

TEST_F(TemplateFileChanges, DefaultContent)
{
    // The size is in GBK bytes, where a Chinese character or full-width mark takes two and an
    // ASCII character one. Any edit to the default templates changes this number, here and in the
    // rename and move tests.
    EXPECT_EQ(bytes().size(), 742);
    EXPECT_EQ(file().organs(), QStringList({u"肝脏"_qs, u"胆囊"_qs, u"胰腺"_qs}));
    EXPECT_EQ(file().diseases(u"肝脏"_qs), QStringList({u"正常"_qs, u"肝囊肿"_qs}));
    EXPECT_EQ(file().diseases(u"胆囊"_qs), QStringList({u"正常"_qs, u"胆囊结石"_qs}));
    EXPECT_EQ(file().diseases(u"胰腺"_qs).size(), 3);
    // 正常 of 胆囊 is listed above, yet it reads as an empty TemplateText, just like the unknown
    // disease and the unknown organ below. An empty result therefore doesn't tell whether the
    // template exists; organs() and diseases() do.
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"正常"_qs), TemplateText{});
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"胆囊结石"_qs),
              (TemplateText{u"胆囊内见一高回声团伴声影，大小mmXmm，随体位移动。"_qs, u"胆囊结石。"_qs}));
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"没有的病"_qs), TemplateText{});
    EXPECT_EQ(file().readTemplate(u"没有的器官"_qs, u"正常"_qs), TemplateText{});
}

TEST_F(TemplateFileTest, HandWrittenFileReadsAsWritten)
{
    // Typed by hand in the plain format: no escapes, blanks around "=",
    // a comment line, an empty section name, a key above the first section.
    putText(lines({u"孤立=不属于任何器官★◎◆"_qs,
                   u"[甲状腺]"_qs,
                   u"正常 = 甲状腺大小正常。★◎◆甲状腺未见异常。"_qs,
                   u"; 一行说明"_qs,
                   u"结节=探及结节★◎◆结节★◎◆多余"_qs,
                   u"未写结论=只有描述"_qs,
                   u"[]"_qs,
                   u"空名下=x"_qs,
                   u"  [乳腺]  "_qs,
                   u"增生=C:\\路径\\照抄★◎◆"_qs}));
    const TemplateFile f = file();
    // Neither the key above the first section nor the section with the empty name shows up as an
    // organ, and the blanks around [乳腺] are gone.
    EXPECT_EQ(f.organs(), QStringList({u"甲状腺"_qs, u"乳腺"_qs}));
    EXPECT_EQ(f.diseases(u"甲状腺"_qs), QStringList({u"正常"_qs, u"结节"_qs, u"未写结论"_qs}));
    EXPECT_EQ(f.readTemplate(u"甲状腺"_qs, u"正常"_qs), (TemplateText{u"甲状腺大小正常。"_qs, u"甲状腺未见异常。"_qs}));
    // Text behind a second marker is dropped: 探及结节★◎◆结节★◎◆多余 gives 探及结节 and 结节. With no marker at
    // all, as in the next check, the whole value is the description.
    EXPECT_EQ(f.readTemplate(u"甲状腺"_qs, u"结节"_qs), (TemplateText{u"探及结节"_qs, u"结节"_qs}));
    EXPECT_EQ(f.readTemplate(u"甲状腺"_qs, u"未写结论"_qs), (TemplateText{u"只有描述"_qs, {}}));
    // A backslash that starts no known escape stays as typed, so a hand-written path is not
    // damaged.
    EXPECT_EQ(f.readTemplate(u"乳腺"_qs, u"增生"_qs), (TemplateText{u"C:\\路径\\照抄"_qs, {}}));
}

TEST_F(TemplateFileTest, UtfEightCopyWithByteOrderMarkReadsWholeAndIsWrittenBackAsGbk)
{
    // The file as another editor saves it: UTF-8 behind a byte-order mark.
    QFile fixture(QStringLiteral(WOLAN_SOURCE_DIR "/tests/templates/files/个人模板_UTF8带签名.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray saved = fixture.readAll();
    // Guards the fixture itself: if an editor saved it without the mark, the test would no longer
    // cover what its name says.
    ASSERT_TRUE(saved.startsWith("\xEF\xBB\xBF"));
    put(saved);
    const TemplateContent expected = {
        {u"肝脏"_qs, {{u"正常"_qs, u"肝脏大小形态正常，包膜光滑。★◎◆肝脏未见明显异常。"_qs},
                      {u"脂肪肝"_qs, u"肝脏体积增大，实质回声细密增强。★◎◆脂肪肝。"_qs}}},
        {u"胆囊"_qs, {{u"结石"_qs, u"胆囊内探及强回声团，后伴声影。★◎◆胆囊结石。"_qs}}},
        {u"甲状腺"_qs, {{u"结节Ⅱ级"_qs, u"甲状腺内探及低回声结节。★◎◆甲状腺结节（TI-RADS Ⅱ级）。"_qs}}},
    };
    // content() goes through IniFile and sees the raw values with their markers; the next check
    // reads the same file through TemplateFile, which splits them.
    EXPECT_EQ(content(), expected);
    EXPECT_EQ(file().readTemplate(u"肝脏"_qs, u"正常"_qs),
              (TemplateText{u"肝脏大小形态正常，包膜光滑。"_qs, u"肝脏未见明显异常。"_qs}));

    // A change that rewrites lines by their bytes (rename), then one through
    // the INI writer (save): the file is GBK again, nothing lost.
    ASSERT_EQ(file().renameOrgan(u"肝脏"_qs, u"肝"_qs), TemplateChange::Done);
    EXPECT_FALSE(bytes().startsWith("\xEF\xBB\xBF"));
    // The expected bytes are the saved copy without its three mark bytes, turned into GBK. The
    // replacement includes the brackets, so 肝脏 inside the descriptions has to stay.
    EXPECT_EQ(bytes(), gbk::fromUnicode(QString::fromUtf8(saved.mid(3)).replace(u"[肝脏]"_qs, u"[肝]"_qs)));
    ASSERT_EQ(file().saveTemplate(u"胆囊"_qs, u"息肉"_qs, u"附壁隆起"_qs, u"胆囊息肉"_qs), TemplateChange::Done);
    EXPECT_EQ(file().organs(), QStringList({u"肝"_qs, u"胆囊"_qs, u"甲状腺"_qs}));
    EXPECT_EQ(file().diseases(u"胆囊"_qs), QStringList({u"结石"_qs, u"息肉"_qs}));
    EXPECT_TRUE(text().startsWith(u"[肝]\r\n正常=肝脏大小形态正常"_qs));

    // Moving straight out of the UTF-8 copy works the same.
    put(saved);
    // The copy is put back first because the changes above have already turned the file into GBK.
    // An item with an empty disease stands for the organ itself.
    ASSERT_EQ(file().move({u"甲状腺"_qs, {}}, {u"肝脏"_qs, {}}, Placement::Before), TemplateChange::Done);
    EXPECT_EQ(file().organs(), QStringList({u"甲状腺"_qs, u"肝脏"_qs, u"胆囊"_qs}));
    EXPECT_EQ(file().readTemplate(u"甲状腺"_qs, u"结节Ⅱ级"_qs).conclusion, u"甲状腺结节（TI-RADS Ⅱ级）。"_qs);
}

TEST_F(TemplateFileTest, DamagedFileReadsAsFarAsItGoes)
{
    // A header without "]" opens no section; a last line cut in the middle
    // of the marker and of a Chinese character still reads.
    QByteArray damaged = gbk::fromUnicode(lines({u"[肝脏"_qs, u"正常=甲★◎◆乙"_qs, u"[胆囊]"_qs,
                                                 u"结石=丙★◎◆丁"_qs, u"[胰腺]"_qs}));
    // 0xD5 is the first half of a two-byte GBK character, so the file ends inside a character as
    // well as inside the marker.
    damaged += gbk::fromUnicode(u"正常=戊★◎"_qs) + QByteArray("\xd5", 1);
    put(damaged);
    EXPECT_EQ(file().organs(), QStringList({u"胆囊"_qs, u"胰腺"_qs}));
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"结石"_qs), (TemplateText{u"丙"_qs, u"丁"_qs}));
    // Only the start is compared, which leaves open how the half character decodes. The incomplete
    // marker ★◎ does not split the value and stays in the description.
    EXPECT_TRUE(file().readTemplate(u"胰腺"_qs, u"正常"_qs).description.startsWith(u"戊★◎"_qs));

    // Binary garbage: every byte value, NULs, stray brackets and "=".
    QByteArray garbage;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    quint32 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char pick[] = {'[', ']', '=', '\n', '\r', '\0', '\\'};
        // The top four bits are below 4 in 4 of 16 cases, so about a quarter of the bytes come
        // from the characters that matter to the parser. The others take bits 16 to 23 of the
        // seed.
        garbage += (seed >> 28) < 4 ? pick[(seed >> 16) % 7] : char(seed >> 16);
    }
    put(garbage);
    const TemplateFile f = file();
    // Nothing is compared here; the point is that each listed name can be read without a crash or
    // an endless loop.
    for (const QString& organ : f.organs())
        for (const QString& disease : f.diseases(organ))
            f.readTemplate(organ, disease);
    // A change keeps the garbage it does not concern byte for byte.
    ASSERT_EQ(file().saveTemplate(u"新器官"_qs, u"新病"_qs, u"描述"_qs, u"结论"_qs), TemplateChange::Done);
    EXPECT_TRUE(bytes().startsWith(garbage));
    EXPECT_EQ(file().readTemplate(u"新器官"_qs, u"新病"_qs), (TemplateText{u"描述"_qs, u"结论"_qs}));
}

TEST_F(TemplateFileChanges, SaveStoresNamesWithoutBlanks)
{
    ASSERT_EQ(file().saveTemplate(u"肝 脏"_qs, u"脂肪　肝"_qs, u"肝实质回声增强。  "_qs, u"脂肪肝。\r\n"_qs),
              TemplateChange::Done);
    EXPECT_EQ(file().diseases(u"肝脏"_qs), QStringList({u"正常"_qs, u"肝囊肿"_qs, u"脂肪肝"_qs}));
    // A new disease becomes the last line of its organ, directly above the next header.
    EXPECT_TRUE(text().contains(u"肝囊肿。\r\n脂肪肝=肝实质回声增强。★◎◆脂肪肝。\r\n[胆囊]"_qs));

    // Overwriting keeps the place; a new organ goes at the end.
    ASSERT_EQ(file().saveTemplate(u"肝脏"_qs, u"正常"_qs, u"新描述"_qs, u"新结论"_qs), TemplateChange::Done);
    EXPECT_EQ(file().diseases(u"肝脏"_qs).first(), u"正常"_qs);
    EXPECT_EQ(file().readTemplate(u"肝脏"_qs, u"正常"_qs), (TemplateText{u"新描述"_qs, u"新结论"_qs}));
    ASSERT_EQ(file().saveTemplate(u"脾"_qs, u"正常"_qs, {}, {}), TemplateChange::Done);
    // Two empty texts still store the marker, so the line has the same form as any other template.
    EXPECT_TRUE(text().endsWith(u"[脾]\r\n正常=★◎◆\r\n"_qs));
    EXPECT_EQ(file().organs().last(), u"脾"_qs);
}

TEST_F(TemplateFileChanges, SaveRefusesNamesItCannotStore)
{
    const QByteArray before = bytes();
    const struct {
        const char16_t* organ;
        const char16_t* disease;
        TemplateChange expected;
    } cases[] = {
        {u"", u"正常", TemplateChange::EmptyOrgan},
        {u" 　", u"正常", TemplateChange::EmptyOrgan},
        {u"肝脏", u"", TemplateChange::EmptyDisease},
        {u"肝脏", u"  ", TemplateChange::EmptyDisease},
        {u"肝脏", u"a=b", TemplateChange::BadDiseaseName},
        {u"肝脏", u"[囊肿]", TemplateChange::BadDiseaseName},
    };
    // A name made only of blanks counts as empty once they are removed. A name with "=" would be
    // cut at that sign when read back, and one in brackets would look like a section header.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.organ).toStdString() + "/" + QString::fromUtf16(c.disease).toStdString());
        EXPECT_EQ(file().saveTemplate(QString::fromUtf16(c.organ), QString::fromUtf16(c.disease), u"x"_qs, u"y"_qs),
                  c.expected);
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(TemplateFileChanges, LineBreaksSurviveSaveAndRead)
{
    // The last line holds a real backslash followed by n. It must come back as those two
    // characters, although line breaks are themselves stored as backslash escapes.
    const QString description = u"肝脏大小正常。\r\n\r\n左叶mm，右叶mm。\r\n路径C:\\n不是换行"_qs;
    const QString conclusion = u"一、脂肪肝\r\n二、肝囊肿"_qs;
    ASSERT_EQ(file().saveTemplate(u"肝脏"_qs, u"多行"_qs, description, conclusion), TemplateChange::Done);
    EXPECT_EQ(file().readTemplate(u"肝脏"_qs, u"多行"_qs), (TemplateText{description, conclusion}));
    // Still one line per template: the file has the ten default lines and one more.
    EXPECT_EQ(bytes().count("\r\n"), 11);
    // Three headers and seven diseases make the ten default lines. Equal counts of CR LF and of LF
    // alone show that no bare line feed slipped into a value.
    EXPECT_EQ(bytes().count('\n'), 11);
    // The other templates read as before.
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"胆囊结石"_qs).conclusion, u"胆囊结石。"_qs);
}

TEST_F(TemplateFileChanges, RenameOrgan)
{
    const TemplateContent before = content();
    // The blanks are removed before the name is stored, giving 胆囊2. That is one ASCII character
    // more than 胆囊, hence the single extra byte below.
    ASSERT_EQ(file().renameOrgan(u"胆囊"_qs, u" 胆 囊2"_qs), TemplateChange::Done);
    EXPECT_EQ(organs(), QStringList({u"肝脏"_qs, u"胆囊2"_qs, u"胰腺"_qs}));
    TemplateContent expected = before;
    expected[1].first = u"胆囊2"_qs;
    EXPECT_EQ(content(), expected);
    EXPECT_EQ(bytes().size(), 742 + 1);

    const QByteArray renamed = bytes();
    const struct {
        const char16_t* organ;
        const char16_t* name;
        TemplateChange expected;
    } refused[] = {
        {u"肝脏", u"", TemplateChange::EmptyOrgan},
        {u"肝脏", u" 　 ", TemplateChange::EmptyOrgan},
        {u"肝脏", u"胰腺", TemplateChange::DuplicateOrgan},
        {u"肝脏", u"胰 腺", TemplateChange::DuplicateOrgan},
        {u"肝脏", u"肝脏", TemplateChange::Unchanged},
        {u"胆囊", u"胆", TemplateChange::Missing},
    };
    // Names are compared after blanks are removed, so 胰 腺 clashes with 胰腺. 胆囊 is Missing because
    // the rename above already took that name away.
    for (const auto& c : refused) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(file().renameOrgan(QString::fromUtf16(c.organ), QString::fromUtf16(c.name)), c.expected);
        EXPECT_EQ(bytes(), renamed);
    }
}

TEST_F(TemplateFileTest, RenameComparesNamesWithoutLetterCase)
{
    putText(lines({u"[Liver]"_qs, u"Cyst=a★◎◆b"_qs, u"cyst2=c"_qs, u"[Kidney]"_qs, u"stone=d"_qs}));
    EXPECT_EQ(file().renameOrgan(u"Liver"_qs, u"KIDNEY"_qs), TemplateChange::DuplicateOrgan);
    EXPECT_EQ(file().renameDisease(u"Liver"_qs, u"Cyst"_qs, u"CYST2"_qs), TemplateChange::DuplicateDisease);
    // A change of letter case alone is a rename of the item itself.
    EXPECT_EQ(file().renameOrgan(u"liver"_qs, u"LIVER"_qs), TemplateChange::Done);
    EXPECT_EQ(file().renameDisease(u"LIVER"_qs, u"cyst"_qs, u"CYST"_qs), TemplateChange::Done);
    EXPECT_EQ(text(), lines({u"[LIVER]"_qs, u"CYST=a★◎◆b"_qs, u"cyst2=c"_qs, u"[Kidney]"_qs, u"stone=d"_qs}));
}

TEST_F(TemplateFileChanges, RenameDiseaseKeepsTheStoredValue)
{
    // Replaces the default content from SetUp. The doubled backslashes put the escapes themselves
    // into the file, not real line breaks.
    putText(lines({u"[肝脏]"_qs, u"  正常 = 多行\\r\\n描述★◎◆结论"_qs, u"肝囊肿=x"_qs, u"[胆囊]"_qs, u"正常=y"_qs}));
    ASSERT_EQ(file().renameDisease(u"肝脏"_qs, u"正常"_qs, u"未见 异常"_qs), TemplateChange::Done);
    // Only the name is exchanged. The indent, the blanks around "=" and the escaped value stay as
    // they were, so the line is not parsed and written anew.
    EXPECT_EQ(text(), lines({u"[肝脏]"_qs, u"  未见异常 = 多行\\r\\n描述★◎◆结论"_qs, u"肝囊肿=x"_qs, u"[胆囊]"_qs,
                             u"正常=y"_qs}));
    // The same name in another organ is no obstacle.
    EXPECT_EQ(file().renameDisease(u"肝脏"_qs, u"肝囊肿"_qs, u"正常"_qs), TemplateChange::Done);

    const QByteArray before = bytes();
    const struct {
        const char16_t* disease;
        const char16_t* name;
        TemplateChange expected;
    } refused[] = {
        {u"正常", u"  ", TemplateChange::EmptyDisease},
        {u"正常", u"未见异常", TemplateChange::DuplicateDisease},
        {u"正常", u"a=b", TemplateChange::BadDiseaseName},
        {u"正常", u"[x]", TemplateChange::BadDiseaseName},
        {u"正常", u"正常", TemplateChange::Unchanged},
        {u"肝囊肿", u"别名", TemplateChange::Missing},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(file().renameDisease(u"肝脏"_qs, QString::fromUtf16(c.disease), QString::fromUtf16(c.name)),
                  c.expected);
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(TemplateFileChanges, Delete)
{
    ASSERT_EQ(file().deleteDisease(u"胰腺"_qs, u"胰腺未显示"_qs), TemplateChange::Done);
    EXPECT_EQ(diseases(u"胰腺"_qs), QStringList({u"正常"_qs, u"水肿型胰腺炎"_qs}));
    ASSERT_EQ(file().deleteOrgan(u"胆囊"_qs), TemplateChange::Done);
    EXPECT_EQ(organs(), QStringList({u"肝脏"_qs, u"胰腺"_qs}));
    EXPECT_EQ(diseases(u"肝脏"_qs).size(), 2);

    const QByteArray before = bytes();
    EXPECT_EQ(file().deleteOrgan(u"胆囊"_qs), TemplateChange::Missing);
    EXPECT_EQ(file().deleteDisease(u"胰腺"_qs, u"胰腺未显示"_qs), TemplateChange::Missing);
    // A disease in an organ that has been deleted is Missing too; there is no separate result for
    // the absent organ.
    EXPECT_EQ(file().deleteDisease(u"胆囊"_qs, u"正常"_qs), TemplateChange::Missing);
    EXPECT_EQ(bytes(), before);
}

TEST_F(TemplateFileChanges, EveryChangeOnAFullDiskLeavesTheFileIntact)
{
    const QByteArray before = bytes();
    // Builds either kind of item: without a second argument the disease is empty and the item
    // means the organ.
    const auto cut = [](const char16_t* organ, const char16_t* disease = u"") {
        return TemplateItem{QString::fromUtf16(organ), QString::fromUtf16(disease)};
    };
    const struct {
        const char* what;
        std::function<TemplateChange(TemplateFile)> change;
    } changes[] = {
        {"save", [](TemplateFile f) { return f.saveTemplate(u"肝脏"_qs, u"新"_qs, u"描述"_qs, u"结论"_qs); }},
        {"rename organ", [](TemplateFile f) { return f.renameOrgan(u"肝脏"_qs, u"肝"_qs); }},
        {"rename disease", [](TemplateFile f) { return f.renameDisease(u"肝脏"_qs, u"正常"_qs, u"正常肝"_qs); }},
        {"move organ", [&](TemplateFile f) { return f.move(cut(u"肝脏"), cut(u"胰腺"), Placement::After); }},
        {"move disease", [&](TemplateFile f) {
             return f.move(cut(u"肝脏", u"肝囊肿"), cut(u"胰腺", u"正常"), Placement::After); }},
        {"delete organ", [](TemplateFile f) { return f.deleteOrgan(u"肝脏"_qs); }},
        {"delete disease", [](TemplateFile f) { return f.deleteDisease(u"肝脏"_qs, u"正常"_qs); }},
    };
    // The file is not written anew between rounds. Each round relies on the one before having
    // failed without a trace, so a change that got through would also upset those after it.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // The limit of 100 bytes is far below the 742 of the file. It applies to the whole
        // process, so only the change runs under it and the checks wait until it is lifted.
        const TemplateChange result = withFileSizeLimit(100, [&] { return c.change(file()); });
        EXPECT_EQ(result, TemplateChange::NotSaved);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({u"个人模板.txt"_qs})) << "no temporary file left";
    }
}

TEST_F(TemplateFileTest, FolderInPlaceOfTheFileIsNeitherReadNorReplaced)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"个人模板.txt"_qs));
    EXPECT_TRUE(file().organs().isEmpty());
    EXPECT_EQ(file().saveTemplate(u"肝脏"_qs, u"正常"_qs, u"a"_qs, u"b"_qs), TemplateChange::NotSaved);
    // With no readable file the answer is NotSaved, not Missing, although no such organ can be
    // found. The move below likewise gives NotSaved rather than Dropped.
    EXPECT_EQ(file().renameOrgan(u"肝脏"_qs, u"肝"_qs), TemplateChange::NotSaved);
    EXPECT_EQ(file().move({u"a"_qs, {}}, {u"b"_qs, {}}, Placement::After), TemplateChange::NotSaved);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}
