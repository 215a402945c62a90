// Findings phrases of the uterus, the early pregnancy stages (早早孕, 早孕)
// and the adnexa.
#include "compose/findings_phrases.h"

#include "compose/findings_phrase_support.h"

namespace wolan::compose {

using detail::clause;
using detail::clauseStop;
using detail::tidy;

namespace {

// Malformations of the uterus: each later code describes the shape anew.
QString uterusShape(const QString& codes)
{
    // Stays empty when none of a, b or c is ticked, and callers rely on that: uterusFindings then
    // supplies a regular outline, while PregnantUterus leaves the slot out. With a and c ticked,
    // only the c sentence is returned.
    QString shape;
    if (ticked(codes, 'a'))
        shape = QStringLiteral("子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，");
    if (ticked(codes, 'b'))
        shape = QStringLiteral("子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，");
    if (ticked(codes, 'c'))
        shape = QStringLiteral("子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，");
    return shape;
}

const QString kPelvicFluid = QStringLiteral("子宫直肠窝可见片状无回声区，范围mmXmm。");

// The slots that 早早孕 and 早孕 share, and the rules of their shared codes
// (malformations a-c, fibroids d-e, cervical cyst f, IUD g-h).
struct PregnantUterus {
    // A default that holds unless a caller replaces it, as earlyPregnancyFindings does for code p.
    QString opening = QStringLiteral("子宫增大，大小mmXmmXmm，");
    QString shape;
    QString wall;
    // Left empty by the constructor; the caller must fill it before finish() joins the slots.
    QString sac;
    QString iud;
    QString pouch;
    // Set by the constructor for fibroids and by callers for their own codes; finish() copies it
    // into the phrase.
    bool ownFlow = false;

    PregnantUterus(const QString& codes, ReportType type)
    {
        shape = uterusShape(codes);
        // The clause starts with a comma because both fibroid sentences stop without punctuation.
        const QString fibroidClause =
            clause(type, QStringLiteral("，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，"));
        if (ticked(codes, 'd')) {
            shape += QStringLiteral("子宫表面局部隆起，");
            // Plain assignment is enough, as wall is still empty here. The blocks below must
            // append, or d with e would lose the subserous fibroid.
            wall = QStringLiteral("子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样") + fibroidClause;
            ownFlow = true;
        }
        if (ticked(codes, 'e')) {
            wall += QStringLiteral("子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样") + fibroidClause;
            ownFlow = true;
        }
        if (ticked(codes, 'f'))
            wall += QStringLiteral("子宫颈部探及一小囊样无回声区，大小mmXmmXmm，");
    }

    // Only one IUD sentence survives: with g and h both ticked, h replaces g. Call this before
    // finish(), which reads the slot.
    void setIud(const QString& codes)
    {
        if (ticked(codes, 'g'))
            iud = QStringLiteral("囊状暗区旁可见节育环强回声。");
        if (ticked(codes, 'h'))
            iud = QStringLiteral("子宫处探及节育环强回声。");
    }

