// Conclusion phrases of the heart, carotid arteries, eyes, thyroid and
// breasts.
#include "phrase_case.h"

namespace wolan::compose::test {
namespace {

// The single code a yields only the organ's word and the closing full stop, with no disease named.
TEST(HeartConclusion, GenericTemplateGivesTheHeartPhrase)
{
    const PhraseCase rows[] = {
        {.box = Heart, .codes = "a", .text = "心。"},
    };
    checkPhraseTable(rows);
}

TEST(CarotidConclusion, PairsGiveBothRightOrLeftFormsJoinedWithCommas)
{
    // Subclavian steal comes before the tortuous vertebral arteries: "pgnqbi" is worded b with i,
    // then q, then g with n, then p.
    const PhraseCase rows[] = {
        {.box = Carotid, .codes = "ah", .text = "双侧颈动脉内中膜增厚。"},
        {.box = Carotid, .codes = "c", .text = "右颈总动脉附壁斑块。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "j", .text = "左颈总动脉附壁斑块。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "bi", .text = "双侧颈动脉内膜粗糙。"},
        {.box = Carotid, .codes = "dk", .text = "双侧颈内动脉附壁斑块。"},
        {.box = Carotid, .codes = "el", .text = "双侧颈外动脉附壁斑块。"},
        {.box = Carotid, .codes = "gn", .text = "双侧椎动脉走行扭曲。"},
        {.box = Carotid, .codes = "op", .text = "双侧椎动脉附壁斑块。"},
        {.box = Carotid, .codes = "h", .text = "左颈动脉内中膜增厚。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "b", .text = "右颈动脉内膜粗糙。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "i", .text = "左颈动脉内膜粗糙。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "d", .text = "右颈内动脉附壁斑块。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "k", .text = "左颈内动脉附壁斑块。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "e", .text = "右颈外动脉附壁斑块。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "l", .text = "左颈外动脉附壁斑块。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "g", .text = "右椎动脉走行扭曲。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "n", .text = "左椎动脉走行扭曲。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "o", .text = "右椎动脉附壁斑块。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "p", .text = "左椎动脉附壁斑块。", .normalSide = "右侧颈动脉"},
        // Pairs in their fixed order, whatever the tick order.
        {.box = Carotid, .codes = "pgnqbi", .text = "双侧颈动脉内膜粗糙，右锁骨下动脉盗血，双侧椎动脉走行扭曲，左椎动脉附壁斑块。"},
        {.box = Carotid, .codes = "lm", .text = "左颈外动脉附壁斑块，左椎动脉发育细小。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "hf", .text = "左颈动脉内中膜增厚，右椎动脉发育细小。"},
    };
    checkPhraseTable(rows);
}

// The pair f and m reads 双椎 when it opens the text and 双侧椎 after another phrase, as in "fma". In
// "gfm" it opens, because g is listed later. No side is normal there: g is right only, but m
// already affects the left.
TEST(CarotidConclusion, BilateralSmallVertebralArteriesAreWordedByPlace)
{
    const PhraseCase rows[] = {
        {.box = Carotid, .codes = "fm", .text = "双椎动脉发育细小。"},
        {.box = Carotid, .codes = "fma", .text = "右颈动脉内中膜增厚，双侧椎动脉发育细小。"},
        {.box = Carotid, .codes = "gfm", .text = "双椎动脉发育细小，右椎动脉走行扭曲。", .normalSide = ""},
        {.box = Carotid, .codes = "f", .text = "右椎动脉发育细小。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "m", .text = "左椎动脉发育细小。", .normalSide = "右侧颈动脉"},
    };
    checkPhraseTable(rows);
}

// With q and r both ticked, only the right-hand phrase is expected, and .normalSide stays unset
// because the left has a tick too. In "qa" both findings are on the right, so the left is named as
// normal.
TEST(CarotidConclusion, SubclavianStealHasNoBothSidesForm)
{
    const PhraseCase rows[] = {
        {.box = Carotid, .codes = "qr", .text = "右锁骨下动脉盗血。"},
        {.box = Carotid, .codes = "q", .text = "右锁骨下动脉盗血。", .normalSide = "左侧颈动脉"},
        {.box = Carotid, .codes = "r", .text = "左锁骨下动脉盗血。", .normalSide = "右侧颈动脉"},
        {.box = Carotid, .codes = "qa", .text = "右颈动脉内中膜增厚，右锁骨下动脉盗血。", .normalSide = "左侧颈动脉"},
    };
    checkPhraseTable(rows);
}

// The side word is written once, before the first disease, and covers all that follow. A given
// .side overrides the box, so a right-eye box can read 双眼.
TEST(EyeConclusion, SideEyeThenDiseasesJoinedWithBan)
{
    const PhraseCase rows[] = {
        {.box = RightEye, .codes = "a", .side = "右", .text = "右眼白内障。"},
        {.box = RightEye, .codes = "ba", .side = "右", .text = "右眼白内障伴晶状体半脱位。"},
        {.box = LeftEye, .codes = "d", .side = "左", .text = "左眼玻璃体出血。"},
        {.box = LeftEye, .codes = "gf", .side = "左", .text = "左眼部分性玻璃体后脱离伴完全性玻璃体后脱离。"},
        {.box = RightEye, .codes = "ma", .side = "双", .text = "双眼白内障伴脉络膜黑色素瘤。"},
        {.box = LeftEye, .codes = "lkjihedc", .side = "左",
         .text = "左眼晶状体完全脱位伴玻璃体出血伴玻璃体机化膜伴玻璃体脓肿伴部分性视网膜脱离伴完全性视网膜脱离"
                 "伴脉络膜脱离伴视网膜母细胞瘤。"},
        // Without a side word the box's own side is used.
        {.box = LeftEye, .codes = "a", .text = "左眼白内障。"},
    };
    checkPhraseTable(rows);
}

// Between them the two rows tick each code from a to h once. Both are given backwards, so the text
// order has to come from the list.
TEST(ThyroidConclusion, ItemsInListOrderJoinedWithBan)
{
    const PhraseCase rows[] = {
        {.box = Thyroid, .codes = "hb", .text = "结节性甲状腺肿伴甲状腺癌。"},
        {.box = Thyroid, .codes = "gfedca",
         .text = "单纯性甲状腺肿伴毒性弥漫性甲状腺肿伴亚急性甲状腺炎伴慢性淋巴性甲状腺炎伴甲状腺囊肿伴甲状腺腺瘤。"},
    };
    checkPhraseTable(rows);
}

// Codes a, b and c are degrees of one finding, and the highest ticked wins: "abc" reads like c.
// Cystic hyperplasia is outside this choice and is joined as a lesion of its own. The text never
// names the side, although the boxes are separate for right and left.
TEST(BreastConclusion, OneHyperplasiaPhraseThenLesionsWithoutSide)
{
    const PhraseCase rows[] = {
        {.box = RightBreast, .codes = "ac", .text = "乳腺硬化腺病型增生。"},
        {.box = RightBreast, .codes = "abc", .text = "乳腺硬化腺病型增生。"},
        {.box = LeftBreast, .codes = "ab", .text = "乳腺纤维腺病型增生。"},
        {.box = LeftBreast, .codes = "a", .text = "乳腺小叶增生。"},
        {.box = RightBreast, .codes = "ij", .text = "乳腺积乳囊肿伴乳腺囊肿。"},
        {.box = RightBreast, .codes = "e", .text = "乳腺低回声实性结节（BI-RADS分类3类）。"},
        {.box = LeftBreast, .codes = "mlkjihgfedb",
         .text = "乳腺纤维腺病型增生伴乳腺囊性增生伴乳腺低回声实性结节（BI-RADS分类3类）伴乳腺炎伴浆细胞乳腺炎"
                 "伴乳腺脓肿伴乳腺积乳囊肿伴乳腺囊肿伴乳腺实性占位（考虑乳腺纤维腺瘤可能）"
                 "伴乳腺实性占位（考虑乳腺癌可能）伴乳腺实性占位（考虑乳腺淋巴瘤可能）。"},
    };
    checkPhraseTable(rows);
}

} // namespace
} // namespace wolan::compose::test
