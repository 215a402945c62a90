// Splitting a stored value into description and conclusion, and the
// escapes that carry line breaks through the one-line value.
#include "templates/template_file_fixture.h"
#include "templates/template_value.h"

#include <gtest/gtest.h>

using namespace wolan::templates;

namespace {

// Checks how a stored one-line value becomes a TemplateText and how typed text becomes such a
// value again, and how names lose their blanks. Splitting and joining are pinned to literal
// results on their own, then run one after the other, so a change to the escapes on one side only
// shows up in the round trip.
struct SplitCase {
    const char* what;
    const char16_t* value;
    const char16_t* description;
    const char16_t* conclusion;
};

} // namespace

TEST(TemplateValue, SplitsAtTheMarker)
{
    // A pair of backslashes is taken as one unit: stored a, two backslashes, n, b gives a, one
    // backslash, n, b, not a line break.
    const SplitCase cases[] = {
        {"empty value", u"", u"", u""},
        {"no marker: all description", u"胆囊壁毛糙。", u"胆囊壁毛糙。", u""},
        {"description and conclusion", u"描述★◎◆结论", u"描述", u"结论"},
        {"third part ignored", u"A★◎◆B★◎◆C", u"A", u"B"},
        {"value ending in the marker", u"只有描述★◎◆", u"只有描述", u""},
        {"marker alone", u"★◎◆", u"", u""},
        {"conclusion only", u"★◎◆胆囊结石。", u"", u"胆囊结石。"},
        {"part of the marker is text", u"★◎甲◆★◎◆乙", u"★◎甲◆", u"乙"},
        {"escaped line break", u"第一行\\r\\n第二行★◎◆结\\n论", u"第一行\r\n第二行", u"结\n论"},
        {"escaped backslash", u"a\\\\nb★◎◆", u"a\\nb", u""},
        {"escaped marker is text", u"\\★◎◆甲★◎◆乙", u"★◎◆甲", u"乙"},
        {"other backslashes stay", u"C:\\temp\\x★◎◆y\\", u"C:\\temp\\x", u"y\\"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TemplateText t = splitTemplateValue(QString::fromUtf16(c.value));
        EXPECT_EQ(t.description, QString::fromUtf16(c.description));
        EXPECT_EQ(t.conclusion, QString::fromUtf16(c.conclusion));
    }
}

TEST(TemplateValue, TypedTextSurvivesTheRoundTrip)
{
    // No text here ends in whitespace, because joining drops it and the result would no longer
    // equal what was typed.
    const TemplateText cases[] = {
        {u"第一行\r\n第二行"_qs, u"一\r\n\r\n二"_qs},
        {u"\r\n开头是空行"_qs, u"LF\nonly and lone CR\rhere"_qs},
        {u"反斜杠\\n不是换行\\"_qs, u"\\\\双\\r\\n"_qs},
        {u"描述里有★◎◆标记"_qs, u"★◎◆"_qs},
        {u"　　全角缩进"_qs, u"行尾\\"_qs},
    };
    for (const TemplateText& typed : cases) {
        SCOPED_TRACE(typed.description.toStdString());
        const QString value = joinTemplateValue(typed.description, typed.conclusion);
        EXPECT_FALSE(value.contains(u'\r') || value.contains(u'\n')) << "the value is one line";
        EXPECT_EQ(splitTemplateValue(value), typed);
    }
}

TEST(TemplateValue, JoinDropsTrailingWhitespaceOnly)
{
    // The ideographic space counts as whitespace too. The trailing line breaks go entirely instead
    // of ending up as escapes, while leading blanks stay as indentation.
    EXPECT_EQ(joinTemplateValue(u"  abc  \r\n\t"_qs, u"结论　 \r\n"_qs), u"  abc★◎◆结论"_qs);
    // The marker is written even when both parts are empty.
    EXPECT_EQ(joinTemplateValue({}, {}), u"★◎◆"_qs);
    EXPECT_EQ(joinTemplateValue(u"a\r\nb"_qs, {}), u"a\\r\\nb★◎◆"_qs);
}

TEST(TemplateValue, NamesLoseEveryBlank)
{
    EXPECT_EQ(withoutBlanks(u" 肝 脏 "_qs), u"肝脏"_qs);
    EXPECT_EQ(withoutBlanks(u"脂肪　肝\t"_qs), u"脂肪肝"_qs);
    EXPECT_EQ(withoutBlanks(u"a\r\nb"_qs), u"ab"_qs);
    EXPECT_TRUE(withoutBlanks(u" 　 "_qs).isEmpty());
}