    // Last step, after the sac and IUD slots are filled. The pelvic fluid letter is a parameter
    // because the two stages use different ones: k for the very early stage, i for the early one.
    FindingsPhrase finish(const QString& codes, char pelvicFluidCode)
    {
        // The normal wall sentence may only be chosen once the constructor has handled d, e and f,
        // since an empty wall is the sign that none of them was ticked.
        if (wall.isEmpty())
            wall = QStringLiteral("子宫肌壁回声均匀，");
        if (ticked(codes, pelvicFluidCode))
            pouch = kPelvicFluid;
        FindingsPhrase phrase;
        phrase.text = tidy(opening + shape + wall + sac + iud + pouch);
        phrase.ownFlow = ownFlow;
        return phrase;
    }
};

// One row per code. A row with a clause leaves its sentence open, because the clause brings the
// comma and the final stop; a row without one must end its sentence itself, as m does.
struct AdnexaFinding {
    char code;
    const char* sentence;
    const char* clause; // 彩超报告 wording, "。" under B超报告; nullptr: none
};

const char* const kEdgeFlow = "，CDFI边缘可见血流信号。";
const char* const kRichSeptaFlow = "，CDFI增厚囊壁及分隔内见丰富血流信号。";

// adnexaFindings walks this table from top to bottom, so row order is the order of sentences in
// the report, whatever the order of the ticked codes. The narrow literals are read with fromUtf8,
// so they must be compiled as UTF-8.
const AdnexaFinding kAdnexaFindings[] = {
    {'a', "卵巢探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内部透声好，后方回声增强", "，CDFI其内部及边缘未见血流信号。"},
    {'b',
     "卵巢/附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄/偏厚尚光滑，内部透声欠佳/内见网状回声，后方回声增强",
     "，CDFI其内部及边缘未见血流信号。//CDFI周边见血流信号环绕，其内未见血流信号。"},
    {'c',
     "双侧卵巢增大，包膜增厚回声增强，双侧卵巢均可见12个以上卵泡，直径在2—9mm左右，分布于卵巢周边呈蜂窝状或项链状，"
     "卵巢髓质面积增大回声增强",
     "，CDFI卵巢间质血流信号丰富。"},
    {'d', "双侧卵巢增大，大小mmXmmXmm，双侧卵巢内探及类圆形多房无回声区，壁薄光滑，分隔纤细，透声好，后方回声增强",
     kEdgeFlow},
    {'e', "附件区探及一类圆形无回声区，大小mmXmmXmm，壁厚，内充满均匀点状低回声", "，CDFI周边及内部未探及血流信号。"},
    {'f',
     "卵巢大小mmXmmXmm，回声正常，其旁见一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内容物透声好或见散在的点状回声",
     "，CDFI其内部及边缘未见明显血流信号。"},
    {'g', "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内见纤细分隔，透声好，后方回声增强", kEdgeFlow},
    {'h',
     "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄，内见纤细分隔，囊壁及分隔上可见大小不等乳头样强回声突向囊腔，"
     "囊腔透声好，后方回声增强",
     kEdgeFlow},
    {'i', "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，囊腔透声好",
     kRichSeptaFlow},
    {'j',
     "附件区探及一类圆形囊性占位，大小mmXmmXmm，内壁光滑较厚，分隔薄而均匀，囊腔无回声区有胶冻样点状回声，后方回声增强",
     kEdgeFlow},
    {'k',
     "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，"
     "囊腔无回区有胶冻样点状回声",
     kRichSeptaFlow},
    {'l',
     "附件区探及一囊性包块，大小mmXmmXmm，边界清楚，包膜完整，内见一mmXmmXmm强回声团，边界较清楚，附着于侧壁，"
     "呈面团征。内见一强回声水平分界线，线上为细密均匀的强回声，水平线下为无回声区，呈脂液分层征。内部回声细密，"
     "伴有点状强回声，呈星花征。囊壁可见隆起的强回声结节，类乳头状，后方伴有声影，呈壁立结节征。囊内见点状、斑片状、"
     "团状强回声，后方声衰减明显，呈杂乱结构征。内见多个小囊，呈多囊征",
     "，CDFI囊内及周边未探及血流信号。"},
    {'m', "附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。", nullptr},
    {'n', "附件区见一类圆形厚壁嚢状暗区，大小mmXmmXmm，边界清楚，内未见明显卵黄嚢及胎芽声像",
     "，CDFI病灶周边可见半环形低阻动脉血流。"},
    {'o', "附件区见一形态欠规则的杂乱回声团，大小mmXmmXmm，边界欠清", "，CDFI病灶周边可见点条状血流信号。"},
};

} // namespace

FindingsPhrase uterusFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // An unfilled bladder makes the other findings unassessable, so this sentence stands alone and
    // the remaining codes are not read.
    if (ticked(codes, 'y')) {
        phrase.text = QStringLiteral("膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。");
        return phrase;
    }
    QString opening = QStringLiteral("子宫前位，大小mmXmmXmm，");
    QString shape = uterusShape(codes);
    QString wall;
    QString cavity;
    QString pouch;

