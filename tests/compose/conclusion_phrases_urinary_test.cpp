// Conclusion phrases of the kidneys, bladder, prostate, seminal vesicles
// and testes.
#include "phrase_case.h"

namespace wolan::compose::test {
namespace {

// The first matching cause is merged with the degree of hydronephrosis (d, e or f) into one
// phrase, with the cause in front. A stone at the ureter's end (b) wins over one along its course
// (a), so "dab" reads like "db". The side word appears in both halves and comes from .side, which
// may be 双 even in a one-sided box.
TEST(KidneyConclusion, HydronephrosisWithUreterStone)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "da", .side = "右", .text = "右输尿管段结石伴右肾轻度积液。"},
        {.box = RightKidney, .codes = "db", .side = "右", .text = "右输尿管末端结石伴右肾轻度积液。"},
        {.box = RightKidney, .codes = "dab", .side = "右", .text = "右输尿管末端结石伴右肾轻度积液。"},
        {.box = LeftKidney, .codes = "ea", .side = "左", .text = "左输尿管段结石伴左肾中度积液。"},
        {.box = LeftKidney, .codes = "eb", .side = "左", .text = "左输尿管末端结石伴左肾中度积液。"},
        {.box = RightKidney, .codes = "fa", .side = "右", .text = "右输尿管段结石伴右肾重度积液。"},
        {.box = RightKidney, .codes = "fb", .side = "双", .text = "双输尿管末端结石伴双肾重度积液。"},
        // The milder degree is tested first.
        {.box = RightKidney, .codes = "fda", .side = "右", .text = "右输尿管段结石伴右肾轻度积液。"},
        // A ureter stone explains the hydronephrosis before a dilated ureter does.
        {.box = RightKidney, .codes = "eca", .side = "右", .text = "右输尿管段结石伴右肾中度积液。"},
    };
    checkPhraseTable(rows);
}

// Without a ureter stone, the dilated ureter (c) becomes the partner of the hydronephrosis, and a
// suspected distal stone is added in ASCII brackets. That makes three uses of the side word in one
// phrase.
TEST(KidneyConclusion, HydronephrosisWithDilatedUreter)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "dc", .side = "右",
         .text = "右输尿管近段扩张伴右肾轻度积液(考虑右输尿管远段结石可能)。"},
        {.box = LeftKidney, .codes = "ec", .side = "左",
         .text = "左输尿管近段扩张伴左肾中度积液(考虑左输尿管远段结石可能)。"},
        {.box = RightKidney, .codes = "fc", .side = "双",
         .text = "双输尿管近段扩张伴双肾重度积液(考虑双输尿管远段结石可能)。"},
        // The kidney stone is then named on its own.
        {.box = RightKidney, .codes = "dcg", .side = "右",
         .text = "右输尿管近段扩张伴右肾轻度积液(考虑右输尿管远段结石可能)伴右肾结石。"},
    };
    checkPhraseTable(rows);
}

// The kidney stone (g) is the cause of last resort, used when none of a, b and c is ticked. It is
// then used up by the combined phrase and must not appear again as a finding. As no ureter code is
// present, .ureterNormal is expected.
TEST(KidneyConclusion, HydronephrosisWithKidneyStoneNamesTheStoneOnce)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "dg", .side = "右", .text = "右肾结石伴右肾轻度积液。", .ureterNormal = true},
        {.box = RightKidney, .codes = "eg", .side = "双", .text = "双肾结石伴双肾中度积液。", .ureterNormal = true},
        {.box = LeftKidney, .codes = "fg", .side = "左", .text = "左肾结石伴左肾重度积液。", .ureterNormal = true},
    };
    checkPhraseTable(rows);
}

// Outside the combined phrases the wording changes: b is named by its place in the bladder wall,
// not as the ureter's end, and c is worded without a suspected stone. Only one ureter finding is
// named, b before a before c. The rows without any of them expect .ureterNormal.
TEST(KidneyConclusion, HydronephrosisOrUreterAlone)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "d", .side = "右", .text = "右肾轻度积液。", .ureterNormal = true},
        {.box = RightKidney, .codes = "e", .side = "右", .text = "右肾中度积液。", .ureterNormal = true},
        {.box = RightKidney, .codes = "f", .side = "右", .text = "右肾重度积液。", .ureterNormal = true},
        {.box = RightKidney, .codes = "b", .side = "右", .text = "右输尿管膀胱壁内段结石。"},
        {.box = RightKidney, .codes = "ab", .side = "右", .text = "右输尿管膀胱壁内段结石。"},
        {.box = LeftKidney, .codes = "a", .side = "左", .text = "左输尿管段结石。"},
        {.box = LeftKidney, .codes = "ac", .side = "左", .text = "左输尿管段结石。"},
        {.box = LeftKidney, .codes = "c", .side = "左", .text = "左输尿管段扩张。"},
        {.box = RightKidney, .codes = "g", .side = "右", .text = "右肾结石。", .ureterNormal = true},
    };
    checkPhraseTable(rows);
}

