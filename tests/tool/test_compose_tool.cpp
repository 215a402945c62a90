// wolanws-tool compose: the selection given on the command line, the text
// printed byte for byte, and the refusals.
#include "compose/findings_composer.h"
#include "compose/remark_composer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the built tool as a separate process and checks its exit code, standard output and standard
// error. composeArgs makes the command line and runTool runs it to the end. Some expected texts
// are literals, compared as bytes so that line ends count; others come from calling the composers
// in the test process on a selection made by selectionOf, which shows that the tool adds and loses
// nothing on the way. Refusals must end with code 2, print no text and name the offending
// argument.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), args);
    // A run longer than 60 seconds is recorded as a failure, but the function still returns, so
    // the caller's own checks then fail as well.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList composeArgs(std::initializer_list<const char*> organs, const char* kind = "conclusion")
{
    // The kind stands at index 1 and the organs follow from index 2, which is where the findings
    // test inserts its option.
    QStringList args = {QStringLiteral("compose"), QString::fromUtf8(kind)};
    for (const char* organ : organs)
        args.append(QString::fromUtf8(organ));
    return args;
}

// The selection the tool builds from ORGAN[=CODES] arguments, built here
// through the selection's own interface.
wolan::compose::Selection selectionOf(std::initializer_list<const char*> organs)
{
    wolan::compose::Selection selection;
    for (const char* organ : organs) {
        const QStringList parts = QString::fromUtf8(organ).split(QLatin1Char('='));
        const auto box = wolan::compose::boxByCaption(parts.first());
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one; the check below therefore skips the unknown organ by hand.
        EXPECT_TRUE(box.has_value()) << organ;
        if (!box)
            continue;
        selection.setTicked(*box, true);
        // For 右眼=ab the parts are 右眼 and ab, and the codes are added in the order a, b. With no
        // equals sign, or nothing after it, value(1) is empty and the organ is ticked without
        // codes.
        for (const QChar code : parts.value(1))
            selection.addCode(*box, code);
    }
    return selection;
}

TEST(ComposeTool, PrintsTheConclusionWithItsLineEndsAndNoNewlineAdded)
{
    const ToolRun run = runTool(composeArgs({"肝脏=b", "胆囊", "胰腺", "脾脏", "右肾", "左肾"}));
    EXPECT_EQ(run.exitCode, 0);
    // The line end stands between the two items but not after the last one, so a newline added by
    // the tool would fail the comparison.
    EXPECT_EQ(run.out, QByteArray("1、脂肪肝。\r\n2、胆胰脾双肾双输尿管未见明显异常声像。"));
}