    const QString fibroidClause =
        clause(type, QStringLiteral("，CDFI低回声区内部及边缘未见血流信号/低回声区边缘可见血流信号，"));
    // Codes h, k and l add to shape as well as wall, so they must run before the default outline
    // is chosen.
    if (ticked(codes, 'h')) {
        shape += QStringLiteral("子宫表面局部隆起，");
        wall = QStringLiteral("子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样") + fibroidClause;
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'k')) {
        shape += QStringLiteral("形态失常，表面凹凸不平，");
        wall += QStringLiteral("子宫肌层内见多个大小不等的类圆形不均质低回声区，边缘欠清晰，内呈旋涡样，最大的大小mmXmmXmm")
            + fibroidClause;
        cavity = QStringLiteral("宫腔线偏离中心/居中，内膜厚mm。");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'l')) {
        shape += QStringLiteral("形态饱满，表面光滑，");
        wall += QStringLiteral("子宫壁肌层增厚，回声粗糙，内见多个小无回声区")
            + clause(type, QStringLiteral("，CDFI血流分布杂乱，无明显边界，无血流环绕分布现象，"));
        phrase.ownFlow = true;
    }
    // Checked before i on purpose of order: an intramural fibroid adds nothing to shape, so i
    // alone still reports a regular outline.
    if (shape.isEmpty())
        shape = QStringLiteral("轮廓规整，");
    if (ticked(codes, 'i')) {
        wall += QStringLiteral("子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样")
            + clause(type, QStringLiteral("，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，"));
        cavity += QStringLiteral("宫腔线居中/偏离中心，内膜厚mm。");
        phrase.ownFlow = true;
    }
    // The submucous fibroid follows a text that already ends in a comma
    // or a full stop; its own leading comma would double it.
    if (ticked(codes, 'j')) {
        cavity += QStringLiteral("宫腔区域间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样")
            + clauseStop(type, QStringLiteral("，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'n')) {
        cavity += QStringLiteral("子宫内膜厚mm，子宫内膜局部回声增强不均匀，内见一椭圆形/舌状/乳头状高回声团，"
                                 "大小mmXmmXmmm，边界清无包膜")
            + clauseStop(type, QStringLiteral("，CDFI高回声团内未见血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'o')) {
        cavity += QStringLiteral("内膜不规则增厚，最厚处约mm") + clauseStop(type, QStringLiteral("，CDFI示可见少量血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'p')) {
        cavity += QStringLiteral("宫腔内呈蜂窝状充满大小不等的无回声区")
            + clauseStop(type, QStringLiteral("，CDFI蜂窝状回声区可见稀疏星点状血流信号，PI>1，RI0.78±0.07。"));
        phrase.ownFlow = true;
    }
    // Codes q and r describe the muscle layer and go to wall, with a clause ending in a comma
    // because more text follows. The cavity codes j, n, o and p use clauseStop, whose wording ends
    // the sentence.
    if (ticked(codes, 'q')) {
        wall += QStringLiteral("子宫肌层内见一蜂窝状回声不均区，大小mmXmmXmm，内充满大小不等的无回声区")
            + clause(type, QStringLiteral("，CDFI蜂窝状回声区可见五彩血流信号，RI<0.4，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'r')) {
        wall += QStringLiteral("子宫肌层见一回声极度不均区，大小mmXmmXmm，内可见不规则强回声、弱回声、无回声")
            + clause(type, QStringLiteral("，CDFI病灶可见五彩血流信号，RI<0.4，"));
        phrase.ownFlow = true;
    }
    // After a subtotal hysterectomy only the cervical stump is left.
    if (ticked(codes, 't')) {
        opening.clear();
        shape.clear();
        cavity.clear();
        // Overwrites all wall findings so far. The cervical codes g and s come afterwards so that
        // they can still be added to the stump.
        wall = QStringLiteral("子宫次全切除手术后宫颈残端大小mmXmm，形态规则，实质回声尚均匀，");
    }
    if (ticked(codes, 'g'))
        wall += QStringLiteral("子宫颈部探及一小囊样无回声区，大小mmXmm，");
    if (ticked(codes, 's')) {
        wall += QStringLiteral("宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀")
            + clause(type, QStringLiteral("，CDFI病灶可见丰富血流信号，频谱为呈高速低阻型动脉血流，"));
        phrase.ownFlow = true;
    }
    if (wall.isEmpty())
        wall = QStringLiteral("前后壁对称，子宫肌壁回声均匀，");
    // An empty cavity means no earlier code described it, except after t, which cleared it, and
    // for u, where there is no uterus; both must not get an endometrium line. Code m is read only
    // here, so with j, for example, its sentence is not written.
    if (cavity.isEmpty() && !ticked(codes, 't') && !ticked(codes, 'u')) {
        if (ticked(codes, 'm')) {
            cavity = QStringLiteral("子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中")
                + clause(type, QStringLiteral("，CDFI子宫内膜未探及流信号，"));
            phrase.ownFlow = true;
        } else {
            cavity = QStringLiteral("宫腔线居中，内膜厚mm。");
        }
    }
    // The IUD sentences follow the default above; placed earlier, they would make cavity non-empty
    // and suppress the endometrium line. Unlike in pregnancy, d, e and f add up.
    if (ticked(codes, 'd'))
        cavity += QStringLiteral("宫腔正中探及节育环强回声。");
    if (ticked(codes, 'e'))
        cavity += QStringLiteral("宫内探及节育环强回声，下缘位于宫颈内口，上缘距宫腔底>20mm。");
    if (ticked(codes, 'f'))
        cavity += QStringLiteral("宫内探及节育环强回声，节育环偏离子宫内膜，位于子宫肌壁低回声内。");
    // Infantile, rudimentary or absent uterus: one sentence for the organ.
    const struct {
        char code;
        const char* sentence;
    } wholeOrgan[] = {
        {'v', "子宫前位，大小mmXmmXmm，体积较小，内膜线居中，宫颈相对较长，宫体与宫颈长度比小于1。"},
        {'w', "膀胱后方未见典型子宫图像，仅见条索状低回声，其内未见宫腔线，可见阴道气线。"},
        {'u', "盆腔正中、膀胱后方无子宫结构，仅见阴道闭合气线回声。"},
    };
    // Each match overwrites the previous one, so the last ticked row wins: v with u leaves only
    // the u sentence. Wall is replaced too, which also drops the cervical findings of g and s.
    for (const auto& replacement : wholeOrgan) {
        if (!ticked(codes, replacement.code))
            continue;
        opening.clear();
        shape.clear();
        cavity.clear();
        wall = QString::fromUtf8(replacement.sentence);
    }
    // Set after the whole-organ sentences, so pelvic fluid is reported even when the uterus is
    // absent.
    if (ticked(codes, 'x'))
        pouch = kPelvicFluid;

    phrase.text = tidy(opening + shape + wall + cavity + pouch);
    return phrase;
}

FindingsPhrase veryEarlyPregnancyFindings(const QString& codes, ReportType type)
{
    PregnantUterus uterus(codes, type);
    // Always filled, with one or two sacs, so this stage needs no later check for an empty slot.
    uterus.sac = ticked(codes, 'i')
        ? QStringLiteral("宫腔内见两个独立的囊状暗区，大小分别为mmXmmXmm、mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。")
        : QStringLiteral("宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。");
    if (ticked(codes, 'j'))
        uterus.sac += QStringLiteral("囊状暗区旁可见无回声区，范围mmXmm。");
    uterus.setIud(codes);
    return uterus.finish(codes, 'k');
}

FindingsPhrase earlyPregnancyFindings(const QString& codes, ReportType type)
{
    PregnantUterus uterus(codes, type);
    // A reference to the member, so every change below reaches finish() without copying back.
    QString& sac = uterus.sac;
    // Codes j, k, m, n, o and p each assign the whole sac text, so the last one ticked in this
    // order wins: j with n reports only the irregular tissue.
    if (ticked(codes, 'j'))
        sac = QStringLiteral("宫腔内见两个独立孕囊，大小分别为mmXmmXmm、mmXmmXmm，两孕囊内均可见胚胎及胎心搏动，"
                             "顶臀长分别为mm（相当于孕周天）、mm（相当于孕周天）。");
    if (ticked(codes, 'k'))
        sac = QStringLiteral("宫腔内见一孕囊，大小mmXmmXmm，孕囊内可见两个胚胎，两个胚胎均可见胎心博动，"
                             "顶臀长分别为mm（相当于孕周天）、mm（相当于孕周天）。");
    // The inevitable-abortion sentence keeps its colour Doppler words under
    // both report types.
    if (ticked(codes, 'm')) {
        sac = QStringLiteral("宫内见一皱缩变形孕囊，边缘缺损，胎囊位置下移，胚胎长mm，CDFI未探及胎心搏动。"
                             "孕囊旁可见无回声区，范围mmXmm。");
        uterus.ownFlow = true;
    }
    if (ticked(codes, 'n')) {
        sac = QStringLiteral("宫腔内未见正常孕囊，宫腔内见不规则高回声组织，大小mmXmmXmm，内可见少量无回声区")
            + clauseStop(type, QStringLiteral("，CDFI高回声内未探及血流信号。"));
        uterus.ownFlow = true;
    }
    if (ticked(codes, 'o')) {
        // Uses cdfi in mid-sentence, since the yolk sac words still follow; a closing clause would
        // end the sentence too early.
        sac = QStringLiteral("宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm")
            + detail::cdfi(type, QStringLiteral("，CDFI无心管搏动")) + QStringLiteral("，卵黄囊结构不清。");
        uterus.ownFlow = true;
    }
    if (ticked(codes, 'p')) {
        sac = QStringLiteral("宫腔内回声杂乱，孕囊变形/结构不清，残存胚胎呈不规则形高回声，可见宫腔积液")
            + clauseStop(type, QStringLiteral("，CDFI宫腔内未探及血流信号。"));
        // Replaces the enlarged uterus and its measurements, which would contradict a uterus
        // smaller than the dates.
        uterus.opening = QStringLiteral("子宫小于停经孕周，");
        uterus.ownFlow = true;
    }
    if (sac.isEmpty())
        sac = QStringLiteral("宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。");
    // The m sentence already ends with this same fluid wording, so adding it would repeat it.
    // After n or p it is left out as well; with j, k, o or the normal sac it is appended.
    if (ticked(codes, 'l') && !ticked(codes, 'm') && !ticked(codes, 'n') && !ticked(codes, 'p'))
        sac += QStringLiteral("孕囊旁可见无回声区，范围mmXmm。");
    uterus.setIud(codes);
    // Here i is the pelvic fluid letter, because k already stands for two embryos in one sac.
    return uterus.finish(codes, 'i');
}

FindingsPhrase adnexaFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // One side that could not be assessed says only that.
    if (ticked(codes, 'p')) {
        phrase.text = QStringLiteral("附件显示不清。");
        return phrase;
    }
    for (const AdnexaFinding& finding : kAdnexaFindings) {
        if (!ticked(codes, finding.code))
            continue;
        // Sentences are joined as they are, without tidy, so each row has to supply its own
        // punctuation.
        phrase.text += QString::fromUtf8(finding.sentence);
        // The null check covers m, which has no flow wording and therefore leaves ownFlow as it
        // was.
        if (finding.clause) {
            phrase.text += clauseStop(type, QString::fromUtf8(finding.clause));
            phrase.ownFlow = true;
        }
        // The sentences of c and d describe both ovaries at once. One of them is enough to mark
        // the whole phrase bilateral, even beside a one-sided finding such as a.
        if (finding.code == 'c' || finding.code == 'd')
            phrase.bilateral = true;
    }
    return phrase;
}

} // namespace wolan::compose
