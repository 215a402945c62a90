// Line breaking of the report texts: the scan over GBK bytes, the word
// rule, the opening and closing mark rules, the text's own line breaks,
// plainCut and the typographic and indent options.
#include "platform/gbk.h"
#include "report/report_text_wrap.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using wolan::report::wrapReportText;

namespace {

// Both kinds of break have this form, those a text brings along and those the wrapping adds, so
// the tests join expected lines with it and split or strip results by it.
const QString kCrLf = QStringLiteral("\r\n");

// n different Chinese characters (none of them a mark).
QString chinese(int n)
{
    // Each character here is one QChar and two bytes in GBK, so chinese(37) is exactly 74 bytes.
    // Past the pool's end the characters repeat from its start, which makes a shorter chinese(n)
    // the beginning of a longer one: chinese(40).mid(36) is what must follow a line of
    // chinese(36).
    static const QString pool = QStringLiteral("肝脏大小形态正常包膜光滑实质回声均匀血管走行清晰胆囊壁毛糙胰腺脾脏双肾输尿管膀胱子宫附件");
    QString text;
    for (int i = 0; i < n; ++i)
        text += pool[i % pool.size()];
    return text;
}

// One input and the lines it must break into. The cases rely on byte arithmetic, so a change to a
// text or width shifts which rule is met at the cut.
struct WrapCase {
    const char* what;
    QString text;
    // Counted in GBK bytes, not characters: a letter takes 1, a Chinese character or mark 2, and 𠀀
    // takes 4.
    int width;
    // True switches off the word rule and the mark rules; characters still stay whole and the
    // text's own breaks still count.
    bool plainCut;
    QStringList lines; // the expected result, split at CR LF
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrapCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class WrapRules : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapRules, BreaksAsTheRulesSay)
{
    const WrapCase& c = GetParam();
    // The third argument turns wrapping on. The typographic and indent arguments are left at their
    // defaults, so only the breaking rules are at work.
    const QString result = wrapReportText(c.text, c.width, true, c.plainCut);
    EXPECT_EQ(result, c.lines.join(kCrLf)) << c.what << "\n got: " << result.toStdString();
}

// Most cases put the point of interest at byte 74. With 36 characters (72 bytes), "ab" fills bytes
// 73 and 74 exactly and still moves down when a space follows, while "AB，" gives up only the B.
// With 36 characters and "a", the CR is byte 74 and the LF byte 75, so a cut at the width would
// part them. 𠀀 after 35 characters ends at 74 and stays; after 36 it would end at 76 and goes
// down. At width 97, 48 characters take 96 bytes and the next one would need byte 98.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapRules,
    ::testing::Values(
        WrapCase{"short text unchanged", QStringLiteral("肝脏大小正常。"), 74, false, {QStringLiteral("肝脏大小正常。")}},
        WrapCase{"exactly the width unchanged", chinese(37), 74, false, {chinese(37)}},
        WrapCase{"80 characters: 37, 37, 6", chinese(80), 74, false,
                 {chinese(80).left(37), chinese(80).mid(37, 37), chinese(80).mid(74)}},
        WrapCase{"a character straddling the width starts the next line",
                 QStringLiteral("A") + chinese(40), 74, false,
                 {QStringLiteral("A") + chinese(36), chinese(40).mid(36)}},
        WrapCase{"a run of letters and digits past the width moves whole",
                 chinese(36) + QStringLiteral("ABC123中文"), 74, false,
                 {chinese(36), QStringLiteral("ABC123中文")}},
        WrapCase{"a run that starts the line is cut at the width",
                 QString(80, QLatin1Char('a')), 74, false,
                 {QString(74, QLatin1Char('a')), QString(6, QLatin1Char('a'))}},
        WrapCase{"a run ending at the width followed by a space still moves",
                 chinese(36) + QStringLiteral("ab cd"), 74, false,
                 {chinese(36), QStringLiteral("ab cd")}},
        WrapCase{"a space before the run stays on the line",
                 chinese(35) + QStringLiteral(" abcdef"), 74, false,
                 {chinese(35) + QStringLiteral(" "), QStringLiteral("abcdef")}},
        WrapCase{"an opening bracket at the line's end starts the next line",
                 chinese(36) + QStringLiteral("（注）"), 74, false,
                 {chinese(36), QStringLiteral("（注）")}},
        WrapCase{"a full stop takes the last character down with it",
                 chinese(37) + QStringLiteral("。后文"), 74, false,
                 {chinese(36), chinese(37).mid(36) + QStringLiteral("。后文")}},
        WrapCase{"letters before a comma: full line kept, then B goes down with the comma",
                 chinese(36) + QStringLiteral("AB，后文"), 74, false,
                 {chinese(36) + QStringLiteral("A"), QStringLiteral("B，后文")}},
        WrapCase{"a moved run takes an opening bracket before it along",
                 chinese(35) + QStringLiteral("（abcd）"), 74, false,
                 {chinese(35), QStringLiteral("（abcd）")}},
        WrapCase{"a break within the first W bytes ends the line there",
                 QStringLiteral("胎儿：\r\n") + chinese(40), 74, false,
                 {QStringLiteral("胎儿："), chinese(37), chinese(40).mid(37)}},
        WrapCase{"empty lines of the text stay",
                 QStringLiteral("甲\r\n\r\n") + chinese(40), 74, false,
                 {QStringLiteral("甲"), QString(), chinese(37), chinese(40).mid(37)}},
        WrapCase{"an author's break ending at the width's last byte stays whole (after a word)",
                 chinese(36) + QStringLiteral("a\r\n") + chinese(3), 74, false,
                 {chinese(36) + QStringLiteral("a"), chinese(3)}},
        WrapCase{"an author's break ending at the width's last byte stays whole (after a blank)",
                 chinese(36) + QStringLiteral(" \r\n") + chinese(3), 74, false,
                 {chinese(36) + QStringLiteral(" "), chinese(3)}},
        WrapCase{"an author's break before a closing mark is not moved",
                 QStringLiteral("肝脏\r\n，") + chinese(40), 74, false,
                 {QStringLiteral("肝脏"), QStringLiteral("，") + chinese(36), chinese(40).mid(36)}},
        WrapCase{"plainCut cuts letters at the width", chinese(36) + QStringLiteral("ABC123"), 74, true,
                 {chinese(36) + QStringLiteral("AB"), QStringLiteral("C123")}},
        WrapCase{"plainCut leaves an opening bracket at the line's end",
                 chinese(36) + QStringLiteral("（注）"), 74, true,
                 {chinese(36) + QStringLiteral("（"), QStringLiteral("注）")}},
        WrapCase{"plainCut lets a line start with a full stop", chinese(37) + QStringLiteral("。"), 74, true,
                 {chinese(37), QStringLiteral("。")}},
        WrapCase{"plainCut still keeps a character whole", QStringLiteral("A") + chinese(40), 74, true,
                 {QStringLiteral("A") + chinese(36), chinese(40).mid(36)}},
        WrapCase{"plainCut keeps the text's breaks", QStringLiteral("ab\r\n") + QString(12, QLatin1Char('x')), 10,
                 true, {QStringLiteral("ab"), QString(10, QLatin1Char('x')), QStringLiteral("xx")}},
        WrapCase{"the remark width: the straddling character goes down", chinese(50) + QStringLiteral("。"), 97, false,
                 {chinese(48), chinese(50).mid(48) + QStringLiteral("。")}},
        WrapCase{"a four-byte character is never split", chinese(36) + QStringLiteral("𠀀") + chinese(2), 74,
                 false, {chinese(36), QStringLiteral("𠀀") + chinese(2)}},
        WrapCase{"a four-byte character that fits stays", chinese(35) + QStringLiteral("𠀀") + chinese(2), 74,
                 false, {chinese(35) + QStringLiteral("𠀀"), chinese(2)}}));

