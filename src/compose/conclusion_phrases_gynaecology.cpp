// Conclusion phrases of the uterus, the four pregnancy stages and the
// adnexa.
#include "compose/conclusion_phrases.h"

#include "compose/conclusion_phrase_support.h"

namespace wolan::compose {

using detail::anyTicked;
using detail::finished;

namespace {

// Appends ", finding" texts of a fetal stage after its base phrase.
struct FetalFinding {
    char code;
    const char* text; // starts with "，"
};

// Walks the findings and not the codes, so the texts follow the order of the given list. Each text
// brings its own leading comma and can go straight behind a non-empty phrase. The phrase is taken
// by value and the grown copy returned, which lets a second call carry on from the first.
QString appendFetalFindings(QString phrase, const QString& codes, std::initializer_list<FetalFinding> findings)
{
    for (const FetalFinding& finding : findings) {
        if (ticked(codes, finding.code))
            phrase += QString::fromUtf8(finding.text);
    }
    return phrase;
}

// For texts that are complete as they stand: success is set without asking whether anything was
// ticked, and the other fields, such as pelvicFluid, keep their defaults.
ConclusionPhrase alwaysShown(const QString& text)
{
    ConclusionPhrase phrase;
    phrase.text = text;
    phrase.success = true;
    return phrase;
}

} // namespace

// The steps depend on their order. A replacement drops what was joined before it, so phrases that
// may stand beside one are added after it, and the replacements that rule out everything come
// last.
ConclusionPhrase uterusConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("双子宫"));
    join.addIf(codes, 'b', QStringLiteral("双角子宫"));
    join.addIf(codes, 'c', QStringLiteral("纵隔子宫"));
    join.addIf(codes, 'd', QStringLiteral("带环子宫"));
    join.addIf(codes, 'e', QStringLiteral("宫内节育环下移"));
    join.addIf(codes, 'f', QStringLiteral("宫内节育环嵌顿"));
    join.addIf(codes, 'h', QStringLiteral("子宫浆膜下肌瘤"));
    join.addIf(codes, 'i', QStringLiteral("子宫肌壁间肌瘤"));
    join.addIf(codes, 'j', QStringLiteral("子宫粘膜下肌瘤"));
    join.addIf(codes, 'k', QStringLiteral("子宫多发肌瘤"));
    join.addIf(codes, 'l', QStringLiteral("子宫腺肌症"));
    // A thick endometrium is not worth naming beside a tumour of the uterus
    // or when the uterus body is gone.
    if (!anyTicked(codes, "opqrtu"))
        join.addIf(codes, 'm', QStringLiteral("子宫内膜增厚"));
    join.addIf(codes, 'n', QStringLiteral("子宫内膜高回声团（子宫内膜息肉可能）"));
    join.addIf(codes, 'o', QStringLiteral("子宫实质性占位（子宫内膜癌可能）"));
    join.addIf(codes, 'p', QStringLiteral("完全性葡萄胎"));
    join.addIf(codes, 'q', QStringLiteral("子宫壁不均质占位（侵袭性葡萄胎可能）"));
    join.addIf(codes, 'r', QStringLiteral("子宫壁不均质占位（绒毛膜癌可能）"));
    // After a subtotal hysterectomy only the cervix is left to speak of.
    if (ticked(codes, 't'))
        join.replaceAll(QStringLiteral("宫颈残端"));
    // Added after the replacement for t so that cervix findings survive it: codes "tgh" give the
    // stump and the cyst, while the fibroid of h is gone. Moved above that step, the cyst would be
    // lost too.
    join.addIf(codes, 'g', QStringLiteral("宫颈囊肿"));
    join.addIf(codes, 's', QStringLiteral("宫颈实质性占位（宫颈癌可能）"));
    // An infantile or rudimentary uterus, or none at all, says everything;
    // the last of these ticked wins.
    if (ticked(codes, 'v'))
        join.replaceAll(QStringLiteral("幼稚子宫"));
    if (ticked(codes, 'w'))
        join.replaceAll(QStringLiteral("始基子宫"));
    // As the last replacement it also removes the stump, cyst or cervix tumour added above: codes
    // "gtu" leave just this phrase.
    if (ticked(codes, 'u'))
        join.replaceAll(QStringLiteral("子宫全切术后，仅见阴道闭合气线回声"));

    if (ticked(codes, 'y')) // nothing in the pelvis could be judged, the fluid neither
        return alwaysShown(QStringLiteral("膀胱不充盈，子宫附件图象模糊难辨。"));
    ConclusionPhrase phrase = finished(join);
    // The fluid travels as a flag beside the text and adds no phrase to the join, so x alone
    // leaves the join empty. The early return for y skips this line.
    phrase.pelvicFluid = ticked(codes, 'x');
    return phrase;
}