TEST(ComposeTool, CaptionsOfBoxesWithoutListsAndCodesInTickOrder)
{
    // A text may itself end in a line break, as 胸腔积液 alone does, so the output must not be trimmed
    // before comparing.
    const struct {
        std::initializer_list<const char*> organs;
        const char* text;
    } cases[] = {
        {{"测排卵"}, "侧卵巢见发展/优势/成熟卵泡。"},
        {{"胸腔积液"}, "1、胸腔积液。\r\n"},
        {{"腹腔积液", "体表检查=0"}, "1、腹腔积液。\r\n2、腹股沟区囊实混合性肿物（考虑股疝）。\r\n"},
        {{"右眼=a", "左眼=a"}, "1、双眼白内障。\r\n"},
        // Tick order matters where the composer compares strings.
        {{"右眼=ab", "左眼=ba"}, "1、右眼白内障伴晶状体半脱位。左眼白内障伴晶状体半脱位。\r\n"},
        // A code ticked twice is kept once, as in the disease box.
        {{"右眼=aa", "左眼=a"}, "1、双眼白内障。\r\n"},
        {{"中晚孕", "肝脏="}, "单活胎头位中晚孕。母体肝未见明显异常声像。"},
        // No exclusion rules: 子宫 and a pregnancy stage together.
        {{"子宫=h", "早早孕"}, "1、子宫浆膜下肌瘤。\r\n2、宫内早早孕。"},
        {{"右腿血管=ak"}, "1、右下肢动脉硬化闭塞症，右下肢深静脉血栓形成。\r\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(composeArgs(c.organs));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray(c.text));
    }
}

TEST(ComposeTool, NoOrganGivesAnEmptyText)
{
    // Naming no organ is a valid, empty selection and succeeds; leaving out the kind as well is
    // refused with code 2.
    const ToolRun run = runTool(composeArgs({}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(ComposeTool, RefusesUnknownCaptionsAndCodesOutsideTheList)
{
    // Codes are case-sensitive, so B is refused although b is in the list. A box without a list
    // refuses every code, and the message then names the box instead of the code.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {composeArgs({"肝"}), "肝"},
        {composeArgs({"肝脏=b", "小肝脏选择框"}), "小肝脏选择框"},
        {composeArgs({"肝脏=z"}), "z"}, // 肝脏 has 25 items: a to y
        {composeArgs({"心脏=b"}), "心脏"},
        {composeArgs({"测排卵=a"}), "测排卵"},
        {composeArgs({"胸腔积液=a"}), "胸腔积液"},
        {composeArgs({"肝脏=B"}), "B"},
        {{QStringLiteral("compose")}, "conclusion"},
        {{QStringLiteral("compose"), QStringLiteral("summary"), QStringLiteral("肝脏")}, "summary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        // The second case starts with a valid organ, so this also shows that all arguments are
        // checked before anything is printed.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

TEST(ComposeTool, FindingsAsTheComposerWritesThemUnderBothReportTypes)
{
    using wolan::compose::ReportType;
    // An initializer_list only refers to its array. The arrays written in these braces live as
    // long as selections does; a list returned from a helper function would be left dangling.
    const std::initializer_list<const char*> selections[] = {
        {"肝脏", "胆囊"},
        {"中晚孕", "肝脏"},
        {"早中孕=b", "胆囊"},
        {"心脏=a", "颈动脉=cq", "右眼=l", "左眼"},
        {"右乳房=e", "左乳房", "甲状腺=ab"},
        {"右肾=g", "左肾=g", "右睾丸=ba", "左睾丸=ba"},
        {"子宫=x", "右附件=c", "左附件=a", "测排卵"},
        {"胰腺=j", "膀胱=j", "阑尾=ae"},
        {"胸腔积液", "腹腔积液", "体表检查=ba", "右腿血管=k", "左腿血管"},
        {"脾脏=b"},
        {},
    };
    for (const auto& organs : selections) {
        const wolan::compose::Selection selection = selectionOf(organs);
        // Each selection runs once per report type, the empty one included, so the eleven
        // selections start the tool 22 times.
        for (const bool bmode : {false, true}) {
            QStringList args = composeArgs(organs, "findings");
            // Index 2 is just behind compose and findings, ahead of the first organ; with the
            // empty selection it is the end of the list.
            if (bmode)
                args.insert(2, QStringLiteral("--bmode"));
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const ToolRun run = runTool(args);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            // Without the option the tool must behave as for ColourDoppler, the default type.
            const QString expected =
                wolan::compose::composeFindings(selection, bmode ? ReportType::BMode : ReportType::ColourDoppler);
            EXPECT_EQ(run.out, expected.toUtf8());
        }
    }
}

TEST(ComposeTool, FindingsKeepTheirLineEndsAndTheClosingSentenceFollowsTheType)
{
    const QByteArray liver = QByteArray(
        "肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝内管状结构无扩张，门脉主干内径mm，"
        "肝外胆管内径mm。");
    const QByteArray closing = QByteArray("CDFI：上述脏器未探及异常血流信号。");
    // The default type appends the closing sentence directly to the liver text, with no line break
    // between them; with --bmode the liver text stands alone.
    EXPECT_EQ(runTool(composeArgs({"肝脏"}, "findings")).out, liver + closing);
    EXPECT_EQ(runTool(composeArgs({"--bmode", "肝脏"}, "findings")).out, liver);
    // The option may stand anywhere among the organs.
    EXPECT_EQ(runTool(composeArgs({"肝脏", "--bmode"}, "findings")).out, liver);

    const QByteArray legs = runTool(composeArgs({"右腿血管"}, "findings")).out;
    // The paragraph begins with four spaces, and they must reach the output unchanged.
    EXPECT_TRUE(legs.startsWith("    右侧股总")) << legs.toStdString();
    EXPECT_TRUE(legs.contains("范围。\r\n    右侧股总、股深、股浅、腘、胫前、胫后、大隐")) << legs.toStdString();
    EXPECT_TRUE(runTool(composeArgs({}, "findings")).out.isEmpty());
}

TEST(ComposeTool, RemarkByTheFetalStages)
{
    const ToolRun obstetric = runTool(composeArgs({"中晚孕", "肝脏=b"}, "remark"));
    EXPECT_EQ(obstetric.exitCode, 0);
    // The expected remark is made without the liver although the tool was given 肝脏=b, so the test
    // also shows that this organ and its code leave the remark unchanged.
    EXPECT_EQ(obstetric.out, wolan::compose::composeRemark(selectionOf({"中晚孕"})).toUtf8());
    EXPECT_TRUE(obstetric.out.startsWith("胎方位、胎心、脐带绕颈、羊水量仅反映探查时的情况。"));

    const ToolRun general = runTool(composeArgs({"早孕"}, "remark"));
    EXPECT_EQ(general.exitCode, 0);
    EXPECT_TRUE(general.out.startsWith("肥胖者及部分老年人组织透声性差可能明显影响图象清晰度。"));
    EXPECT_TRUE(general.out.endsWith("膀胱、前列腺、子宫附件建议充盈膀胱后检查。"));
    // An empty selection gets the general remark, the same text as 早孕, whereas for findings and
    // conclusion it gives no text.
    EXPECT_EQ(runTool(composeArgs({}, "remark")).out, general.out);
}

TEST(ComposeTool, FindingsAndRemarkRefuseWhatConclusionRefuses)
{
    // A bare compose is also in the conclusion's table of refusals. Together the two entries
    // require its message to name both conclusion and findings.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {composeArgs({"肝"}, "findings"), "肝"},
        {composeArgs({"--bmode", "肝脏=z"}, "findings"), "z"},
        {composeArgs({"胸腔积液=a"}, "findings"), "胸腔积液"},
        {composeArgs({"--colour", "肝脏"}, "findings"), "--colour"},
        {composeArgs({"心脏=b"}, "remark"), "心脏"},
        // The report type means nothing to the remark.
        {composeArgs({"--bmode", "中晚孕"}, "remark"), "--bmode"},
        {{QStringLiteral("compose")}, "findings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

} // namespace