TEST(WrapReportText, EveryOpeningMarkMovesDownAndEveryClosingMarkTakesACharacterAlong)
{
    for (const QChar mark : QStringLiteral("《（“〈‘")) {
        // 72 bytes and the mark make a full line of 74, so the mark would be left at its end with
        // 注 below; it moves down instead.
        EXPECT_EQ(wrapReportText(chinese(36) + mark + QStringLiteral("注"), 74, true),
                  chinese(36) + kCrLf + mark + QStringLiteral("注"))
            << QString(mark).toStdString();
    }
    for (const QChar mark : QStringLiteral("》）”〉，。？：’；、")) {
        // Here the 37 characters fill the line and the mark would start the next one. The 37th
        // character goes down with it, leaving 36 above.
        EXPECT_EQ(wrapReportText(chinese(37) + mark + QStringLiteral("后"), 74, true),
                  chinese(36) + kCrLf + chinese(37).mid(36) + mark + QStringLiteral("后"))
            << QString(mark).toStdString();
    }
    // At most one rule applies: an opening mark at the line's end followed
    // by a comma moves down alone; the comma rule does not take a further
    // character.
    EXPECT_EQ(wrapReportText(chinese(36) + QStringLiteral("“，"), 74, true),
              chinese(36) + kCrLf + QStringLiteral("“，"));
}

