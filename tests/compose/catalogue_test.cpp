/*
 * Holds the box catalogue to data written out by hand, so that a changed caption, control name,
 * list length, side or code shows up as a failure. One table drives the same checks for every box,
 * and shorter tests then cover what a row cannot, such as partners, the wording of list items and
 * how right and left lists relate. The last tests follow a disease code from its character to a
 * 1-based position in the alphabet and on to an item in one organ's list. The tests share only
 * constant data, so they can run in any order.
 */
#include "compose/catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

namespace wolan::compose {
namespace {

struct BoxRow {
    Box box;
    // Plain pointers to literals let the whole table be constexpr; the loop converts them with
    // QString::fromUtf8 when it compares.
    const char* caption;
    const char* smallControl;
    const char* largeControl;
    // Zero stands for a box without a disease list, and hasDiseaseList must then be false.
    int items;
    // BothInOneList marks a box whose single list holds items for the right and the left. Such a
    // box has no partner, so its pair is None.
    Side side;
    Pair pair;
};

// Control names are spelt out because they do not always follow from the caption: 胸腔积液 has 小胸水选择框
// and 右腿血管 has 小右腿选择框.
constexpr BoxRow kBoxRows[] = {
    {RightEye, "右眼", "小右眼选择框", "大右眼选择框", 13, Side::Right, Pair::Eyes},
    {LeftEye, "左眼", "小左眼选择框", "大左眼选择框", 13, Side::Left, Pair::Eyes},
    {Carotid, "颈动脉", "小颈动脉选择框", "大颈动脉选择框", 18, Side::BothInOneList, Pair::None},
    {Thyroid, "甲状腺", "小甲状腺选择框", "大甲状腺选择框", 8, Side::None, Pair::None},
    {RightBreast, "右乳房", "小右乳房选择框", "大右乳房选择框", 13, Side::Right, Pair::Breasts},
    {LeftBreast, "左乳房", "小左乳房选择框", "大左乳房选择框", 13, Side::Left, Pair::Breasts},
    {Heart, "心脏", "小心脏选择框", "大心脏选择框", 1, Side::None, Pair::None},
    {Liver, "肝脏", "小肝脏选择框", "大肝脏选择框", 25, Side::None, Pair::None},
    {Gallbladder, "胆囊", "小胆囊选择框", "大胆囊选择框", 15, Side::None, Pair::None},
    {Pancreas, "胰腺", "小胰腺选择框", "大胰腺选择框", 10, Side::None, Pair::None},
    {Spleen, "脾脏", "小脾脏选择框", "大脾脏选择框", 13, Side::None, Pair::None},
    {RightKidney, "右肾", "小右肾选择框", "大右肾选择框", 24, Side::Right, Pair::Kidneys},
    {LeftKidney, "左肾", "小左肾选择框", "大左肾选择框", 24, Side::Left, Pair::Kidneys},
    {Bladder, "膀胱", "小膀胱选择框", "大膀胱选择框", 10, Side::None, Pair::None},
    {Prostate, "前列腺", "小前列腺选择框", "大前列腺选择框", 9, Side::None, Pair::None},
    {SeminalVesicles, "精囊", "小精囊选择框", "大精囊选择框", 14, Side::BothInOneList, Pair::None},
    {RightTestis, "右睾丸", "小右睾丸选择框", "大右睾丸选择框", 5, Side::Right, Pair::Testes},
    {LeftTestis, "左睾丸", "小左睾丸选择框", "大左睾丸选择框", 5, Side::Left, Pair::Testes},
    {Stomach, "胃", "小胃选择框", "大胃选择框", 14, Side::None, Pair::None},
    {Intestine, "肠", "小肠选择框", "大肠选择框", 6, Side::None, Pair::None},
    {Appendix, "阑尾", "小阑尾选择框", "大阑尾选择框", 5, Side::None, Pair::None},
    {Uterus, "子宫", "小子宫选择框", "大子宫选择框", 25, Side::None, Pair::None},
    {RightAdnexa, "右附件", "小右附件选择框", "大右附件选择框", 16, Side::Right, Pair::Adnexa},
    {LeftAdnexa, "左附件", "小左附件选择框", "大左附件选择框", 16, Side::Left, Pair::Adnexa},
    {Ovulation, "测排卵", "小排卵选择框", "大排卵选择框", 0, Side::None, Pair::None},
    {VeryEarlyPregnancy, "早早孕", "小早早孕选择框", "大早早孕选择框", 11, Side::None, Pair::None},
    {EarlyPregnancy, "早孕", "小早孕选择框", "大早孕选择框", 16, Side::None, Pair::None},
    {EarlyMidPregnancy, "早中孕", "小早中孕选择框", "大早中孕选择框", 11, Side::None, Pair::None},
    {MidLatePregnancy, "中晚孕", "小中晚孕选择框", "大中晚孕选择框", 23, Side::None, Pair::None},
    {RightLegVessels, "右腿血管", "小右腿选择框", "大右腿选择框", 12, Side::Right, Pair::LegVessels},
    {LeftLegVessels, "左腿血管", "小左腿选择框", "大左腿选择框", 12, Side::Left, Pair::LegVessels},
    {BodySurface, "体表检查", "小体表选择框", "大体表选择框", 27, Side::None, Pair::None},
    {PleuralEffusion, "胸腔积液", "小胸水选择框", "大胸水选择框", 0, Side::None, Pair::None},
    {Ascites, "腹腔积液", "小腹水选择框", "大腹水选择框", 0, Side::None, Pair::None},
};

TEST(Catalogue, EveryBoxHasItsCaptionControlsListSizeAndSide)
{
    // A box added to the catalogue without a row here changes the count and stops the test,
    // instead of going unchecked.
    ASSERT_EQ(allBoxes().size(), qsizetype(std::size(kBoxRows)));
    for (const BoxRow& row : kBoxRows) {
        // All rows share the same checks, so the caption in the trace is what tells which box
        // failed.
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(caption(row.box), QString::fromUtf8(row.caption));
        EXPECT_EQ(controlName(row.box, Layout::Small), QString::fromUtf8(row.smallControl));
        EXPECT_EQ(controlName(row.box, Layout::Large), QString::fromUtf8(row.largeControl));
        EXPECT_EQ(diseaseCount(row.box), row.items);
        EXPECT_EQ(diseaseList(row.box).size(), row.items);
        EXPECT_EQ(hasDiseaseList(row.box), row.items > 0);
        EXPECT_EQ(sideOf(row.box), row.side);
        EXPECT_EQ(pairOf(row.box), row.pair);
        // The lookups must lead back to the same box. Two boxes with one caption or control name
        // would fail here, since a lookup can return just one of them.
        EXPECT_EQ(boxByCaption(QString::fromUtf8(row.caption)), row.box);
        EXPECT_EQ(boxByControlName(QString::fromUtf8(row.smallControl)), row.box);
        EXPECT_EQ(boxByControlName(QString::fromUtf8(row.largeControl)), row.box);
    }
}

TEST(Catalogue, OrganIndexesCoverTheIndexedBoxesOnly)
{
    EXPECT_EQ(int(RightEye), 1);
    EXPECT_EQ(int(BodySurface), 32);
    // Ovulation has an index although its list is empty, so an index must not be taken as a sign
    // that diseases exist.
    EXPECT_TRUE(hasOrganIndex(Ovulation));
    EXPECT_FALSE(hasOrganIndex(PleuralEffusion));
    EXPECT_FALSE(hasOrganIndex(Ascites));
    EXPECT_FALSE(hasOrganIndex(0));
    EXPECT_FALSE(isBox(35));
    // The caption is 肝脏; a lookup with only its first character must find nothing, so captions
    // match as a whole.
    EXPECT_FALSE(boxByCaption(QStringLiteral("肝")).has_value());
}

TEST(Catalogue, PartnersOfSidePairs)
{
    // One direction is checked for each pair, alternating between starting on the right and on the
    // left.
    EXPECT_EQ(partnerOf(RightEye), LeftEye);
    EXPECT_EQ(partnerOf(LeftKidney), RightKidney);
    EXPECT_EQ(partnerOf(RightBreast), LeftBreast);
    EXPECT_EQ(partnerOf(LeftTestis), RightTestis);
    EXPECT_EQ(partnerOf(RightAdnexa), LeftAdnexa);
    EXPECT_EQ(partnerOf(LeftLegVessels), RightLegVessels);
    // Carotid and SeminalVesicles cover both sides within one box, so they have no partner any
    // more than Liver has.
    EXPECT_FALSE(partnerOf(Carotid).has_value());
    EXPECT_FALSE(partnerOf(SeminalVesicles).has_value());
    EXPECT_FALSE(partnerOf(Liver).has_value());
}

TEST(Catalogue, ListsBeginAndEndWithTheirItems)
{
    struct Ends {
        Box box;
        const char* first;
        const char* last;
    };
    // LeftEye, LeftTestis, LeftAdnexa and LeftLegVessels are absent because another test requires
    // their lists to equal the right ones. Heart has a single item, which is therefore both first
    // and last.
    const Ends ends[] = {
        {RightEye, "白内障", "脉络膜黑色素瘤"},
        {Carotid, "右颈动脉IMT增厚", "左锁骨下动脉盗血"},
        {Thyroid, "单纯性甲状腺肿", "甲状腺癌"},
        {RightBreast, "乳腺小叶增生", "右乳腺淋巴瘤"},
        {LeftBreast, "乳腺小叶增生", "左乳腺淋巴瘤"},
        {Heart, "心脏疾病通用模板", "心脏疾病通用模板"},
        {Liver, "肝增大", "壶腹部癌"},
        {Gallbladder, "胆囊增大", "胆囊未探及"},
        {Pancreas, "水肿型胰腺炎", "胰腺未显示"},
        {Spleen, "脾肿大", "脾未探及"},
        {RightKidney, "右输尿管结石", "右肾未探及"},
        {LeftKidney, "左输尿管结石", "左肾未探及"},
        {Bladder, "膀胱高度充盈", "膀胱未显示"},
        {Prostate, "急性前列腺炎", "前列腺未显示"},
        {SeminalVesicles, "急性右精囊炎", "左精囊未探及"},
        {RightTestis, "睾丸炎", "精索静脉曲张"},
        {Stomach, "胃下垂", "胃底静脉曲张"},
        {Intestine, "空肠梗阻", "系膜淋巴结肿大"},
        {Appendix, "单纯性阑尾炎", "阑尾粪石"},
        {Uterus, "双子宫", "子宫附件显示不清"},
        {RightAdnexa, "卵泡囊肿", "显示不清"},
        {VeryEarlyPregnancy, "双子宫", "子宫直肠窝积液"},
        {EarlyPregnancy, "双子宫", "过期流产"},
        {EarlyMidPregnancy, "脐带绕颈", "胎死宫内"},
        {MidLatePregnancy, "脐带绕颈", "胎死宫内"},
        {RightLegVessels, "动脉硬化闭塞症", "血栓性静脉炎"},
        {BodySurface, "淋巴结反应性增生", "股疝"},
    };
    for (const Ends& row : ends) {
        SCOPED_TRACE(caption(row.box).toStdString());
        const QStringList list = diseaseList(row.box);
        // first() and last() need a non-empty list, so the test must stop here if a list is empty.
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.first(), QString::fromUtf8(row.first));
        EXPECT_EQ(list.last(), QString::fromUtf8(row.last));
    }
}

TEST(Catalogue, ItemsWhoseCharactersAreEasilyMistyped)
{
    // An int argument is a 1-based position in the list, a character argument is a code; position
    // 14 and code n name the same item.
    EXPECT_EQ(diseaseText(MidLatePregnancy, 14), QStringLiteral("Dandy－Walker综合征")); // full-width dash
    EXPECT_EQ(diseaseText(BodySurface, 9), QStringLiteral("滑膜/腱鞘囊肿"));
    EXPECT_EQ(diseaseText(Carotid, 2), QStringLiteral("右颈A内膜粗糙"));
    EXPECT_EQ(diseaseText(RightTestis, 4), QStringLiteral("附睾丸炎"));
}

TEST(Catalogue, PairedOrgansShareTheirListOrSwapTheSide)
{
    EXPECT_EQ(diseaseList(RightEye), diseaseList(LeftEye));
    EXPECT_EQ(diseaseList(RightTestis), diseaseList(LeftTestis));
    EXPECT_EQ(diseaseList(RightAdnexa), diseaseList(LeftAdnexa));
    EXPECT_EQ(diseaseList(RightLegVessels), diseaseList(LeftLegVessels));

    // Breasts: 右 becomes 左 from item d on; kidneys: everywhere but 急性肾衰竭.
    const QStringList rightBreast = diseaseList(RightBreast);
    const QStringList leftBreast = diseaseList(LeftBreast);
    // The index is valid for both lists because the table test holds them to 13 items each.
    for (int i = 0; i < rightBreast.size(); ++i) {
        QString expected = rightBreast[i];
        expected.replace(QStringLiteral("右"), QStringLiteral("左"));
        EXPECT_EQ(leftBreast[i], expected) << i;
    }
    // Replacing 右 changes nothing in an item that lacks it, so the loop cannot show where the
    // sides begin. Indexes 2 and 3, codes c and d, pin that border.
    EXPECT_FALSE(rightBreast[2].contains(QStringLiteral("右")));
    EXPECT_TRUE(rightBreast[3].startsWith(QStringLiteral("右")));

    const QStringList rightKidney = diseaseList(RightKidney);
    const QStringList leftKidney = diseaseList(LeftKidney);
    for (int i = 0; i < rightKidney.size(); ++i) {
        QString expected = rightKidney[i];
        expected.replace(QStringLiteral("右"), QStringLiteral("左"));
        EXPECT_EQ(leftKidney[i], expected) << i;
    }
    // Code v is position 22. This item names no side, so it reads the same for both kidneys.
    EXPECT_EQ(diseaseText(LeftKidney, QLatin1Char('v')), QStringLiteral("急性肾衰竭"));
}

TEST(CodeAlphabet, SixtyThreeDistinctCodesInOrder)
{
    const QString alphabet = codeAlphabet();
    ASSERT_EQ(alphabet.size(), kCodeAlphabetSize);
    // A set drops duplicates, so it reaches full size only if no code occurs twice.
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), kCodeAlphabetSize);
    EXPECT_EQ(diseaseCode(1), QLatin1Char('a'));
    EXPECT_EQ(diseaseCode(26), QLatin1Char('z'));
    EXPECT_EQ(diseaseCode(27), QLatin1Char('0'));
    EXPECT_EQ(diseaseCode(36), QLatin1Char('9'));
    EXPECT_EQ(diseaseCode(37), QLatin1Char('~'));
    EXPECT_EQ(diseaseCode(53), QLatin1Char('\\'));
    EXPECT_EQ(diseaseCode(54), QChar(0x03B1)); // α
    // From α to μ the code point rises by 11 but the position only by 9, so a position cannot be
    // worked out by subtracting a fixed offset.
    EXPECT_EQ(diseaseCode(63), QChar(0x03BC)); // μ
    // Positions start at 1. Both 0 and 64 lie just outside the range and give a null QChar, which
    // codePosition maps back to 0.
    EXPECT_TRUE(diseaseCode(0).isNull());
    EXPECT_TRUE(diseaseCode(64).isNull());
    for (int position = 1; position <= kCodeAlphabetSize; ++position)
        EXPECT_EQ(codePosition(diseaseCode(position)), position);
    // Case matters: a is position 1, but A is not in the alphabet.
    EXPECT_EQ(codePosition(QLatin1Char('A')), 0);
    EXPECT_EQ(codePosition(QChar()), 0);
}