// The order is by group: u, v and w first, then the cysts, then hydronephrosis or stone, then the
// remaining lesions. So "gh" names the cyst before the stone, and in the second row h comes before
// d.
TEST(KidneyConclusion, FindingsInTheirFixedOrder)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "mjihvwu", .side = "右",
         .text = "右肾重复肾伴右肾小伴右肾急性肾衰竭可能伴右肾囊肿伴右肾盂旁囊肿伴右肾多囊肾伴右肾髓质海绵肾。",
         .ureterNormal = true},
        {.box = RightKidney, .codes = "tsrqponlkdh", .side = "右",
         .text = "右肾囊肿伴右肾轻度积液伴右肾皮质内钙化灶伴右肾钙乳症伴右肾实质性占位（肾错构瘤可能）"
                 "伴右肾实质性占位（肾细胞癌可能）伴右肾实质性占位（肾盂癌）伴右肾结核伴右肾挫伤伴右肾部分裂伤"
                 "伴右肾全层裂伤。",
         .ureterNormal = true},
        {.box = LeftKidney, .codes = "v", .side = "左", .text = "左肾急性肾衰竭可能。", .ureterNormal = true},
        {.box = LeftKidney, .codes = "gh", .text = "左肾囊肿伴左肾结石。", .ureterNormal = true},
    };
    checkPhraseTable(rows);
}

// Code x drops ureter findings as well, such as the stone in "dagx". The rows do not ask for
// .ureterNormal, not even for "x" alone, where no ureter code is ticked.
TEST(KidneyConclusion, NotFoundReplacesEverything)
{
    const PhraseCase rows[] = {
        {.box = RightKidney, .codes = "hx", .side = "右", .text = "右肾未探及。"},
        {.box = LeftKidney, .codes = "x", .side = "左", .text = "左肾未探及。"},
        {.box = RightKidney, .codes = "dagx", .side = "双", .text = "双肾未探及。"},
    };
    checkPhraseTable(rows);
}

// Code j empties the text and fails the result even when a stone is ticked with it. The stone (b)
// is worded third of nine, so the order is not that of the letters.
TEST(BladderConclusion, PhrasesAndNotShown)
{
    const PhraseCase rows[] = {
        {.box = Bladder, .codes = "ihgfedcba",
         .text = "膀胱高度充盈伴输尿管末端囊肿伴膀胱结石伴膀胱憩室伴膀胱血凝块伴膀胱颈肥厚伴腺性膀胱炎伴膀胱癌"
                 "伴膀胱小梁形成。"},
        {.box = Bladder, .codes = "b", .text = "膀胱结石。"},
        {.box = Bladder, .codes = "bj", .text = "", .success = false},
    };
    checkPhraseTable(rows);
}

// Code i fails the result but leaves the wording in place, unlike the bladder's j. The hyperplasia
// wording has the word for degree without a figure, and the rows expect exactly that.
TEST(ProstateConclusion, PhrasesAndNotShown)
{
    const PhraseCase rows[] = {
        {.box = Prostate, .codes = "hgfedcba",
         .text = "急性前列腺炎伴慢性前列腺炎可能伴前列腺度良性增生伴前列腺囊肿伴前列腺癌伴前列腺钙化灶"
                 "伴前列腺内外腺间结石伴尿道前列腺部结石。"},
        {.box = Prostate, .codes = "c", .text = "前列腺度良性增生。"},
        {.box = Prostate, .codes = "ci", .text = "前列腺度良性增生。", .success = false},
    };
    checkPhraseTable(rows);
}

