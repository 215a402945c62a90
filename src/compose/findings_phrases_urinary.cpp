// Findings phrases of the kidneys, bladder, prostate, seminal vesicles and
// testes.
#include "compose/findings_phrases.h"

#include "compose/findings_phrase_support.h"

namespace wolan::compose {

using detail::anyOf;
using detail::clause;
using detail::clauseStop;
using detail::onSide;
using detail::tidy;

// The report is held in separate pieces that start out normal. Codes are tested in a fixed
// sequence in which "=" replaces what earlier codes wrote and "+=" adds to it. The sequence of the
// ifs is thus the order of precedence, and moving one changes what combined codes produce.
FindingsPhrase kidneyFindings(const QString& codes, const QString& side, ReportType type)
{
    FindingsPhrase phrase;
    QString size = QStringLiteral("肾大小正常，");
    QString capsule = QStringLiteral("轮廓光滑规整，");
    QString parenchyma = QStringLiteral("皮质髓质结构清晰，");
    QString sinus = QStringLiteral("肾窦未见分离。");
    QString perirenal;

    if (ticked(codes, 'v')) {
        size = QStringLiteral("肾增明显大，大小mmXmm，");
        capsule = QStringLiteral("轮廓尚规整，");
        parenchyma = QStringLiteral("肾实质增厚，回声增高，肾锥体肿大，回声极低，");
        sinus = QStringLiteral("肾窦面积缩小。");
    }
    // Tested after v and assigning the same four pieces, so the small kidney wins if both are
    // ticked.
    if (ticked(codes, 'w')) {
        size = QStringLiteral("肾小，大小mmXmm，");
        capsule = QStringLiteral("轮廓尚规整，");
        parenchyma = QStringLiteral("皮质回声增强，皮质髓质结构不清晰，");
        sinus = QStringLiteral("肾窦未见分离") + clauseStop(type, QStringLiteral("，CDFI肾内血流信号稀少。"));
        phrase.ownFlow = true;
    }
    // Codes d, e and f describe the separated sinus in growing extent, and each assigns `sinus`,
    // so the last one ticked wins. Code d leaves the other pieces alone; e and f also replace
    // size, parenchyma and contour.
    if (ticked(codes, 'd'))
        sinus = QStringLiteral("肾窦分离mm呈带状/鹿角状/菱角状无回声区，");
    if (ticked(codes, 'e')) {
        sinus = QStringLiteral("肾窦分离mm呈手套状/花朵状/烟斗状无回声区，");
        parenchyma = QStringLiteral("肾实质轻度变薄/厚度尚正常，");
        capsule = QStringLiteral("轮廓饱满，");
        size = QStringLiteral("肾稍增大，大小mmXmmXmm，");
    }
    // The contour is cleared, not reworded, so no contour sentence appears in this case. The size
    // written here replaces the one from e.
    if (ticked(codes, 'f')) {
        sinus = QStringLiteral("肾窦分离mm呈巨大囊腔，内见残存肾柱形成的不完全分隔")
            + clauseStop(type, QStringLiteral("，CDFI见沿分隔走行的血流信号。"));
        parenchyma = QStringLiteral("肾实质明显变薄/菲薄，");
        capsule.clear();
        size = QStringLiteral("肾增大，大小mmXmmXmm，");
        phrase.ownFlow = true;
    }
    // This replaces the parenchyma text, including a thinning noted by e or f. It has to precede
    // the cysts and stones below, which append to it.
    if (ticked(codes, 'm'))
        parenchyma = QStringLiteral("肾髓质轮廓增大，肾锥体呈均匀一致高回声，呈花瓣样放射状排列，肾锥体内可见成簇点状强回声，");
    // Used by h and i alone. The stone-bearing cyst of l has its own wording, which speaks of the
    // 无回声区 because a stone is described there too.
    const QString cystClause = clause(type, QStringLiteral("，CDFI其内未见血流信号，"));
    // A cyst bulging from the surface would contradict "轮廓光滑规整", so the contour piece is emptied.
    // The sinus cyst of i does not touch the surface and leaves it in place.
    if (ticked(codes, 'h')) {
        parenchyma += QStringLiteral("实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强") + cystClause;
        capsule.clear();
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'i')) {
        parenchyma += QStringLiteral("肾窦边缘见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强") + cystClause;
        phrase.ownFlow = true;
    }
    // Assigning `parenchyma` drops the single cysts of h and i, whose text would be redundant
    // among the many cysts. Later codes such as k and l append after this description.
    if (ticked(codes, 'j')) {
        parenchyma = QStringLiteral("肾结构紊乱，内见许多大小不等互不连通的囊泡样无回声区，壁薄光滑，后方回声增强，"
                                    "最大的无回声区大小mmXmm")
            + clause(type, QStringLiteral("，CDFI无回声区边缘可见血流信号。")) + QStringLiteral("肾窦回声受挤压变形，");
        capsule = QStringLiteral("表面凹凸不平，");
        size = QStringLiteral("肾增大，大小mmXmmXmm，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'k'))
        parenchyma += QStringLiteral("肾皮质内见一强回声团伴声影，大小mmXmm，");
    if (ticked(codes, 'l')) {
        parenchyma += QStringLiteral("实质内见一类圆形无回声区，大小mmXmm，内壁光滑，后方回声增强，内见一mmXmm强回声团伴声影")
            + clause(type, QStringLiteral("，CDFI无回声区未见血流信号，"));
        phrase.ownFlow = true;
    }
    // Only the contour is replaced here, by the subcapsular hypoechoic area. The parenchyma
    // finding is added to whatever stands there, so with r alone it follows "皮质髓质结构清晰，".
    if (ticked(codes, 'r')) {
        parenchyma += QStringLiteral("局部肾实质回声不规则增强，内见小片回声减低区，");
        capsule = QStringLiteral("包膜连续，局部见包膜下与肾实质之间有一梭形低回声区，大小mmXmm，");
    }
    // Wording common to s and t, the two codes that report an interrupted capsule.
    const QString laceration = QStringLiteral("局部肾实质见带状低回声区，");
    const QString breachedCapsule = QStringLiteral("包膜局部连续性中断，");
    if (ticked(codes, 's')) {
        parenchyma += laceration;
        perirenal = QStringLiteral("局部肾包膜外见无/低回声区包绕。");
        capsule = breachedCapsule;
    }
    // Compared with s, the fluid is no longer called local and the sinus is involved. Being tested
    // later, its perirenal text replaces that of s.
    if (ticked(codes, 't')) {
        parenchyma += laceration;
        perirenal = QStringLiteral("肾包膜外见无/低回声区包绕。");
        sinus = QStringLiteral("肾窦分离，内见不规则低回声。");
        capsule = breachedCapsule;
    }
    // Appends, so it must come after every code that assigns a separated sinus. With d and g the
    // separation is written first and the stone second; tested before d, the stone would be lost.
    if (ticked(codes, 'g'))
        sinus += QStringLiteral("肾窦见一强回声团伴声影，大小mmXmm。");
    // The echogenic lesion n and the lesion o with its rich flow both append, so they can appear
    // together and beside cysts or stones.
    if (ticked(codes, 'n')) {
        parenchyma += QStringLiteral("实质内见一类圆形欠均质高回声区，大小mmXmmXmm，边缘光整")
            + clause(type, QStringLiteral("，CDFI病灶内未见明显血流信号，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'o')) {
        parenchyma += QStringLiteral("实质内见一类圆形欠均质高/低回声区，大小mmXmmXmm，边界欠清")
            + clause(type, QStringLiteral("，CDFI其周边及内部见较多血流信号，PW呈高速低阻动脉血流，Vmaxcm/s，"));
        phrase.ownFlow = true;
    }
    // The mass lies in the sinus, so it is appended there and not to `parenchyma`, and comes after
    // a stone from g.
    if (ticked(codes, 'p')) {
        sinus += QStringLiteral("肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，后方无声衰减")
            + clauseStop(type, QStringLiteral("，CDFI其内见较多血流信号。"));
        phrase.ownFlow = true;
    }
    // All three pieces are assigned, so the texts earlier codes put into sinus, parenchyma and
    // contour are replaced by this one description. Size and perirenal text are kept.
    if (ticked(codes, 'q')) {
        sinus = QStringLiteral("肾窦扩张，内壁增厚粗糙，内见多个形态不规则高回声伴声影。");
        parenchyma = QStringLiteral("实质回声不均，内见一形态不规则无回声区，大小mmXmmXmm，无回声区内可见点状高回声，");
        capsule = QStringLiteral("肾包膜不规则，");
    }
    // Prepended last, after every assignment to `sinus`, so the doubled sinus introduces whichever
    // sinus text was finally chosen, even that of q.
    if (ticked(codes, 'u'))
        sinus.prepend(QStringLiteral("内部见两组肾窦回声，两者互不相通，上位肾窦较小，"));

    // One ureter sentence is written, with the stone at the bladder inlet (b) before the stone
    // higher up (a) and the plain dilatation (c).
    QString ureter = QStringLiteral("输尿管无扩张。");
    if (ticked(codes, 'b'))
        ureter = QStringLiteral("输尿管膀胱入口处见一强回声团伴声影，大小mmXmm，不随体位移动，强回声团以上输尿管扩张，内径mm。");
    else if (ticked(codes, 'a'))
        ureter = QStringLiteral("输尿管段探及一强回声团伴声影，大小mmXmm，距肾盂口mm，强回声团以上输尿管扩张，内径mm。");
    else if (ticked(codes, 'c'))
        ureter = QStringLiteral("输尿管近段扩张mm，远段因肠气干扰未显示。");

    // `side` is added twice because both the size and the ureter text start without one: 左 gives
    // "左肾大小正常，" and later "左输尿管无扩张。".
    phrase.text = tidy(side + size + capsule + parenchyma + sinus + perirenal + side + ureter);
    // Overrides everything collected above. ownFlow has to be reset too, since a code such as h
    // may already have set it for text that is now discarded.
    if (ticked(codes, 'x')) {
        phrase.text = side + QStringLiteral("肾未探及。");
        phrase.ownFlow = false;
    }
    return phrase;
}

FindingsPhrase bladderFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // Without urine nothing else can be described, so the remaining codes are not looked at.
    if (ticked(codes, 'j')) {
        phrase.text = QStringLiteral("膀胱无尿未显示。");
        return phrase;
    }
    const QString filling = ticked(codes, 'a') ? QStringLiteral("膀胱高度充盈，") : QStringLiteral("膀胱充盈，");
    // Findings are sorted into three buffers because the report runs wall, ureterocele, lumen,
    // while the codes are tested in another order. An empty buffer also shows further down that
    // its normal sentence is needed.
    QString wall;
    QString ureterocele;
    QString lumen;

    if (ticked(codes, 'b'))
        lumen = QStringLiteral("膀胱内见一强回声团伴声影，大小mmXmm，可随体位移动。");
    if (ticked(codes, 'c')) {
        ureterocele = QStringLiteral("侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化")
            + clause(type, QStringLiteral("，CDFI喷尿时囊肿变小，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'e')) {
        lumen += QStringLiteral("膀胱内见一形态欠规则低回声团块，大小mmXmmXmm，可随体位移动")
            + clauseStop(type, QStringLiteral("，CDFI团块内无血流信号。"));
        phrase.ownFlow = true;
    }
    // Assigns, so it must stay the first test that writes `wall`; d, h and i append after it.
    if (ticked(codes, 'f'))
        wall = QStringLiteral("膀胱后壁不规则增厚，最厚处约mm，粘膜层可见数个强回声隆起，肌层浆膜层清晰完整，"
                              "其余部分膀胱壁略厚，约mm，");
    if (ticked(codes, 'd')) {
        wall += QStringLiteral("膀胱壁见一囊肿样无回声区向外膨出，大小mmXmmXmm，与膀胱相通，内壁光滑")
            + clauseStop(type, QStringLiteral("，CDFI挤压膀胱时连通处见彩色信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'h')) {
        wall += QStringLiteral("膀胱三角区粘膜片状增厚隆起，肌层回声未见异常")
            + clause(type, QStringLiteral("，CDFI隆起内部未见血流信号，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'i')) {
        wall += QStringLiteral("膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，"
                               "该处膀胱壁粘膜层强回声连续性中断，肌层显示不清，膀胱外壁连续性尚可")
            + clause(type, QStringLiteral("，CDFI肿块内见较丰富血流信号，Vmaxcm/s，RI，"));
        phrase.ownFlow = true;
    }
    // The normal wall is filled in before g is tested. The mass of g lies between bladder and
    // vagina and is no wall finding, so g alone still gives "壁光滑连续，" followed by the mass.
    if (wall.isEmpty())
        wall = QStringLiteral("壁光滑连续，");
    if (ticked(codes, 'g')) {
        wall += QStringLiteral("膀胱无回声区与阴道前壁间探及一椭圆形低回声区，大小mmXmmXmm，形如前列腺样，略向膀胱内突出，"
                               "边缘不清晰")
            + clauseStop(type, QStringLiteral("，CDFI低回声区内未见血流信号。"));
        phrase.ownFlow = true;
    }
    // Code i writes to `wall`, so an empty `lumen` alone does not prove a clear cavity. Without
    // the extra test a cauliflower-like mass would be followed by "腔内未见异常回声。".
    if (lumen.isEmpty() && !ticked(codes, 'i'))
        lumen = QStringLiteral("腔内未见异常回声。");

    phrase.text = tidy(filling + wall + ureterocele + lumen);
    return phrase;
}

FindingsPhrase prostateFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // Codes a, b, c and h each assign all three pieces, so the last one ticked in the order tested
    // decides; with a and c the gland is described as in c.
    QString size = QStringLiteral("前列腺形态规则，大小mmXmmXmm，");
    QString capsule = QStringLiteral("包膜连续，");
    QString parenchyma = QStringLiteral("实质回声均匀，内外腺比例正常。");
    // Leaves out the default's "形态规则", because the capsule texts of a, b and c make their own
    // statement about shape or symmetry.
    const QString measured = QStringLiteral("前列腺大小mmXmmXmm，");

    if (ticked(codes, 'a')) {
        parenchyma = QStringLiteral("实质回声均匀减低") + clauseStop(type, QStringLiteral("，CDFI前列腺内血流信号丰富。"));
        capsule = QStringLiteral("包膜完整清晰，形态饱满，左右侧不完全对称，");
        size = measured;
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'b')) {
        parenchyma = QStringLiteral("实质回声欠均匀") + clauseStop(type, QStringLiteral("，CDFI前列腺内血流信号不多。"));
        capsule = QStringLiteral("包膜完整清晰，左右侧基本对称，");
        size = measured;
        phrase.ownFlow = true;
    }
    // Two alternative flow sentences separated by "//" are offered, as in the plaque texts: no
    // evident flow, or symmetrically increased flow in the inner gland.
    if (ticked(codes, 'c')) {
        parenchyma = QStringLiteral("内腺呈球形增大，外腺受压变薄，内腺与全腺横径比>0.5，内外腺境界清晰回声尚均匀")
            + clauseStop(type, QStringLiteral("，CDFI前列腺内未探及明显血流信号。//CDFI内腺血流增多对称分布。"));
        capsule = QStringLiteral("包膜完整，形态饱满左右对称，向膀胱腔凸出，");
        size = measured;
        phrase.ownFlow = true;
    }
    // The last code to replace the main description. Its size text adds a blank for the inner
    // gland's anteroposterior diameter.
    if (ticked(codes, 'h')) {
        parenchyma = QStringLiteral("腺区见一不规则不均质低回声团块，大小mmXmmXmm，边缘不清")
            + clauseStop(type, QStringLiteral("，CDFI其内血流信号丰富，Vmaxcm/s，RI。"));
        capsule = QStringLiteral("形态不规则，");
        size = QStringLiteral("前列腺大小mmXmmXmm，内腺前后径mm，");
        phrase.ownFlow = true;
    }
    // From here to f the findings append to the parenchyma text, so they combine with any
    // condition above. With c and d the enlarged inner gland is followed by the echogenic spot.
    if (ticked(codes, 'g')) {
        parenchyma += QStringLiteral("前列腺内探及一类圆形无回声区，大小mmXmm，壁薄光滑，边界清楚，后方回声增强")
            + clauseStop(type, QStringLiteral("，CDFI其内未见血流信号。"));
        phrase.ownFlow = true;
    }
    // Neither d nor e has a flow clause, so both end in their own full stop and leave ownFlow as
    // it was.
    if (ticked(codes, 'd'))
        parenchyma += QStringLiteral("前列腺内腺见一强回声不伴声影，大小mmXmm。");
    if (ticked(codes, 'e'))
        parenchyma += QStringLiteral("前列腺内外腺之间见一强回声伴声影，大小mmXmm。");
    if (ticked(codes, 'f')) {
        parenchyma += QStringLiteral("前列腺内位于尿道区域见一强回声团伴声影，大小mmXmm")
            + clauseStop(type, QStringLiteral("，CDFI强回声团后方有快闪伪像。"));
        phrase.ownFlow = true;
    }
    // Without urine in the bladder the gland is not shown at all.
    if (ticked(codes, 'i')) {
        // Runs last so that it overrides all other codes, and takes back an ownFlow that one of
        // them may have set.
        size.clear();
        capsule.clear();
        parenchyma = QStringLiteral("因膀胱无尿，前列腺未显示。");
        phrase.ownFlow = false;
    }

    phrase.text = tidy(size + capsule + parenchyma);
    return phrase;
}

namespace {

// The codes of one seminal vesicle, in the roles of the right side's a to g.
struct VesicleCodes {
    // Naming the codes by role lets one function serve both sides although their letters differ.
    char acute, chronic, stone, cyst, tumour, hypoplasia, notFound;
};

// The letters are assigned by position, so they must follow the member order above. Each left code
// lies seven letters after its right counterpart: stone is c on the right and j on the left.
constexpr VesicleCodes kRightVesicle = {'a', 'b', 'c', 'd', 'e', 'f', 'g'};
constexpr VesicleCodes kLeftVesicle = {'h', 'i', 'j', 'k', 'l', 'm', 'n'};

// One vesicle's sentence, worded for the right side.
FindingsPhrase vesicleSide(const QString& codes, const VesicleCodes& side, ReportType type)
{
    // The caller checks notFound; this function does not read it. The text is also returned
    // without tidy, which the caller applies once after joining both sides.
    FindingsPhrase phrase;
    // Begins with a comma and has no full stop because it is inserted in the middle of a sentence,
    // between the content and its ending. If no stone is ticked it is empty and the sentence
    // closes up.
    const QString stone =
        ticked(codes, side.stone) ? QStringLiteral("，右精囊内可见一强回声斑伴声影，大小mmXmm") : QString();
    QString content = QStringLiteral("囊内呈低回声") + stone + QStringLiteral("。");
    QString shape = QStringLiteral("呈梭形囊样结构，囊壁光滑完整，");
    // Acute, chronic and hypoplastic states each replace content and shape, the later test
    // winning. Every replacement has to insert `stone` again, otherwise the stone would vanish
    // with the old content.
    if (ticked(codes, side.acute)) {
        content = QStringLiteral("囊内回声减低") + stone + clauseStop(type, QStringLiteral("，CDFI囊壁血流信号增多。"));
        shape = QStringLiteral("呈类似椭圆形囊样结构，囊壁模糊，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, side.chronic)) {
        content = QStringLiteral("囊内点状回声增多") + stone
            + clauseStop(type, QStringLiteral("，CDFI囊壁可见散在分布的点状血流信号。"));
        shape = QStringLiteral("呈梭形囊样结构，囊壁僵直稍增厚，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, side.hypoplasia)) {
        content = QStringLiteral("内部结构不清") + stone + clauseStop(type, QStringLiteral("，CDFI右精囊未探及血流信号。"));
        shape = QStringLiteral("呈带状低回声区，");
        phrase.ownFlow = true;
    }
    // Cyst and tumour are kept apart from `content`, so they survive whichever state was chosen,
    // and both can be reported.
    QString extra;
    if (ticked(codes, side.cyst))
        extra = QStringLiteral("右精囊局部另见一类圆形囊性无回声区，大小mmXmm，壁菲薄，后方回声增强。");
    if (ticked(codes, side.tumour)) {
        extra += QStringLiteral("右精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清")
            + clauseStop(type, QStringLiteral("，CDFI低回声团内未见血流信号/血流信号丰富。"));
        phrase.ownFlow = true;
    }
    phrase.text = QStringLiteral("右精囊大小mmXmm，") + shape + content + extra;
    return phrase;
}

} // namespace

FindingsPhrase seminalVesicleFindings(const QString& codes, ReportType type)
{
    const bool rightShown = !ticked(codes, kRightVesicle.notFound);
    const bool leftShown = !ticked(codes, kLeftVesicle.notFound);
    FindingsPhrase phrase;
    // When both are missing, a single sentence on the scanned region replaces the two separate
    // ones.
    if (!rightShown && !leftShown) {
        phrase.text = QStringLiteral("前列腺基底部后外侧、膀胱后方扫查未探及精囊声像。");
        return phrase;
    }
    // A vesicle that was not found adds neither text nor flow.
    FindingsPhrase right;
    // Left as constructed if the side is not shown, so it can still be joined and combined below
    // without a special case.
    FindingsPhrase left;
    if (rightShown)
        right = vesicleSide(codes, kRightVesicle, type);
    if (leftShown) {
        left = vesicleSide(codes, kLeftVesicle, type);
        // Reworded before the two texts are joined; applied afterwards, onSide would also receive
        // the right vesicle's text.
        left.text = onSide(left.text, QStringLiteral("左"));
    }
    // Missing sides are named after the visible one. With only g ticked, the left vesicle's
    // description comes first and "右侧精囊未探及。" follows.
    QString text = right.text + left.text;
    if (!rightShown)
        text += QStringLiteral("右侧精囊未探及。");
    if (!leftShown)
        text += QStringLiteral("左侧精囊未探及。");
    phrase.text = tidy(text);
    // A flow finding in either vesicle is enough to mark the joint phrase.
    phrase.ownFlow = right.ownFlow || left.ownFlow;
    return phrase;
}

FindingsPhrase testisFindings(const QString& codes, const QString& side, ReportType type)
{
    FindingsPhrase phrase;
    // The size texts start with "侧睾丸" so that `side` can be put directly in front: 左 gives
    // "左侧睾丸大小形态正常，".
    QString size = QStringLiteral("侧睾丸大小形态正常，");
    QString parenchyma = QStringLiteral("实质回声细密均匀，内未见明显异常回声，");
    QString epididymis = QStringLiteral("附睾头大小形态正常，内未见明显占位性回声。");
    QString hydrocele;
    QString varicocele;

    if (ticked(codes, 'a')) {
        size = QStringLiteral("侧睾丸增大，大小mmXmmXmm，");
        parenchyma = QStringLiteral("内部回声不均匀，可见多个形态不规则片状回声减低区")
            + clauseStop(type, QStringLiteral("，CDFI睾丸内可见丰富彩色血流信号，PW呈高速低阻血流。"));
        phrase.ownFlow = true;
    }
    // Tested after a, so its size and parenchyma replace the inflamed ones. The flow clause
    // already covers testis and epididymis, hence the normal epididymis sentence is removed. A
    // small fluid collection is part of this picture.
    if (ticked(codes, 'c')) {
        size = QStringLiteral("侧睾丸稍增大，大小mmXmmXmm，");
        parenchyma = QStringLiteral("内部回声减低，可见多个形态不规则片状回声减低区")
            + clauseStop(type, QStringLiteral("，CDFI睾丸及附睾内未见血流信号。"));
        epididymis.clear();
        hydrocele = QStringLiteral("鞘膜腔内见少量无回声区包绕睾丸。");
        phrase.ownFlow = true;
    }
    // Comes after c, so a ticked epididymis finding is written even though c emptied the piece.
    // The text names the side itself because it stands in the middle of the report.
    if (ticked(codes, 'd')) {
        epididymis = side + QStringLiteral("附睾增大，以头尾部为重，表面尚光滑，头尾部实质回声减低不均")
            + clauseStop(type, QStringLiteral("，CDFI附睾内低回声区可见丰富彩色血流信号，PW呈高速低阻血流。"));
        phrase.ownFlow = true;
    }
    // Assigns, so the measured fluid replaces the small amount noted by c and fluid is mentioned
    // once.
    if (ticked(codes, 'b'))
        hydrocele = QStringLiteral("鞘膜腔内见无回声区，最宽达mm。");
    if (ticked(codes, 'e')) {
        varicocele = QStringLiteral("精索走行区见多发迂曲管状无回声，内径≥2mm")
            + clauseStop(type, QStringLiteral("，CDFI无回声内见彩色血流信号。"));
        phrase.ownFlow = true;
    }

    // The intact tunica has no code of its own and is stated in every case, between size and
    // parenchyma.
    phrase.text = tidy(side + size + QStringLiteral("包膜完整，") + parenchyma + epididymis + hydrocele + varicocele);
    return phrase;
}

} // namespace wolan::compose