ConclusionPhrase veryEarlyPregnancyConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("双子宫"));
    join.addIf(codes, 'b', QStringLiteral("双角子宫"));
    join.addIf(codes, 'c', QStringLiteral("纵隔子宫"));
    join.addIf(codes, 'd', QStringLiteral("子宫浆膜下肌瘤"));
    join.addIf(codes, 'e', QStringLiteral("子宫肌壁间肌瘤"));
    join.addIf(codes, 'g', QStringLiteral("宫内节育环"));
    join.addIf(codes, 'h', QStringLiteral("宫内节育环下移"));
    // One pregnancy phrase is added whatever is ticked, with i choosing the wording for two sacs,
    // so the join is not empty even for empty codes. Codes "ej" give the fibroid, 宫内早早孕 and the
    // fluid beside the sac, in that order.
    join.add(ticked(codes, 'i') ? QStringLiteral("宫内双孕囊早早孕（双胎？）") : QStringLiteral("宫内早早孕"));
    join.addIf(codes, 'j', QStringLiteral("孕囊旁积液"));
    join.addIf(codes, 'f', QStringLiteral("宫颈囊肿"));
    ConclusionPhrase phrase = finished(join);
    // Here k is the pelvic fluid; in earlyPregnancyConclusion k is twins in one sac and i is the
    // fluid. The letters belong to each stage's own list, so a line copied between stages needs
    // its letter checked.
    phrase.pelvicFluid = ticked(codes, 'k');
    return phrase;
}

ConclusionPhrase earlyPregnancyConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("双子宫"));
    join.addIf(codes, 'b', QStringLiteral("双角子宫"));
    join.addIf(codes, 'c', QStringLiteral("纵隔子宫"));
    join.addIf(codes, 'd', QStringLiteral("子宫浆膜下肌瘤"));
    join.addIf(codes, 'e', QStringLiteral("子宫肌壁间肌瘤"));
    join.addIf(codes, 'g', QStringLiteral("宫内节育环"));
    join.addIf(codes, 'h', QStringLiteral("宫内节育环下移"));

    // Exactly one pregnancy phrase: twins first, then the failing pregnancies.
    const bool fluidBesideSac = ticked(codes, 'l');
    // The first matching branch wins. Twins leave out the fluid: "jl" gives just the twin phrase.
    // Fluid is named with a plain early pregnancy when m, n, o and p are all clear. Codes "lo"
    // give the o phrase ending in 伴孕囊旁少量积液, while "lm" does not mention the fluid. The branch for
    // o with fluid must stay before plain o, or it would not be reached.
    QString pregnancy;
    if (ticked(codes, 'j'))
        pregnancy = QStringLiteral("宫内双孕囊双胎早孕");
    else if (ticked(codes, 'k'))
        pregnancy = QStringLiteral("宫内单孕囊双胎早孕");
    else if (fluidBesideSac && !anyTicked(codes, "mnop"))
        pregnancy = QStringLiteral("宫内早孕伴孕囊旁少量积液");
    else if (ticked(codes, 'm'))
        pregnancy = QStringLiteral("孕囊皱缩变形下移无胎心（考虑难免流产）");
    else if (ticked(codes, 'n'))
        pregnancy = QStringLiteral("宫腔不规则性高回声组织（考虑不全流产可能）");
    else if (ticked(codes, 'o') && fluidBesideSac)
        pregnancy = QStringLiteral("胚胎萎小未见胎心（考虑胚胎停止发育）伴孕囊旁少量积液");
    else if (ticked(codes, 'o'))
        pregnancy = QStringLiteral("胚胎萎小未见胎心（考虑胚胎停止发育）");
    else if (ticked(codes, 'p'))
        pregnancy = QStringLiteral("子宫小于停经孕周，孕囊变形/结构不清无胎心（考虑过期流产可能）");
    else
        pregnancy = QStringLiteral("宫内早孕");
    join.add(pregnancy);

    join.addIf(codes, 'f', QStringLiteral("宫颈囊肿"));
    ConclusionPhrase phrase = finished(join);
    phrase.pelvicFluid = ticked(codes, 'i');
    return phrase;
}

ConclusionPhrase earlyMidPregnancyConclusion(const QString& codes)
{
    // A fetal death changes the opening instead of adding a finding, so the wording for a living
    // fetus is not used beside it. Both openings stand without further ticks, so the result can be
    // shown even for empty codes.
    const QString base = ticked(codes, 'k') ? QStringLiteral("单胎头位中孕（相当于孕周天），胎死宫内")
                                            : QStringLiteral("单活胎头位中孕（相当于孕周天）");
    // "脐带绕颈圈": the doctor writes the number of loops before "圈".
    const QString text = appendFetalFindings(base, codes,
                                             {{'f', "，脑膨出"},
                                              {'g', "，无脑儿"},
                                              {'h', "，单腔心"},
                                              {'i', "，脊柱裂"},
                                              {'j', "，腹裂"},
                                              {'c', "，胎盘前置状态"},
                                              {'e', "，轮状胎盘"},
                                              {'d', "，胎盘早剥"},
                                              {'b', "，单脐动脉"},
                                              {'a', "，脐带绕颈圈"}});
    // The full stop goes on after the last finding. Codes "cgk" give
    // 单胎头位中孕（相当于孕周天），胎死宫内，无脑儿，胎盘前置状态。
    return alwaysShown(text + QStringLiteral("。"));
}

