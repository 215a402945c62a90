// The conclusion composer: sections, pairs, remarks, numbering and
// assembly.
#include "conclusion_case.h"

namespace wolan::compose::test {
namespace {

TEST(ComposeConclusion, NothingTickedGivesNothing)
{
    // With no box ticked there is not even a closing line, so callers get an empty string rather
    // than a bare number or full stop.
    EXPECT_TRUE(composeConclusion(Selection()).isEmpty());
}

TEST(ComposeConclusion, NumberedLinesThenTheClosingLine)
{
    // Findings become numbered lines, each ending in \r\n, while the normal organs are gathered in
    // one closing line without a line end. That line takes the next number only if numbered lines
    // come before it: fatty liver is 1 and the normal organs are 2, but four normal organs alone
    // carry no number.
    const ConclusionCase rows[] = {
        {"fatty liver among normal organs",
         {{Liver, "b"}, {Gallbladder}, {Pancreas}, {Spleen}, {RightKidney}, {LeftKidney}},
         "1、脂肪肝。\r\n2、胆胰脾双肾双输尿管未见明显异常声像。"},
        {"only normal organs: no number", {{Liver}, {Gallbladder}, {Pancreas}, {Spleen}}, "肝胆胰脾未见明显异常声像。"},
        {"only abnormal organs: the lines keep their last line end", {{Liver, "b"}}, "1、脂肪肝。\r\n"},
        {"two lines", {{Liver, "b"}, {Gallbladder, "f"}}, "1、脂肪肝。\r\n2、胆囊结石。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, HeartCarotidThyroidStomach)
{
    // The carotid list holds both sides, so the composer must work out which side a code belongs
    // to. Code c is on the right, which leaves the left side to be named normal, ahead of the
    // thyroid. With a and h both sides are diseased: the two findings merge into one 双侧 line and
    // no side is left for the closing line. The heart row shows that the printed text can differ
    // from the list item, since 心脏疾病通用模板 is written as 心.
    const ConclusionCase rows[] = {
        {"normal heart", {{Heart}}, "心脏未见明显异常声像。"},
        {"heart template", {{Heart, "a"}}, "1、心。\r\n"},
        {"normal carotids", {{Carotid}}, "双侧颈动脉未见明显异常声像。"},
        {"one-sided carotid finding names the other side",
         {{Carotid, "c"}, {Thyroid}},
         "1、右颈总动脉附壁斑块。\r\n2、左侧颈动脉甲状腺未见明显异常声像。"},
        {"left carotid finding", {{Carotid, "j"}}, "1、左颈总动脉附壁斑块。\r\n2、右侧颈动脉未见明显异常声像。"},
        {"both sides diseased: nothing named", {{Carotid, "ah"}}, "1、双侧颈动脉内中膜增厚。\r\n"},
        {"thyroid", {{Thyroid, "f"}}, "1、甲状腺囊肿。\r\n"},
        {"normal thyroid and stomach", {{Thyroid}, {Stomach}}, "甲状腺胃未见明显异常声像。"},
        {"stomach", {{Stomach, "a"}}, "1、胃下垂。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, Eyes)
{
    // Two diseased eyes share one number, the right one first. Equal findings are merged under 双眼;
    // otherwise each eye gets its own sentence on that line. If one eye is normal it moves to the
    // closing line, and an eye that is not ticked is not mentioned at all. In the last row ab and
    // ba print the same words, so the order of the text does not follow the order of ticking even
    // though the comparison does.
    const ConclusionCase rows[] = {
        {"both normal", {{RightEye}, {LeftEye}}, "双眼未见明显异常声像。"},
        {"same disease both sides", {{RightEye, "a"}, {LeftEye, "a"}}, "1、双眼白内障。\r\n"},
        {"different diseases", {{RightEye, "a"}, {LeftEye, "d"}}, "1、右眼白内障。左眼玻璃体出血。\r\n"},
        {"right diseased", {{RightEye, "a"}, {LeftEye}}, "1、右眼白内障。\r\n2、左眼未见明显异常声像。"},
        {"left diseased", {{RightEye}, {LeftEye, "a"}}, "1、左眼白内障。\r\n2、右眼未见明显异常声像。"},
        {"right alone normal", {{RightEye}}, "右眼未见明显异常声像。"},
        {"left alone normal", {{LeftEye}}, "左眼未见明显异常声像。"},
        {"right alone diseased", {{RightEye, "b"}}, "1、右眼晶状体半脱位。\r\n"},
        {"left alone diseased", {{LeftEye, "b"}}, "1、左眼晶状体半脱位。\r\n"},
        // Equal means the same string; the same diseases ticked in another
        // order are written side by side.
        {"same diseases, other tick order", {{RightEye, "ab"}, {LeftEye, "ba"}},
         "1、右眼白内障伴晶状体半脱位。左眼白内障伴晶状体半脱位。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, Breasts)
{
    // Items a to c carry no side in the list while later ones do, yet the printed side must appear
    // exactly once: left d gives 左乳腺囊性增生, and right a gets its 右 added. For equal findings the
    // side becomes 双. The normal wording also varies: 左乳房 when the left box is ticked alone, but
    // 左侧乳房 when the right breast is diseased.
    const ConclusionCase rows[] = {
        {"both normal", {{RightBreast}, {LeftBreast}}, "双侧乳房未见明显异常声像。"},
        {"right diseased", {{RightBreast, "a"}, {LeftBreast}}, "1、右乳腺小叶增生。\r\n2、左侧乳房未见明显异常声像。"},
        {"left diseased", {{RightBreast}, {LeftBreast, "d"}}, "1、左乳腺囊性增生。\r\n2、右侧乳房未见明显异常声像。"},
        {"different", {{RightBreast, "a"}, {LeftBreast, "d"}}, "1、右乳腺小叶增生。左乳腺囊性增生。\r\n"},
        {"equal", {{RightBreast, "e"}, {LeftBreast, "e"}}, "1、双乳腺低回声实性结节（BI-RADS分类3类）。\r\n"},
        {"right alone normal", {{RightBreast}}, "右乳房未见明显异常声像。"},
        {"left alone normal", {{LeftBreast}}, "左乳房未见明显异常声像。"},
        {"right alone diseased", {{RightBreast, "f"}}, "1、右乳腺炎。\r\n"},
        {"left alone diseased", {{LeftBreast, "f"}}, "1、左乳腺炎。\r\n"},
    };
    checkConclusions(rows);
}

// A code for an organ that could not be shown gives no numbered line. It becomes a remark in the
// closing line, joined by a comma to the normal organs or to other remarks, and it displaces the
// other codes of that organ.
TEST(ComposeConclusion, OrgansThatWereNotShownGetRemarks)
{
    // With nf the gallstone f is dropped and only the remark for n remains. Code o, not found,
    // also displaces f but is written as a numbered line; spleen codes l and m differ in the same
    // way. In the prostate row the remark alone makes up the closing line and so takes number 2.
    // The last row ticks the boxes in another order than the expected text, which shows that the
    // order of remarks is fixed.
    const ConclusionCase rows[] = {
        {"gallbladder after a meal, first form", {{Gallbladder, "nf"}}, "餐后胆囊未显示。"},
        {"gallbladder after a meal, second form", {{Liver}, {Gallbladder, "n"}}, "肝未见明显异常声像，餐后胆囊未显示。"},
        {"gallbladder not found is a line", {{Gallbladder, "fo"}}, "1、胆囊未探及。\r\n"},
        {"pancreas", {{Liver}, {Pancreas, "j"}}, "肝未见明显异常声像，胰腺因胃肠气干扰未显示。"},
        {"spleen", {{Spleen, "l"}}, "脾因肺下界掩盖未显示。"},
        {"spleen not found is a line", {{Spleen, "m"}}, "1、脾未探及。\r\n"},
        {"bladder", {{Bladder, "j"}}, "膀胱无尿未显示。"},
        {"bladder and prostate", {{Bladder, "j"}, {Prostate, "i"}}, "膀胱无尿未显示，前列腺未显示。"},
        {"prostate beside a line", {{Prostate, "ci"}, {Liver, "b"}}, "1、脂肪肝。\r\n2、前列腺未显示。"},
        {"every remark in order",
         {{RightAdnexa, "p"}, {LeftAdnexa, "p"}, {Intestine}, {Appendix}, {Prostate, "i"}, {Bladder, "j"},
          {Spleen, "l"}, {Pancreas, "j"}, {Gallbladder, "n"}},
         "餐后胆囊未显示，胰腺因胃肠气干扰未显示，脾因肺下界掩盖未显示，膀胱无尿未显示，前列腺未显示，"
         "右下腹未见典型阑尾肿大声像，肠区扫查未发现明显异常声像，双附件显示不清。"},
    };
    checkConclusions(rows);
}

// Each kidney box stands for a kidney and its ureter, and the two are judged separately. A finding
// in the kidney alone leaves its ureter to be reported as normal.
TEST(ComposeConclusion, Kidneys)
{
    // Right h is a cyst, so both ureters are normal and the closing line says 左肾双输尿管. Right a is a
    // ureter stone, so only the left ureter remains and the line says 左肾左输尿管. The same split
    // applies when both kidneys are diseased: equal d still ends with 双输尿管, equal a has nothing
    // left to close with. For a kidney that was not found, code x, no claim is made about its
    // ureter.
    const ConclusionCase rows[] = {
        {"both normal", {{RightKidney}, {LeftKidney}}, "双肾双输尿管未见明显异常声像。"},
        {"right diseased, ureter free: left kidney then both ureters",
         {{RightKidney, "h"}, {LeftKidney}},
         "1、右肾囊肿。\r\n2、左肾双输尿管未见明显异常声像。"},
        {"right diseased with its ureter", {{RightKidney, "a"}, {LeftKidney}},
         "1、右输尿管段结石。\r\n2、左肾左输尿管未见明显异常声像。"},
        {"left diseased, ureter free", {{RightKidney}, {LeftKidney, "g"}},
         "1、左肾结石。\r\n2、右肾双输尿管未见明显异常声像。"},
        {"left diseased with its ureter", {{RightKidney}, {LeftKidney, "b"}},
         "1、左输尿管膀胱壁内段结石。\r\n2、右肾右输尿管未见明显异常声像。"},
        {"different", {{RightKidney, "a"}, {LeftKidney, "h"}},
         "1、右输尿管段结石。左肾囊肿。\r\n2、左输尿管未见明显异常声像。"},
        {"different, both ureters free", {{RightKidney, "g"}, {LeftKidney, "h"}},
         "1、右肾结石。左肾囊肿。\r\n2、双输尿管未见明显异常声像。"},
        {"equal, ureters involved", {{RightKidney, "a"}, {LeftKidney, "a"}}, "1、双输尿管段结石。\r\n"},
        {"equal, ureters free", {{RightKidney, "d"}, {LeftKidney, "d"}},
         "1、双肾轻度积液。\r\n2、双输尿管未见明显异常声像。"},
        {"right alone normal", {{RightKidney}}, "右肾右输尿管未见明显异常声像。"},
        {"left alone normal", {{LeftKidney}}, "左肾左输尿管未见明显异常声像。"},
        {"right alone diseased", {{RightKidney, "h"}}, "1、右肾囊肿。\r\n2、右输尿管未见明显异常声像。"},
        {"left alone not found", {{LeftKidney, "x"}}, "1、左肾未探及。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, MaleOrgans)
{
    // SeminalVesicles is one box for both sides, so c on the right makes the composer name the
    // left as normal, and an gives one line with the two sides joined by a comma. The testes are
    // two boxes whose shared list names no side, so the side is added: equal a becomes 双睾丸炎, while
    // a against ab stays as two sentences. Several findings on one testis are joined by 伴.
    const ConclusionCase rows[] = {
        {"normal bladder and prostate", {{Bladder}, {Prostate}}, "膀胱前列腺未见明显异常声像。"},
        {"bladder line", {{Bladder, "b"}}, "1、膀胱结石。\r\n"},
        {"prostate line", {{Prostate, "c"}}, "1、前列腺度良性增生。\r\n"},
        {"normal vesicles", {{SeminalVesicles}}, "双侧精囊未见明显异常声像。"},
        {"right vesicle finding", {{SeminalVesicles, "c"}}, "1、右精囊结石。\r\n2、左侧精囊未见明显异常声像。"},
        {"both vesicles", {{SeminalVesicles, "an"}}, "1、右侧精囊急性精囊炎，左精囊未探及。\r\n"},
        {"testes normal", {{RightTestis}, {LeftTestis}}, "双侧睾丸未见明显异常声像。"},
        {"testes equal", {{RightTestis, "a"}, {LeftTestis, "a"}}, "1、双睾丸炎。\r\n"},
        {"testes different", {{RightTestis, "a"}, {LeftTestis, "ab"}}, "1、右睾丸炎。左睾丸炎伴睾丸鞘膜积液。\r\n"},
        {"right testis diseased", {{RightTestis, "e"}, {LeftTestis}}, "1、右精索静脉曲张。\r\n2、左睾丸未见明显异常声像。"},
        {"left testis diseased", {{RightTestis}, {LeftTestis, "e"}}, "1、左精索静脉曲张。\r\n2、右睾丸未见明显异常声像。"},
        {"right testis alone", {{RightTestis}}, "右睾丸未见明显异常声像。"},
        {"left testis alone", {{LeftTestis}}, "左睾丸未见明显异常声像。"},
    };
    checkConclusions(rows);
}

// When normal, these two organs have clauses of their own and are not added to the list of organ
// names before 未见明显异常声像.
TEST(ComposeConclusion, AppendixAndIntestine)
{
    // The intestine clause depends on what is already in the closing line: 未见 if it comes first,
    // 未发现 if an organ or the appendix clause precedes it. Appendix findings are split around the
    // dash, signs before it and diagnoses after it, and each half is joined by 伴. So be gives one
    // sentence with two signs and two diagnoses rather than two lines.
    const ConclusionCase rows[] = {
        {"normal appendix alone", {{Appendix}}, "右下腹未见典型阑尾肿大声像。"},
        {"normal intestine alone: first form says 未见", {{Intestine}}, "肠区扫查未见明显异常声像。"},
        {"normal intestine after another text: second form says 未发现", {{Liver}, {Intestine}},
         "肝未见明显异常声像，肠区扫查未发现明显异常声像。"},
        {"appendix then intestine", {{Appendix}, {Intestine}},
         "右下腹未见典型阑尾肿大声像，肠区扫查未发现明显异常声像。"},
        {"appendicitis", {{Appendix, "be"}}, "1、阑尾区腊肠样肿物伴管腔强回声团——考虑化脓性阑尾炎伴阑尾粪石。\r\n"},
        {"intestine line", {{Intestine, "d"}}, "1、腹部包块（考虑肠套叠可能）。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, UterusAndPelvicFluid)
{
    // Code x, pelvic fluid, has a line of its own and does not count as a disease of the uterus,
    // which is why x alone still leaves the uterus in the closing line. Code y overrides more: in
    // the last row it removes the fluid line, the normal right adnexa and the finding a on the
    // left, and leaves a single sentence.
    const ConclusionCase rows[] = {
        {"normal uterus", {{Uterus}}, "子宫未见明显异常声像。"},
        {"fluid alone keeps the uterus normal", {{Uterus, "x"}}, "1、子宫直肠窝积液。\r\n2、子宫未见明显异常声像。"},
        {"fluid beside a fibroid", {{Uterus, "hx"}}, "1、子宫浆膜下肌瘤。\r\n2、子宫直肠窝积液。\r\n"},
        {"unassessable pelvis hides the fluid and the adnexa",
         {{Uterus, "xy"}, {RightAdnexa}, {LeftAdnexa, "a"}},
         "1、膀胱不充盈，子宫附件图象模糊难辨。\r\n"},
    };
    checkConclusions(rows);
}

// A stage without findings is a sentence at the start of the closing line, before the normal
// organs. With findings it moves into a numbered line instead.
TEST(ComposeConclusion, PregnancyStages)
{
    // Pelvic fluid, i or k depending on the stage, is again a separate line and does not count as
    // a finding, so the plain stage sentence stays. A plain mid-late stage puts 母体 before the
    // normal organs to set the mother apart from the fetus; once the stage has become a numbered
    // line, the prefix is gone. Findings can also change the stage wording: early-mid k, death in
    // the womb, turns 单活胎 into 单胎. If two stages are ticked, the mid-late one is dropped together
    // with its finding a.
    const ConclusionCase rows[] = {
        {"very early alone", {{VeryEarlyPregnancy}}, "宫内早早孕。"},
        {"early alone", {{EarlyPregnancy}}, "宫内早孕。"},
        {"early with normal adnexa", {{EarlyPregnancy}, {RightAdnexa}, {LeftAdnexa}}, "宫内早孕。双侧附件未见明显异常声像。"},
        {"early with pelvic fluid only: fluid line first", {{EarlyPregnancy, "i"}}, "1、子宫直肠窝积液。\r\n2、宫内早孕。"},
        {"very early with pelvic fluid only", {{VeryEarlyPregnancy, "k"}}, "1、子宫直肠窝积液。\r\n2、宫内早早孕。"},
        {"very early with findings", {{VeryEarlyPregnancy, "a"}}, "1、双子宫伴宫内早早孕。\r\n"},
        {"early with findings and fluid", {{EarlyPregnancy, "ai"}}, "1、双子宫伴宫内早孕。\r\n2、子宫直肠窝积液。\r\n"},
        {"early before a numbered line and a normal organ",
         {{EarlyPregnancy}, {RightKidney, "h"}, {LeftKidney}},
         "1、右肾囊肿。\r\n2、宫内早孕。左肾双输尿管未见明显异常声像。"},
        {"early-mid alone", {{EarlyMidPregnancy}}, "单活胎头位中孕（相当于孕周天）。"},
        {"mid-late alone", {{MidLatePregnancy}}, "单活胎头位中晚孕。"},
        {"mid-late with the mother's liver", {{MidLatePregnancy}, {Liver}}, "单活胎头位中晚孕。母体肝未见明显异常声像。"},
        {"mid-late after lines", {{MidLatePregnancy}, {Gallbladder, "f"}, {Liver}},
         "1、胆囊结石。\r\n2、单活胎头位中晚孕。母体肝未见明显异常声像。"},
        {"mid-late after lines, nothing normal", {{MidLatePregnancy}, {PleuralEffusion}},
         "1、胸腔积液。\r\n2、单活胎头位中晚孕。"},
        {"mid-late with findings", {{MidLatePregnancy, "a"}, {Liver}},
         "1、单活胎头位晚孕，脐带绕颈圈。\r\n2、肝未见明显异常声像。"},
        {"early-mid with findings", {{EarlyMidPregnancy, "k"}}, "1、单胎头位中孕（相当于孕周天），胎死宫内。\r\n"},
        {"only the first ticked stage counts", {{EarlyPregnancy}, {MidLatePregnancy, "a"}}, "宫内早孕。"},
        {"the uterus and a stage are both written", {{Uterus, "h"}, {VeryEarlyPregnancy}},
         "1、子宫浆膜下肌瘤。\r\n2、宫内早早孕。"},
    };
    checkConclusions(rows);
}

// Three kinds of code matter here: c and d are diseases written for both adnexa, p means the side
// is unclear, and the others belong to one side.
TEST(ComposeConclusion, AdnexaBothTicked)
{
    // If one side has c or d and the other has no codes, the result is a single 双附件 line and the
    // other side is not called normal. Code p outranks the rest of its side, so ap on the left
    // reads as unclear and a is lost. Unclear sides become remarks in the closing line, after a
    // normal side. Two unclear sides merge into 双附件显示不清 even if their code strings differ, as with
    // p and ap.
    const ConclusionCase rows[] = {
        {"both normal", {{RightAdnexa}, {LeftAdnexa}}, "双侧附件未见明显异常声像。"},
        {"right bilateral disease", {{RightAdnexa, "c"}, {LeftAdnexa}}, "1、双附件多囊卵巢。\r\n"},
        {"left bilateral disease", {{RightAdnexa}, {LeftAdnexa, "d"}}, "1、双附件黄素囊肿。\r\n"},
        {"right diseased", {{RightAdnexa, "a"}, {LeftAdnexa}},
         "1、右附件囊性回声（卵泡囊肿可能）。\r\n2、左附件未见明显异常声像。"},
        {"left diseased", {{RightAdnexa}, {LeftAdnexa, "a"}},
         "1、左附件囊性回声（卵泡囊肿可能）。\r\n2、右附件未见明显异常声像。"},
        {"right unclear", {{RightAdnexa, "p"}, {LeftAdnexa}}, "左附件未见明显异常声像，右附件显示不清。"},
        {"left unclear", {{RightAdnexa}, {LeftAdnexa, "ap"}}, "右附件未见明显异常声像，左附件显示不清。"},
        {"different", {{RightAdnexa, "a"}, {LeftAdnexa, "b"}},
         "1、右附件囊性回声（卵泡囊肿可能）。左附件囊性回声（黄体囊肿可能）。\r\n"},
        {"different, left unclear", {{RightAdnexa, "a"}, {LeftAdnexa, "p"}},
         "1、右附件囊性回声（卵泡囊肿可能）。\r\n2、左附件显示不清。"},
        {"different, right unclear", {{RightAdnexa, "p"}, {LeftAdnexa, "b"}},
         "1、左附件囊性回声（黄体囊肿可能）。\r\n2、右附件显示不清。"},
        {"different, both unclear", {{RightAdnexa, "p"}, {LeftAdnexa, "ap"}}, "双附件显示不清。"},
        {"equal", {{RightAdnexa, "c"}, {LeftAdnexa, "c"}}, "1、双附件多囊卵巢。\r\n"},
        {"equal, unclear", {{RightAdnexa, "p"}, {LeftAdnexa, "p"}}, "双附件显示不清。"},
    };
    checkConclusions(rows);
}

// The 双附件 wording is kept for an empty or identical other side: right c beside an empty left
// merges, right c beside left e does not. In the row with ca, a is written before c, so findings
// on one side do not keep the order of ticking.
TEST(ComposeConclusion, AdnexaWithABilateralDiseaseOnDifferentStrings)
{
    // Each side keeps its own findings: a "双附件" line would credit one
    // side's findings to the other.
    const ConclusionCase rows[] = {
        {"bilateral on the right", {{RightAdnexa, "c"}, {LeftAdnexa, "e"}},
         "1、右附件多囊卵巢。左附件囊性占位（巧克力囊肿可能）。\r\n"},
        {"bilateral on the left", {{RightAdnexa, "a"}, {LeftAdnexa, "d"}},
         "1、右附件囊性回声（卵泡囊肿可能）。左附件黄素囊肿。\r\n"},
        {"bilateral on both", {{RightAdnexa, "c"}, {LeftAdnexa, "ca"}},
         "1、右附件多囊卵巢。左附件囊性回声（卵泡囊肿可能）伴多囊卵巢。\r\n"},
        {"bilateral beside an unclear side", {{RightAdnexa, "c"}, {LeftAdnexa, "p"}},
         "1、右附件多囊卵巢。\r\n2、左附件显示不清。"},
    };
    checkConclusions(rows);
}

// Compare right c beside an empty left, which gives one 双附件 line: adding p turns the right side
// into a remark and lets the left be called normal. In the last row the left box is not ticked, so
// nothing is said about it.
TEST(ComposeConclusion, AnUnclearSideIsNotReportedAsBilateral)
{
    // 显示不清 overrides whatever else is ticked on that side, so a
    // bilateral disease ticked with it cannot be written for both adnexa.
    const ConclusionCase rows[] = {
        {"right", {{RightAdnexa, "cp"}, {LeftAdnexa}}, "左附件未见明显异常声像，右附件显示不清。"},
        {"left", {{RightAdnexa}, {LeftAdnexa, "dp"}}, "右附件未见明显异常声像，左附件显示不清。"},
        {"right alone", {{RightAdnexa, "cp"}}, "右附件显示不清。"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, AdnexaOneTicked)
{
    // Codes c and d are written for both adnexa even when the other box is not ticked. Code p is
    // not extended in that way and stays on its own side.
    const ConclusionCase rows[] = {
        {"right normal", {{RightAdnexa}}, "右附件未见明显异常声像。"},
        {"left normal", {{LeftAdnexa}}, "左附件未见明显异常声像。"},
        {"right diseased", {{RightAdnexa, "a"}}, "1、右附件囊性回声（卵泡囊肿可能）。\r\n"},
        {"left diseased", {{LeftAdnexa, "m"}}, "1、左附件实质性占位。\r\n"},
        {"right bilateral", {{RightAdnexa, "c"}}, "1、双附件多囊卵巢。\r\n"},
        {"left bilateral", {{LeftAdnexa, "d"}}, "1、双附件黄素囊肿。\r\n"},
        {"right unclear", {{RightAdnexa, "p"}}, "右附件显示不清。"},
        {"left unclear", {{LeftAdnexa, "p"}}, "左附件显示不清。"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, UterusCodesHideTheAdnexaEvenWhenTheUterusIsNotTicked)
{
    // The adnexa alone would give a finding on the left and a normal right side. Adding y to the
    // uterus without ticking it removes both, and the uterus writes no line either, so the text is
    // empty.
    Selection selection = selectionOf({{RightAdnexa}, {LeftAdnexa, "a"}});
    selection.addCode(Uterus, QLatin1Char('y'));
    EXPECT_TRUE(composeConclusion(selection).isEmpty());
}

TEST(ComposeConclusion, FluidBodySurfaceAndLegs)
{
    // The two fluid boxes have no disease list, so the tick itself is the finding; pleural
    // effusion comes before ascites whatever the order of ticking. Body surface and legs have
    // normal sentences of their own, which follow the organ list after its full stop. Legs differ
    // from the other pairs: equal findings are not merged, and two findings on one leg are joined
    // by a comma with 右下肢 repeated instead of by 伴.
    const ConclusionCase rows[] = {
        {"pleural effusion alone", {{PleuralEffusion}}, "1、胸腔积液。\r\n"},
        {"ascites alone", {{Ascites}}, "1、腹腔积液。\r\n"},
        {"both fluids after the normal organs are closed", {{Liver}, {Ascites}, {PleuralEffusion}},
         "1、胸腔积液。\r\n2、腹腔积液。\r\n3、肝未见明显异常声像。"},
        {"body surface normal", {{BodySurface}}, "体表肿胀处扫查未见明显异常声像。"},
        {"body surface after the closed list", {{Liver}, {BodySurface}},
         "肝未见明显异常声像。体表肿胀处扫查未见明显异常声像。"},
        {"body surface finding", {{BodySurface, "0"}}, "1、腹股沟区囊实混合性肿物（考虑股疝）。\r\n"},
        {"right leg normal", {{RightLegVessels}}, "右下肢血管扫查未见明显异常声像。"},
        {"left leg normal", {{LeftLegVessels}}, "左下肢血管扫查未见明显异常声像。"},
        {"both legs normal", {{RightLegVessels}, {LeftLegVessels}}, "双下肢血管扫查未见明显异常声像。"},
        {"right leg diseased", {{RightLegVessels, "ak"}, {LeftLegVessels}},
         "1、右下肢动脉硬化闭塞症，右下肢深静脉血栓形成。\r\n2、左下肢血管扫查未见明显异常声像。"},
        {"left leg diseased", {{RightLegVessels}, {LeftLegVessels, "k"}},
         "1、左下肢深静脉血栓形成。\r\n2、右下肢血管扫查未见明显异常声像。"},
        {"equal legs are not merged", {{RightLegVessels, "a"}, {LeftLegVessels, "a"}},
         "1、右下肢动脉硬化闭塞症。左下肢动脉硬化闭塞症。\r\n"},
        {"right leg alone diseased", {{RightLegVessels, "l"}}, "1、右下肢血栓性静脉炎。\r\n"},
        {"left leg alone diseased", {{LeftLegVessels, "l"}}, "1、左下肢血栓性静脉炎。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, OvulationSentenceEndsTheText)
{
    const ConclusionCase rows[] = {
        {"alone", {{Ovulation}}, "侧卵巢见发展/优势/成熟卵泡。"},
        {"after the closing line", {{Ovulation}, {Liver}}, "肝未见明显异常声像。侧卵巢见发展/优势/成熟卵泡。"},
        {"after numbered lines", {{Ovulation}, {PleuralEffusion}}, "1、胸腔积液。\r\n侧卵巢见发展/优势/成熟卵泡。"},
        {"left out with a rudimentary uterus", {{Ovulation}, {Uterus, "w"}}, "1、始基子宫。\r\n"},
    };
    checkConclusions(rows);
}

TEST(ComposeConclusion, AllNormalOrgansInSectionOrder)
{
    // Every box except the four pregnancy stages is ticked, from the last section to the first, so
    // the expected order can only come from the composer. That order is not the catalogue's
    // either: the heart and the carotids come before the eyes. The fluids are still numbered, as
    // they are findings by their tick alone, which gives the closing line number 3.
    checkConclusions(std::vector<ConclusionCase>{
        {"every box ticked without diseases",
         {{Ovulation}, {LeftLegVessels}, {RightLegVessels}, {BodySurface}, {Ascites}, {PleuralEffusion},
          {LeftAdnexa}, {RightAdnexa}, {Uterus}, {Intestine}, {Appendix}, {LeftTestis}, {RightTestis},
          {SeminalVesicles}, {Prostate}, {Bladder}, {LeftKidney}, {RightKidney}, {Spleen}, {Pancreas},
          {Gallbladder}, {Liver}, {Stomach}, {LeftBreast}, {RightBreast}, {Thyroid}, {LeftEye}, {RightEye},
          {Carotid}, {Heart}},
         "1、胸腔积液。\r\n2、腹腔积液。\r\n3、心脏双侧颈动脉双眼甲状腺双侧乳房胃肝胆胰脾双肾双输尿管膀胱前列腺"
         "双侧精囊双侧睾丸子宫双侧附件未见明显异常声像，右下腹未见典型阑尾肿大声像，"
         "肠区扫查未发现明显异常声像。体表肿胀处扫查未见明显异常声像。双下肢血管扫查未见明显异常声像。"
         "侧卵巢见发展/优势/成熟卵泡。"},
    });
}

TEST(ComposeConclusion, AbnormalLinesInSectionOrder)
{
    checkConclusions(std::vector<ConclusionCase>{
        {"one disease in every section",
         {{LeftLegVessels, "a"}, {BodySurface, "a"}, {Ascites}, {PleuralEffusion}, {LeftAdnexa, "a"},
          {VeryEarlyPregnancy, "a"}, {Uterus, "hx"}, {Intestine, "a"}, {Appendix, "a"}, {RightTestis, "a"},
          {SeminalVesicles, "a"}, {Prostate, "a"}, {Bladder, "a"}, {RightKidney, "h"}, {Spleen, "a"},
          {Pancreas, "a"}, {Gallbladder, "a"}, {Liver, "a"}, {Stomach, "a"}, {RightBreast, "a"}, {Thyroid, "a"},
          {RightEye, "a"}, {Carotid, "a"}, {Heart, "a"}},
         "1、心。\r\n"
         "2、右颈动脉内中膜增厚。\r\n"
         "3、右眼白内障。\r\n"
         "4、单纯性甲状腺肿。\r\n"
         "5、右乳腺小叶增生。\r\n"
         "6、胃下垂。\r\n"
         "7、肝增大。\r\n"
         "8、胆囊增大。\r\n"
         "9、水肿型胰腺炎。\r\n"
         "10、脾肿大。\r\n"
         "11、右肾囊肿。\r\n"
         "12、膀胱高度充盈。\r\n"
         "13、急性前列腺炎。\r\n"
         "14、右侧精囊急性精囊炎。\r\n"
         "15、右睾丸炎。\r\n"
         "16、阑尾区腊肠样盲管——考虑单纯性阑尾炎。\r\n"
         "17、考虑空肠梗阻可能。\r\n"
         "18、子宫浆膜下肌瘤。\r\n"
         "19、双子宫伴宫内早早孕。\r\n"
         "20、左附件囊性回声（卵泡囊肿可能）。\r\n"
         "21、子宫直肠窝积液。\r\n"
         "22、胸腔积液。\r\n"
         "23、腹腔积液。\r\n"
         "24、皮下椭圆形结节（考虑淋巴结反应性增生）。\r\n"
         "25、左下肢动脉硬化闭塞症。\r\n"
         "26、左侧颈动脉右输尿管左侧精囊未见明显异常声像。"},
    });
}

TEST(ComposeConclusion, DiseasesOfAnUntickedBoxAreIgnored)
{
    // addCode stores codes without ticking the box, so a Selection can hold codes for an unticked
    // one. They must add neither a line nor a normal organ: only the spleen appears. The uterus
    // code y, which hides the adnexa even when unticked, is the exception.
    Selection selection = selectionOf({{Spleen}});
    selection.addCode(Liver, QLatin1Char('b'));
    selection.addCode(RightKidney, QLatin1Char('h'));
    EXPECT_EQ(composeConclusion(selection), QStringLiteral("脾未见明显异常声像。"));
}

TEST(ComposeConclusion, ComposingTwiceGivesTheSameText)
{
    // The selection mixes a numbered line, a remark and a pregnancy stage, so several parts of the
    // composer would show any state carried over from the first call.
    const Selection selection = selectionOf({{Liver, "b"}, {Gallbladder, "n"}, {MidLatePregnancy}});
    const QString first = composeConclusion(selection);
    // Without this check two empty results would compare equal and the test would prove nothing.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(composeConclusion(selection), first);
}

} // namespace
} // namespace wolan::compose::test
