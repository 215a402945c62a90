// wolanws-tool compose: the selection given on the command line, the text
// printed byte for byte, and the refusals.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(WOLANWS_TOOL_PATH), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList composeArgs(std::initializer_list<const char*> organs)
{
    QStringList args = {QStringLiteral("compose"), QStringLiteral("conclusion")};
    for (const char* organ : organs)
        args.append(QString::fromUtf8(organ));
    return args;
}

TEST(ComposeTool, PrintsTheConclusionWithItsLineEndsAndNoNewlineAdded)
{
    const ToolRun run = runTool(composeArgs({"肝脏=b", "胆囊", "胰腺", "脾脏", "右肾", "左肾"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("1、脂肪肝。\r\n2、胆胰脾双肾双输尿管未见明显异常声像。"));
}

TEST(ComposeTool, CaptionsOfBoxesWithoutListsAndCodesInTickOrder)
{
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
    const ToolRun run = runTool(composeArgs({}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(ComposeTool, RefusesUnknownCaptionsAndCodesOutsideTheList)
{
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
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

} // namespace