// Right codes a to g pair with left codes h to n, seven letters on. Underdevelopment (f or m) is
// worded first, ahead of a. In "ei" the left finding precedes the right one because the pairs set
// the order, not the sides, and neither side is then normal.
TEST(SeminalVesicleConclusion, PairsJoinedWithCommas)
{
    // One-sided wordings differ by finding: both inflammations use 右侧 or 左侧, while the others use
    // the bare 右 or 左. The two forms must not be unified.
    const PhraseCase rows[] = {
        {.box = SeminalVesicles, .codes = "ah", .text = "双侧精囊急性精囊炎。"},
        {.box = SeminalVesicles, .codes = "fm", .text = "双侧精囊发育不良。"},
        {.box = SeminalVesicles, .codes = "bi", .text = "双侧精囊慢性精囊炎。"},
        {.box = SeminalVesicles, .codes = "cj", .text = "双侧精囊结石。"},
        {.box = SeminalVesicles, .codes = "dk", .text = "双侧精囊囊肿。"},
        {.box = SeminalVesicles, .codes = "el", .text = "双侧精囊实性占位（考虑精囊肿瘤）。"},
        {.box = SeminalVesicles, .codes = "c", .text = "右精囊结石。", .normalSide = "左侧精囊"},
        {.box = SeminalVesicles, .codes = "k", .text = "左精囊囊肿。", .normalSide = "右侧精囊"},
        {.box = SeminalVesicles, .codes = "edcbaf",
         .text = "右精囊发育不良，右侧精囊急性精囊炎，右侧精囊慢性精囊炎，右精囊结石，右精囊囊肿，"
                 "右精囊实性占位（考虑精囊肿瘤）。",
         .normalSide = "左侧精囊"},
        {.box = SeminalVesicles, .codes = "lkjihm",
         .text = "左精囊发育不良，左侧精囊急性精囊炎，左侧精囊慢性精囊炎，左精囊结石，左精囊囊肿，"
                 "左精囊实性占位（考虑精囊肿瘤）。",
         .normalSide = "右侧精囊"},
        {.box = SeminalVesicles, .codes = "ei", .text = "左侧精囊慢性精囊炎，右精囊实性占位（考虑精囊肿瘤）。"},
    };
    checkPhraseTable(rows);
}

// A vesicle that was not found (g or n) loses its own findings, so "ag" reads like "g", and the
// other side is still given as normal. In "an" the left is missing and the right diseased, so no
// side is normal.
TEST(SeminalVesicleConclusion, NotFoundSidesComeLast)
{
    const PhraseCase rows[] = {
        {.box = SeminalVesicles, .codes = "an", .text = "右侧精囊急性精囊炎，左精囊未探及。"},
        {.box = SeminalVesicles, .codes = "g", .text = "右精囊未探及。", .normalSide = "左侧精囊"},
        {.box = SeminalVesicles, .codes = "n", .text = "左精囊未探及。", .normalSide = "右侧精囊"},
        {.box = SeminalVesicles, .codes = "gn", .text = "双侧精囊未探及。"},
        {.box = SeminalVesicles, .codes = "ag", .text = "右精囊未探及。", .normalSide = "左侧精囊"},
    };
    checkPhraseTable(rows);
}

// Findings of the missing side have to go before the pairs are merged. Otherwise a with h would
// become the 双侧 phrase and claim inflammation on the side that was not found.
TEST(SeminalVesicleConclusion, AFindingOnANotFoundSideDoesNotHideTheOtherSide)
{
    // The left vesicle was not found, so the left inflammation ticked with it
    // cannot stand; the right one still must be reported.
    const PhraseCase rows[] = {
        {.box = SeminalVesicles, .codes = "ahn", .text = "右侧精囊急性精囊炎，左精囊未探及。"},
        {.box = SeminalVesicles, .codes = "ahg", .text = "左侧精囊急性精囊炎，右精囊未探及。"},
    };
    checkPhraseTable(rows);
}

// The side word stands once at the front, even before a finding that does not name the testis, as
// in "e". Hydrocele (b) is listed after epididymitis (d), so the long row is not in letter order.
// Without .side the box supplies the word.
TEST(TestisConclusion, SideThenDiseasesJoinedWithBan)
{
    const PhraseCase rows[] = {
        {.box = LeftTestis, .codes = "ab", .side = "左", .text = "左睾丸炎伴睾丸鞘膜积液。"},
        {.box = RightTestis, .codes = "edcba", .side = "右", .text = "右睾丸炎伴睾丸扭转伴附睾炎伴睾丸鞘膜积液伴精索静脉曲张。"},
        {.box = RightTestis, .codes = "e", .side = "双", .text = "双精索静脉曲张。"},
        {.box = LeftTestis, .codes = "d", .text = "左附睾炎。"},
    };
    checkPhraseTable(rows);
}

} // namespace
} // namespace wolan::compose::test