TEST(CodeAlphabet, CodesMeanDifferentDiseasesPerOrgan)
{
    EXPECT_EQ(diseaseText(RightEye, QLatin1Char('a')), QStringLiteral("白内障"));
    EXPECT_EQ(diseaseText(Liver, QLatin1Char('a')), QStringLiteral("肝增大"));
    // 0 follows z in the alphabet, so it is position 27, the last of the 27 items here.
    EXPECT_EQ(diseaseText(BodySurface, QLatin1Char('0')), QStringLiteral("股疝"));
    EXPECT_EQ(diseaseText(BodySurface, QLatin1Char('z')), QStringLiteral("腹股沟直疝"));
    EXPECT_EQ(listPosition(BodySurface, QLatin1Char('0')), 27);
    EXPECT_EQ(listPosition(Liver, QLatin1Char('y')), 25);
    // z is a valid code at position 26, but Liver has 25 items. The result 0 thus also covers a
    // code beyond the organ's list, not only an unknown character.
    EXPECT_EQ(listPosition(Liver, QLatin1Char('z')), 0);
    EXPECT_EQ(listPosition(Ovulation, QLatin1Char('a')), 0);
    EXPECT_EQ(listPosition(PleuralEffusion, QLatin1Char('a')), 0);
    EXPECT_TRUE(diseaseText(Heart, 2).isEmpty());
}

} // namespace
} // namespace wolan::compose