TEST(WrapReportText, WrapOffReturnsTheTextUnchanged)
{
    const QString text = chinese(100) + QStringLiteral("...");
    // The text is far longer than 10 bytes and ends in "...", and the typographic option and an
    // indent of 4 are passed too. With the third argument false none of them may have an effect.
    EXPECT_EQ(wrapReportText(text, 10, false, false, true, 4), text);
}

TEST(WrapReportText, TypographicReplacesInOrderThenGoesFullWidth)
{
    // The sequences have to be replaced before the widening, because full-width dots and dashes
    // would no longer match them. The result is 11 characters of 2 bytes, 22 in all, so width 100
    // adds no break.
    EXPECT_EQ(wrapReportText(QStringLiteral("a...b->c<-d--e f"), 100, true, false, true),
              QStringLiteral("ａ…ｂ→ｃ←ｄ—ｅ　ｆ"));
    // The arrow rule runs before the dash rule: "-->" is "-" and "→".
    EXPECT_EQ(wrapReportText(QStringLiteral("-->"), 100, true, false, true), QStringLiteral("－→"));
    // Line ends are not characters to widen.
    EXPECT_EQ(wrapReportText(QStringLiteral("a\r\nb"), 100, true, false, true), QStringLiteral("ａ\r\nｂ"));
}

TEST(WrapReportText, IndentGoesBeforeTheTextAndEveryBreak)
{
    EXPECT_EQ(wrapReportText(QStringLiteral("甲\r\n乙"), 100, true, false, false, 2), QStringLiteral("  甲\r\n  乙"));
    // The indent counts toward the width.
    EXPECT_EQ(wrapReportText(chinese(5), 8, true, false, false, 2),
              QStringLiteral("  ") + chinese(3) + kCrLf + chinese(5).mid(3));
}

// At these widths a single character can be wider than the line, and the mark rules could push
// everything down again and again. Each line must still take something, or the wrapping would not
// end.
TEST(WrapReportText, NarrowWidthsStillMakeProgress)
{
    for (int width = 1; width <= 4; ++width) {
        const QString text = QStringLiteral("（甲）。a𠀀乙");
        const QString result = wrapReportText(text, width, true);
        // The text has no breaks of its own, so stripping them all must give it back exactly. The
        // copy is needed because remove() changes the string in place.
        EXPECT_EQ(QString(result).remove(kCrLf), text) << width;
    }
}

// Whatever the text and the width, the lines hold the whole text in order,
// no line is longer than the width unless one character alone is, and no
// line ends inside a character.
TEST(WrapReportText, NothingIsLostAndNoLineIsTooLong)
{
    // The pieces are strings because 𠀀 is a surrogate pair of two QChars, and because CR LF must
    // go in as a unit, never as a lone half.
    const QStringList pieces = {QStringLiteral("肝"), QStringLiteral("（"), QStringLiteral("）"),
                                QStringLiteral("。"), QStringLiteral("，"), QStringLiteral("a"),
                                QStringLiteral("7"), QStringLiteral(" "), QStringLiteral("\r\n"),
                                QStringLiteral("“"), QStringLiteral("”"), QStringLiteral("𠀀")};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = int(random.bounded(1, 200));
        for (int i = 0; i < length; ++i)
            text += pieces[int(random.bounded(qsizetype(pieces.size())))];
        // The upper bound is exclusive, so widths run from 4 to 99. From 4 up even 𠀀 fits on a
        // line by itself, and the limit checked below is the width itself.
        const int width = int(random.bounded(4, 100));
        const bool plainCut = random.bounded(2) == 1;
        const QString result = wrapReportText(text, width, true, plainCut);
        QString joined;
        for (const QString& line : result.split(kCrLf)) {
            EXPECT_LE(wolan::gbk::byteLength(line), qMax(width, 4)) << width << " " << line.toStdString();
            // U+FFFD is what decoding puts in place of broken bytes, so it would show a cut made
            // inside a character.
            EXPECT_FALSE(line.contains(QChar(0xFFFD)));
            joined += line;
        }
        // Splitting dropped the text's own breaks along with the added ones, so they are taken out
        // of the text as well before comparing.
        EXPECT_EQ(joined, QString(text).remove(kCrLf)) << width;
    }
}

} // namespace