ConclusionPhrase midLatePregnancyConclusion(const QString& codes)
{
    const QString base = ticked(codes, 'w') ? QStringLiteral("单胎头位晚孕，胎死宫内") : QStringLiteral("单活胎头位晚孕");
    QString text = appendFetalFindings(base, codes,
                                       {{'l', "，唇裂"},
                                        {'m', "，脑积液"},
                                        {'n', "，Dandy-Walker综合征"},
                                        {'o', "，脑膨出"},
                                        {'p', "，无脑儿"},
                                        {'q', "，单腔心"},
                                        {'r', "，脊柱裂"},
                                        {'s', "，腹裂"},
                                        {'t', "，十二指肠闭锁可能"},
                                        {'u', "，结肠扩张"}});
    // The two renal sinus codes merge: "cd" gives one phrase, 双侧肾窦分离, and not a right and a left
    // one. A list of single codes cannot express that, so the findings are split into two lists
    // around this step.
    const bool rightSinus = ticked(codes, 'c');
    const bool leftSinus = ticked(codes, 'd');
    if (rightSinus && leftSinus)
        text += QStringLiteral("，双侧肾窦分离");
    else if (rightSinus)
        text += QStringLiteral("，右侧肾窦分离");
    else if (leftSinus)
        text += QStringLiteral("，左侧肾窦分离");
    // Continues from the text built so far, which keeps the sinus phrase between the bowel and the
    // skeletal findings. Codes "cdk" end up as 单活胎头位晚孕，双侧肾窦分离，胎盘早剥。
    text = appendFetalFindings(text, codes,
                               {{'v', "，致死性软骨发育不全可能"},
                                {'e', "，低置胎盘"},
                                {'f', "，边缘性前置胎盘"},
                                {'g', "，部分性前置胎盘"},
                                {'h', "，中央性前置胎盘"},
                                {'i', "，轮状胎盘"},
                                {'j', "，胎盘植入"},
                                {'k', "，胎盘早剥"},
                                {'b', "，单脐动脉"},
                                {'a', "，脐带绕颈圈"}});
    return alwaysShown(text + QStringLiteral("。"));
}

ConclusionPhrase adnexaConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("囊性回声（卵泡囊肿可能）"));
    join.addIf(codes, 'b', QStringLiteral("囊性回声（黄体囊肿可能）"));
    join.addIf(codes, 'c', QStringLiteral("多囊卵巢"));
    join.addIf(codes, 'd', QStringLiteral("黄素囊肿"));
    join.addIf(codes, 'e', QStringLiteral("囊性占位（巧克力囊肿可能）"));
    join.addIf(codes, 'f', QStringLiteral("囊性占位（卵巢冠囊肿可能）"));
    join.addIf(codes, 'g', QStringLiteral("囊性占位（浆液性囊腺瘤可能）"));
    join.addIf(codes, 'h', QStringLiteral("囊性占位（浆液性乳头状囊腺瘤可能）"));
    join.addIf(codes, 'i', QStringLiteral("囊性占位（浆液性囊腺癌可能）"));
    join.addIf(codes, 'j', QStringLiteral("囊性占位（粘液性囊腺瘤可能）"));
    join.addIf(codes, 'k', QStringLiteral("囊性占位（粘液性囊腺癌可能）"));
    join.addIf(codes, 'l', QStringLiteral("囊性占位（囊性畸胎瘤可能）"));
    join.addIf(codes, 'm', QStringLiteral("实质性占位"));
    join.addIf(codes, 'n', QStringLiteral("厚壁囊样包块（宫外孕待排，请结合临床，进一步检查。）"));
    join.addIf(codes, 'o', QStringLiteral("混合性包块（宫外孕破裂可能，请结合临床，进一步检查。）"));
    ConclusionPhrase phrase = finished(join);
    // Polycystic ovaries and theca-lutein cysts are reported for both sides.
    phrase.bilateral = ticked(codes, 'c') || ticked(codes, 'd');
    // Overrides the finished text, so cysts or masses ticked beside p are not reported, whereas
    // pancreasConclusion keeps its text when not shown. The bilateral flag set above is left as it
    // is.
    if (ticked(codes, 'p')) {
        phrase.text = QStringLiteral("附件显示不清。");
        phrase.success = false;
    }
    return phrase;
}

} // namespace wolan::compose
