// Conclusion phrases of the uterus, the pregnancy stages and the adnexa.
#include "phrase_case.h"

namespace wolan::compose::test {
namespace {

// Cervical findings come after those of the uterine body: "sgh" is worded h, g, s, although g is
// the earlier letter. The first row leaves g out and has eleven codes for eleven wordings.
TEST(UterusConclusion, FindingsJoinedWithBan)
{
    const PhraseCase rows[] = {
        {.box = Uterus, .codes = "lkjihfedcba",
         .text = "双子宫伴双角子宫伴纵隔子宫伴带环子宫伴宫内节育环下移伴宫内节育环嵌顿伴子宫浆膜下肌瘤"
                 "伴子宫肌壁间肌瘤伴子宫粘膜下肌瘤伴子宫多发肌瘤伴子宫腺肌症。"},
        {.box = Uterus, .codes = "rqpn",
         .text = "子宫内膜高回声团（子宫内膜息肉可能）伴完全性葡萄胎伴子宫壁不均质占位（侵袭性葡萄胎可能）"
                 "伴子宫壁不均质占位（绒毛膜癌可能）。"},
        {.box = Uterus, .codes = "sgh", .text = "子宫浆膜下肌瘤伴宫颈囊肿伴宫颈实质性占位（宫颈癌可能）。"},
    };
    checkPhraseTable(rows);
}

// Thickening (m) is dropped when a tumour or mole (o, p, q, r) or surgery (t, u) is ticked. A
// polyp (n) does not displace it, so "mn" gives both, thickening first.
TEST(UterusConclusion, ThickEndometriumGivesWayToTumoursAndSurgery)
{
    const PhraseCase rows[] = {
        {.box = Uterus, .codes = "m", .text = "子宫内膜增厚。"},
        {.box = Uterus, .codes = "mn", .text = "子宫内膜增厚伴子宫内膜高回声团（子宫内膜息肉可能）。"},
        {.box = Uterus, .codes = "mo", .text = "子宫实质性占位（子宫内膜癌可能）。"},
        {.box = Uterus, .codes = "mp", .text = "完全性葡萄胎。"},
        {.box = Uterus, .codes = "mq", .text = "子宫壁不均质占位（侵袭性葡萄胎可能）。"},
        {.box = Uterus, .codes = "mr", .text = "子宫壁不均质占位（绒毛膜癌可能）。"},
        {.box = Uterus, .codes = "mt", .text = "宫颈残端。"},
        {.box = Uterus, .codes = "mu", .text = "子宫全切术后，仅见阴道闭合气线回声。"},
    };
    checkPhraseTable(rows);
}

// A cervical stump (t) removes findings of the uterine body, such as h and a, but keeps those of
// the cervix, g and s. The replacements u, v and w go further and stand alone: "vg" loses even the
// cervical cyst. When two are ticked, u beats v and w beats v.
TEST(UterusConclusion, ReplacingFindings)
{
    const PhraseCase rows[] = {
        {.box = Uterus, .codes = "ht", .text = "宫颈残端。"},
        {.box = Uterus, .codes = "tg", .text = "宫颈残端伴宫颈囊肿。"},
        {.box = Uterus, .codes = "tsa", .text = "宫颈残端伴宫颈实质性占位（宫颈癌可能）。"},
        {.box = Uterus, .codes = "uv", .text = "子宫全切术后，仅见阴道闭合气线回声。"},
        {.box = Uterus, .codes = "vw", .text = "始基子宫。"},
        {.box = Uterus, .codes = "vg", .text = "幼稚子宫。"},
        {.box = Uterus, .codes = "w", .text = "始基子宫。"},
    };
    checkPhraseTable(rows);
}

// Fluid (x) adds no words; it is reported through .pelvicFluid, so "hx" reads like h alone. An
// unassessable pelvis (y) replaces all wordings, and the "xy" row leaves the fluid flag unset.
TEST(UterusConclusion, PelvicFluidAndUnassessablePelvis)
{
    const PhraseCase rows[] = {
        {.box = Uterus, .codes = "hx", .text = "子宫浆膜下肌瘤。", .pelvicFluid = true},
        {.box = Uterus, .codes = "xy", .text = "膀胱不充盈，子宫附件图象模糊难辨。"},
        {.box = Uterus, .codes = "ysh", .text = "膀胱不充盈，子宫附件图象模糊难辨。"},
    };
    checkPhraseTable(rows);
}

// The pregnancy phrase needs no code: "k" sets only the fluid flag, yet the text still names the
// pregnancy. Code i swaps in the twin-sac wording.
TEST(VeryEarlyPregnancyConclusion, PregnancyPhraseAlwaysPresent)
{
    // The phrase stands after the uterine findings and before the cervical cyst or the fluid
    // beside the sac. In the last row seven codes therefore give eight wordings.
    const PhraseCase rows[] = {
        {.box = VeryEarlyPregnancy, .codes = "aj", .text = "双子宫伴宫内早早孕伴孕囊旁积液。"},
        {.box = VeryEarlyPregnancy, .codes = "ka", .text = "双子宫伴宫内早早孕。", .pelvicFluid = true},
        {.box = VeryEarlyPregnancy, .codes = "k", .text = "宫内早早孕。", .pelvicFluid = true},
        {.box = VeryEarlyPregnancy, .codes = "i", .text = "宫内双孕囊早早孕（双胎？）。"},
        {.box = VeryEarlyPregnancy, .codes = "fhgedcb",
         .text = "双角子宫伴纵隔子宫伴子宫浆膜下肌瘤伴子宫肌壁间肌瘤伴宫内节育环伴宫内节育环下移伴宫内早早孕"
                 "伴宫颈囊肿。"},
    };
    checkPhraseTable(rows);
}

// Exactly one pregnancy phrase is chosen, and the rows fix the precedence: j before k and m, k
// before o, m before n, o before p. With none of these codes the plain early pregnancy wording is
// used, as in "a".
TEST(EarlyPregnancyConclusion, OnePregnancyPhraseByTheFirstRuleThatApplies)
{
    // Fluid beside the sac (l) is a separate addition that depends on the chosen phrase. It
    // follows the plain wording and that of o, but "lm" and "lp" drop it.
    const PhraseCase rows[] = {
        {.box = EarlyPregnancy, .codes = "jm", .text = "宫内双孕囊双胎早孕。"},
        {.box = EarlyPregnancy, .codes = "jk", .text = "宫内双孕囊双胎早孕。"},
        {.box = EarlyPregnancy, .codes = "ko", .text = "宫内单孕囊双胎早孕。"},
        {.box = EarlyPregnancy, .codes = "l", .text = "宫内早孕伴孕囊旁少量积液。"},
        {.box = EarlyPregnancy, .codes = "lm", .text = "孕囊皱缩变形下移无胎心（考虑难免流产）。"},
        {.box = EarlyPregnancy, .codes = "mn", .text = "孕囊皱缩变形下移无胎心（考虑难免流产）。"},
        {.box = EarlyPregnancy, .codes = "n", .text = "宫腔不规则性高回声组织（考虑不全流产可能）。"},
        {.box = EarlyPregnancy, .codes = "lo", .text = "胚胎萎小未见胎心（考虑胚胎停止发育）伴孕囊旁少量积液。"},
        {.box = EarlyPregnancy, .codes = "o", .text = "胚胎萎小未见胎心（考虑胚胎停止发育）。"},
        {.box = EarlyPregnancy, .codes = "op", .text = "胚胎萎小未见胎心（考虑胚胎停止发育）。"},
        {.box = EarlyPregnancy, .codes = "lp", .text = "子宫小于停经孕周，孕囊变形/结构不清无胎心（考虑过期流产可能）。"},
        {.box = EarlyPregnancy, .codes = "a", .text = "双子宫伴宫内早孕。"},
    };
    checkPhraseTable(rows);
}

// The cervical cyst follows the pregnancy phrase while the other uterine findings precede it.
// Letters belong to their box: fluid beside the sac is l here but j in the very early box, so
// codes cannot be carried from one box to another.
TEST(EarlyPregnancyConclusion, UterusFindingsAroundThePregnancyAndPelvicFluid)
{
    const PhraseCase rows[] = {
        {.box = EarlyPregnancy, .codes = "fia", .text = "双子宫伴宫内早孕伴宫颈囊肿。", .pelvicFluid = true},
        {.box = EarlyPregnancy, .codes = "hgedcb",
         .text = "双角子宫伴纵隔子宫伴子宫浆膜下肌瘤伴子宫肌壁间肌瘤伴宫内节育环伴宫内节育环下移伴宫内早孕。"},
    };
    checkPhraseTable(rows);
}

// Fetal death (k) changes the base from a living to a plain single fetus and puts its own phrase
// directly after it, ahead of the other findings. The cord codes close the sentence: a is the
// first letter but comes last, with b just before it.
TEST(EarlyMidPregnancyConclusion, BaseThenFetalFindings)
{
    const PhraseCase rows[] = {
        {.box = EarlyMidPregnancy, .codes = "k", .text = "单胎头位中孕（相当于孕周天），胎死宫内。"},
        {.box = EarlyMidPregnancy, .codes = "a", .text = "单活胎头位中孕（相当于孕周天），脐带绕颈圈。"},
        {.box = EarlyMidPregnancy, .codes = "abcdefghij",
         .text = "单活胎头位中孕（相当于孕周天），脑膨出，无脑儿，单腔心，脊柱裂，腹裂，胎盘前置状态，轮状胎盘，"
                 "胎盘早剥，单脐动脉，脐带绕颈圈。"},
        {.box = EarlyMidPregnancy, .codes = "kb", .text = "单胎头位中孕（相当于孕周天），胎死宫内，单脐动脉。"},
    };
    checkPhraseTable(rows);
}

// Codes c and d merge into one both-sides phrase when ticked together, and a still moves to the
// end. Unlike the early-mid base, this one has no wording for the gestational age.
TEST(MidLatePregnancyConclusion, BaseThenFetalFindings)
{
    // The long row leaves out d to get the right-only form of c, and w to keep the fetus living.
    // Its 21 codes then give 21 phrases.
    const PhraseCase rows[] = {
        {.box = MidLatePregnancy, .codes = "cda", .text = "单活胎头位晚孕，双侧肾窦分离，脐带绕颈圈。"},
        {.box = MidLatePregnancy, .codes = "c", .text = "单活胎头位晚孕，右侧肾窦分离。"},
        {.box = MidLatePregnancy, .codes = "d", .text = "单活胎头位晚孕，左侧肾窦分离。"},
        {.box = MidLatePregnancy, .codes = "w", .text = "单胎头位晚孕，胎死宫内。"},
        {.box = MidLatePregnancy, .codes = "n", .text = "单活胎头位晚孕，Dandy-Walker综合征。"},
        {.box = MidLatePregnancy, .codes = "abefghijklmnopqrstuvc",
         .text = "单活胎头位晚孕，唇裂，脑积液，Dandy-Walker综合征，脑膨出，无脑儿，单腔心，脊柱裂，腹裂，"
                 "十二指肠闭锁可能，结肠扩张，右侧肾窦分离，致死性软骨发育不全可能，低置胎盘，边缘性前置胎盘，"
                 "部分性前置胎盘，中央性前置胎盘，轮状胎盘，胎盘植入，胎盘早剥，单脐动脉，脐带绕颈圈。"},
    };
    checkPhraseTable(rows);
}

// Codes c and d set .bilateral from either side's box; the text itself does not say that both
// ovaries are meant.
TEST(AdnexaConclusion, PhrasesAndBilateralMark)
{
    // The long row omits c and d and so expects no mark. Its last two wordings end with a full
    // stop inside the bracket, and the closing one is still added after it.
    const PhraseCase rows[] = {
        {.box = RightAdnexa, .codes = "c", .text = "多囊卵巢。", .bilateral = true},
        {.box = LeftAdnexa, .codes = "d", .text = "黄素囊肿。", .bilateral = true},
        {.box = LeftAdnexa, .codes = "ea", .text = "囊性回声（卵泡囊肿可能）伴囊性占位（巧克力囊肿可能）。"},
        {.box = RightAdnexa, .codes = "onmlkjihgfeba",
         .text = "囊性回声（卵泡囊肿可能）伴囊性回声（黄体囊肿可能）伴囊性占位（巧克力囊肿可能）"
                 "伴囊性占位（卵巢冠囊肿可能）伴囊性占位（浆液性囊腺瘤可能）伴囊性占位（浆液性乳头状囊腺瘤可能）"
                 "伴囊性占位（浆液性囊腺癌可能）伴囊性占位（粘液性囊腺瘤可能）伴囊性占位（粘液性囊腺癌可能）"
                 "伴囊性占位（囊性畸胎瘤可能）伴实质性占位"
                 "伴厚壁囊样包块（宫外孕待排，请结合临床，进一步检查。）"
                 "伴混合性包块（宫外孕破裂可能，请结合临床，进一步检查。）。"},
        {.box = RightAdnexa, .codes = "dc", .text = "多囊卵巢伴黄素囊肿。", .bilateral = true},
    };
    checkPhraseTable(rows);
}

TEST(AdnexaConclusion, NotShownClearly)
{
    const PhraseCase rows[] = {
        {.box = RightAdnexa, .codes = "ap", .text = "附件显示不清。", .success = false},
        {.box = LeftAdnexa, .codes = "p", .text = "附件显示不清。", .success = false},
        {.box = LeftAdnexa, .codes = "cp", .text = "附件显示不清。", .success = false, .bilateral = true},
    };
    checkPhraseTable(rows);
}

} // namespace
} // namespace wolan::compose::test
