// Conclusion phrases of the body surface and the leg vessels.
#include "phrase_case.h"

#include <QStringList>

namespace wolan::compose::test {
namespace {

// The digit 0 is the last list entry, after z. In "0a" the wording of a must come first, although
// the character 0 sorts below the letters, so ordering by character value would give the wrong
// result.
TEST(BodySurfaceConclusion, SinglePhrases)
{
    const PhraseCase rows[] = {
        {.box = BodySurface, .codes = "z", .text = "腹股沟区囊实混合性肿物（考虑腹股沟直疝）。"},
        {.box = BodySurface, .codes = "0", .text = "腹股沟区囊实混合性肿物（考虑股疝）。"},
        {.box = BodySurface, .codes = "a", .text = "皮下椭圆形结节（考虑淋巴结反应性增生）。"},
        {.box = BodySurface, .codes = "i", .text = "囊性占位（考虑滑膜囊肿/腱鞘囊肿）。"},
        {.box = BodySurface, .codes = "0a",
         .text = "皮下椭圆形结节（考虑淋巴结反应性增生），腹股沟区囊实混合性肿物（考虑股疝）。"},
    };
    checkPhraseTable(rows);
}

TEST(BodySurfaceConclusion, EveryCodeInListOrderJoinedWithCommas)
{
    // Code by code as the list defines them, "a" to "z" then "0".
    const QStringList phrases = {
        QStringLiteral("皮下椭圆形结节（考虑淋巴结反应性增生）"),
        QStringLiteral("皮下类圆形结节（考虑急性淋巴结炎）"),
        QStringLiteral("皮下椭圆形结节（考虑慢性淋巴结增生）"),
        QStringLiteral("皮下椭圆形结节（考虑淋巴结结核）"),
        QStringLiteral("皮下椭圆形结节（考虑霍奇金氏病）"),
        QStringLiteral("皮下椭圆形结节（考虑非霍奇金淋巴瘤）"),
        QStringLiteral("皮下形态不规整结节（考虑淋巴结转移癌）"),
        QStringLiteral("腘窝囊性占位（考虑腘窝囊肿）"),
        QStringLiteral("囊性占位（考虑滑膜囊肿/腱鞘囊肿）"),
        QStringLiteral("皮下实质性占位（考虑脂肪瘤）"),
        QStringLiteral("皮下实质性占位（考虑血管瘤）"),
        QStringLiteral("皮下实质性占位（考虑纤维瘤）"),
        QStringLiteral("皮下实质性占位（考虑弹力纤维瘤）"),
        QStringLiteral("皮下实质性占位（考虑神经纤维瘤）"),
        QStringLiteral("皮下实质性占位（考虑神经鞘瘤）"),
        QStringLiteral("皮下实质性占位（考虑皮脂腺囊肿）"),
        QStringLiteral("皮下实质性占位（考虑表皮样囊肿）"),
        QStringLiteral("皮下博动性囊性回声（考虑假性动脉瘤）"),
        QStringLiteral("皮下软组织肿胀回声不均（考虑皮下软组织炎性病变）"),
        QStringLiteral("皮下不规则弱回声区（考虑皮下软组织脓肿）"),
        QStringLiteral("皮下不均质低回声区（考虑皮下软组织血肿）"),
        QStringLiteral("皮下组织增厚（考虑淋巴水肿）"),
        QStringLiteral("乳头后方高回声组织（考虑男性乳腺增生）"),
        QStringLiteral("乳头后方低回声组织（考虑乳腺腺体早发育）"),
        QStringLiteral("腹股沟区囊实混合性肿物（考虑腹股沟斜疝）"),
        QStringLiteral("腹股沟区囊实混合性肿物（考虑腹股沟直疝）"),
        QStringLiteral("腹股沟区囊实混合性肿物（考虑股疝）"),
    };
    // The codes are given in exact reverse of the list, so text that merely followed the input
    // could not match the joined phrases.
    const QString codes = QStringLiteral("0zyxwvutsrqponmlkjihgfedcba");
    // The phrases and the code string are parallel: index 8 is the ninth phrase and the letter i.
    // Both have 27 entries; a phrase added without a code would make at(i) read past the end of
    // the string.
    for (int i = 0; i < phrases.size(); ++i) {
        const QChar code = QStringLiteral("abcdefghijklmnopqrstuvwxyz0").at(i);
        const ConclusionPhrase single = bodySurfaceConclusion(QString(code));
        // EXPECT_EQ does not stop the loop, so one run reports each wrong code, and the added
        // message tells which one it was.
        EXPECT_EQ(single.text, phrases[i] + QStringLiteral("。")) << "code " << QString(code).toStdString();
    }
    const ConclusionPhrase all = bodySurfaceConclusion(codes);
    // Each single result closes with its own full stop, but the combined text has just one at the
    // very end, with commas between the phrases.
    EXPECT_EQ(all.text, phrases.join(QStringLiteral("，")) + QStringLiteral("。"));
    EXPECT_TRUE(all.success);
}

// Each phrase is complete in itself and starts with the side, unlike the eye and testis texts,
// where one side word serves the whole sentence. When .side is not given, the box supplies it.
TEST(LegVesselConclusion, SideRepeatedInEveryPhrase)
{
    // Deep vein thrombosis (k) leads the venous findings, so "jihlk" starts with k although h, i
    // and j are earlier letters.
    const PhraseCase rows[] = {
        {.box = RightLegVessels, .codes = "ak", .side = "右", .text = "右下肢动脉硬化闭塞症，右下肢深静脉血栓形成。"},
        {.box = LeftLegVessels, .codes = "jihlk", .side = "左",
         .text = "左下肢深静脉血栓形成，左下肢血栓性静脉炎，左下肢深静脉瓣功能不全，左下肢穿静脉瓣功能不全，"
                 "左下肢浅静脉瓣功能不全。"},
        {.box = RightLegVessels, .codes = "gfedcb", .side = "右",
         .text = "右下肢血栓闭塞性脉管炎，右下肢急性动脉栓塞，右下肢真性动脉瘤，右下肢假性动脉瘤，"
                 "右下肢夹层动脉瘤，右下肢动静脉瘘。"},
        {.box = LeftLegVessels, .codes = "a", .text = "左下肢动脉硬化闭塞症。"},
    };
    checkPhraseTable(rows);
}

} // namespace
} // namespace wolan::compose::test
