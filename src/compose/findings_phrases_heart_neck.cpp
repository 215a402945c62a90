// Findings phrases of the heart, the carotid and vertebral arteries, the
// eyes, the thyroid and the breasts.
#include "compose/findings_phrases.h"

#include "compose/findings_phrase_support.h"

namespace wolan::compose {

using detail::anyOf;
using detail::cdfi;
using detail::clause;
using detail::clauseStop;
using detail::onSide;
using detail::tidy;

namespace {

// One plaque with its three alternative endings (mild, stenosis,
// occlusion) for the doctor to keep or delete. `vessel` names the right or
// left artery.
QString plaqueBlock(const QString& vessel, ReportType type)
{
    // The three endings share the plaque description and are separated by "//". Each passes cdfi a
    // flow wording and a bare "。", and both finish with a full stop, so a block is a complete
    // sentence group and several can be appended in a row. Sizes, percentage and velocities are
    // blanks for the doctor.
    return vessel + QStringLiteral("壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整")
        + cdfi(type, QStringLiteral("，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变。"), QStringLiteral("。"))
        + QStringLiteral("//斑块处管径变窄，狭窄程度约%")
        + cdfi(type, QStringLiteral("，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI。"),
               QStringLiteral("。"))
        + QStringLiteral("//斑块处血管完全闭塞") + cdfi(type, QStringLiteral("，CDFI远端无血流信号。"), QStringLiteral("。"));
}

// The intima of one side's carotid arteries and its plaques, worded for the
// right side. `rough` is the side's roughness code, `plaques` its codes for
// the common, internal and external artery.
QString carotidSide(const QString& codes, char rough, const char plaques[3], ReportType type)
{
    // Read before the plaque check because both branches choose their intima wording from it.
    const bool isRough = ticked(codes, rough);
    const QString roughIntima = QStringLiteral("右颈总动脉、右颈内动脉、右颈外动脉内膜表面毛糙");
    // Without a plaque on this side one finished sentence covers all three arteries, including
    // normal flow. That normal flow wording must not reach the plaque branch, where each block
    // carries its own flow text.
    if (!ticked(codes, plaques[0]) && !ticked(codes, plaques[1]) && !ticked(codes, plaques[2])) {
        return (isRough ? roughIntima : QStringLiteral("右颈总动脉、右颈内动脉、右颈外动脉内膜表面光滑"))
            + cdfi(type,
                   QStringLiteral("，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。"),
                   QStringLiteral("。"));
    }
    // Beside a plaque a smooth intima is only called "大体尚光滑", not "光滑". The comma stays open
    // because at least one plaque block is certain to follow here.
    QString text = (isRough ? roughIntima : QStringLiteral("右颈总动脉、右颈内动脉、右颈外动脉内膜大体尚光滑"))
        + QStringLiteral("，");
    // The names are matched to `plaques` by index, so both must keep the order common, internal,
    // external. With "cde" and only d ticked, i = 1 matches and a single block for 右颈内动脉 is
    // written.
    const QString vessels[3] = {QStringLiteral("右颈总动脉"), QStringLiteral("右颈内动脉"), QStringLiteral("右颈外动脉")};
    for (int i = 0; i < 3; ++i) {
        if (ticked(codes, plaques[i]))
            text += plaqueBlock(vessels[i], type);
    }
    return text;
}

QString vertebralDiameter(const QString& codes)
{
    // Code f is the right artery and m the left. Each of the four variants starts with the
    // paragraph's indent and ends in a comma, because the course of the arteries is appended
    // directly after it.
    const bool right = ticked(codes, 'f');
    const bool left = ticked(codes, 'm');
    if (right && left)
        return QStringLiteral("    双侧椎动脉管径全程细小，右椎动脉内径mm（参考值3.2—4.2mm），左椎动脉内径mm（参考值3.4—4.2mm），");
    if (right)
        return QStringLiteral("    右椎动脉管径全程细小，内径mm（参考值3.2—4.2mm），左椎动脉管径大小正常，");
    if (left)
        return QStringLiteral("    右椎动脉管径大小正常，左椎动脉管径全程细小，内径mm（参考值3.4—4.2mm），");
    return QStringLiteral("    双侧椎动脉管径大小正常，");
}

QString vertebralCourse(const QString& codes)
{
    // Code g is the right artery and n the left. When just one is tortuous the other is still
    // named as normal, so the sentence covers both sides in every case.
    const bool right = ticked(codes, 'g');
    const bool left = ticked(codes, 'n');
    if (right && left)
        return QStringLiteral("两侧椎动脉走行迂曲，");
    if (right)
        return QStringLiteral("右侧椎动脉走行迂曲，左侧椎动脉走行正常，");
    if (left)
        return QStringLiteral("右侧椎动脉走行正常，左侧椎动脉走行迂曲，");
    return QStringLiteral("两侧椎动脉走行正常，");
}

// Subclavian steal reverses the flow of the vertebral artery on its side;
// the right side is described when both are ticked.
QString vertebralFlow(const QString& codes)
{
    // Testing q before r is what gives the right side precedence. The wording is pure colour
    // Doppler, so the caller hands the result to cdfi instead of appending it directly.
    if (ticked(codes, 'q'))
        return QStringLiteral("CDFI右侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，左侧椎动脉血流色彩与同侧颈总动脉相同，");
    if (ticked(codes, 'r'))
        return QStringLiteral("CDFI右侧椎动脉血流色彩与同侧颈总动脉相同，左侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，");
    return QStringLiteral("CDFI两侧椎动脉血流色彩与同侧颈总动脉相同，");
}

// A row of a findings table. Plain char pointers allow the tables to be constexpr; the loops
// convert them with QString::fromUtf8. In both tables `phrase` has no closing punctuation, and
// `clause` brings its own leading comma and final full stop, so a new row has to follow the same
// pattern.
struct CodedPhrase {
    char code;
    const char* phrase;
    const char* clause; // 彩超报告 wording; its B超报告 stand-in is given by the builder
};

// Thyroid findings in the order they are written. The bare "侧" leaves the
// side for the doctor.
constexpr CodedPhrase kThyroidFindings[] = {
    {'a', "腺体内回声增粗/散在边界模糊的小结节/可见多个形态不一的薄壁无回声区", "，CDFI腺体内血流条状均匀分布。"},
    {'c', "腺体回声尚均匀", "，CDFI腺体内血流丰富呈火海征，Vmax>70cm/s。"},
    {'b',
     "侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，边界模糊，无包膜，一些结节内见薄壁无回声区，"
     "最大结节大小mmXmm",
     "，CDFI结节内血流信号明显少于其周边。"},
    {'d', "侧甲状腺不均匀，见数个形态不规则低回声区，边界不清，无包膜", "，CDFI低回声区血流信号稀疏，周边血流信号略增多。"},
    {'e', "实质内条状高回声与小的低回声区相间呈网格状改变", "，CDFI腺体内血流信号略增多。"},
    {'g', "侧叶内探及一类圆形低回声团块，大小mmXmmXmm，边界清晰，周围有光滑低回声晕圈，团块内见少量不规则无回声区",
     "，CDFI见团块周围血管环绕，并从周边进入团块内部。"},
    {'f', "侧叶内探及一类圆形无回声区，大小mmXmmXmm，边界清晰，内见数个条状分隔", "，CDFI无回声区内部及周边未见明显血流信号。"},
    {'h', "侧叶内探及一实质性低回声区，大小mmXmmXmm，形态不规则，边缘模糊，内见多粒点状强回声",
     "，CDFI见病灶内有多而弯曲、混乱的彩色血流。"},
};

// Breast lesions after mastitis, in the order they are written; each starts
// with the clock position and the distances left blank.
constexpr CodedPhrase kBreastLesions[] = {
    {'h', "点钟方向距乳头约mm皮下mm处，见一不规则混合性回声，大小mmXmmXmm，压痛明显，其无回声区内见密集点状回声，加压见液体流动征",
     "，CDFI见局灶边缘有丰富彩色血流信号，PW呈高速低阻型动脉频谱。"},
    {'e', "点钟方向距乳头约mm皮下mm处，探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜",
     "，CDFI低回声结节内部及周边未见血流信号。"},
    {'j',
     "点钟方向距乳头约mm皮下mm处，见一类圆形囊实混合性回声，大小mmXmmXmm，囊壁局部增厚，实质部分呈不均质高回声，"
     "无回声区内有漂浮絮状回声",
     "，CDFI显示周边囊壁增厚处有血流信号。"},
    {'i', "点钟方向距乳头约mm皮下mm处，见一类圆形无回声区，大小mmXmmXmm，边界清晰光滑，内部透声好，后壁回声增强",
     "，CDFI内部及边缘未见血流信号。"},
    {'k', "点钟方向距乳头约mm皮下mm处，探及一类圆均质低回声团块，大小mmXmmXmm，边界清晰有包膜，后方回声略增强",
     "，CDFI显示周边极少血流信号，内部未见明显血流信号。"},
    {'l',
     "点钟方向距乳头约mm皮下mm处，探及一形态不规则低回声团块，大小mmXmmXmm，纵横比＞1，边界毛糙，内部回声不均，"
     "内可见多粒沙粒样点状高回声，后方声衰减",
     "，CDFI团块边缘及内部血流信号丰富，PW呈高速高阻型动脉频谱，RI，Vmaxcm/s。"},
    {'m', "点钟方向距乳头约mm皮下mm处，探及一类圆形均质低回声团块，大小mmXmmXmm", "，CDFI团块内见点条状彩色血流，RI≥0.7。"},
};

} // namespace

FindingsPhrase heartFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // Unless code a is ticked the phrase goes back as constructed, with no text added and ownFlow
    // untouched.
    if (!ticked(codes, 'a'))
        return phrase;
    phrase.text = QStringLiteral(
        "心脏超声检查：\r\n    二维侧量值：左心室舒张末期内径mm，左心室收缩末期内径mm，右心室舒张末期内径mm，"
        "右心室流出道内径mm，室间隔舒张期厚mm，室间隔收缩期厚mm，左室后壁舒张期厚mm，左室后壁收缩期厚mm，"
        "主动脉根部内径mm，左室射血分数%，左室短轴缩短率%，左心房内径mm，右心房内径mm。");
    // The Doppler block begins with its own line break and indent, which keeps the break tied to
    // the block. The two-dimensional description after it brings its own break as well, so neither
    // part depends on the other for its layout.
    phrase.text += cdfi(type,
                        QStringLiteral("\r\n    频谱多谱勒：二尖瓣E峰最大流速cm/s，二尖瓣A峰最大流速cm/s，三尖瓣最大流速cm/s，"
                                       "主动脉根部最大流速cm/s，主肺动脉最大流速cm/s。\r\n    彩色多谱勒：二尖瓣返流，"
                                       "三尖瓣返流，主动脉瓣返流，肺动脉瓣返流，心房水平分流，心室水平分流，大动脉水平分流。"));
    phrase.text += QStringLiteral(
        "\r\n    二维声像图：左房不大，左室不大，室间隔无增厚，左室后壁无增厚，室间隔与左室后壁运动协调，"
        "二尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；右房不大，右室不大，三尖瓣回声纤细柔软，"
        "开放幅度正常，关闭活动未见异常；房间隔回声无中断，室间隔回声无中断；主动脉位置正常，形态正常，"
        "主动脉瓣开放活动正常，关闭活动未见异常；肺动脉位置正常，形态正常，肺动脉瓣开放活动正常，"
        "关闭活动未见异常；左肺动脉根部与降主动脉之间未见异常通道；心包腔未见积液。");
    // Set for both report types, not only when the Doppler block is wanted.
    phrase.ownFlow = true;
    return phrase;
}

// There is no early return: with nothing ticked this still yields two full paragraphs describing
// normal arteries.
FindingsPhrase carotidFindings(const QString& codes, ReportType type)
{
    // Paragraph 1: the carotid arteries, right then left. The intima-media
    // thickness (codes a and h) is a blank of the opening.
    QString first = QStringLiteral(
        "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右颈动脉内-中膜厚mm，左颈动脉内-中膜厚mm，");
    // Codes b to e belong to the right side and i to l to the left, each as roughness, common,
    // internal, external. The left side is built in the right side's words and then passed through
    // onSide, so carotidSide must name the side with 右 throughout. The opening stays outside
    // onSide because it mentions both sides.
    first += carotidSide(codes, 'b', "cde", type);
    first += onSide(carotidSide(codes, 'i', "jkl", type), QStringLiteral("左"));

    // Paragraph 2: the vertebral arteries.
    QString second = vertebralDiameter(codes) + vertebralCourse(codes);
    // Diameter, course and flow all end in a comma, while a plaque block ends in a full stop. Flow
    // has to be added before the plaques so that the three comma-linked parts stay together.
    second += cdfi(type, vertebralFlow(codes));
    if (ticked(codes, 'o'))
        second += plaqueBlock(QStringLiteral("右椎动脉"), type);
    if (ticked(codes, 'p'))
        second += plaqueBlock(QStringLiteral("左椎动脉"), type);

    FindingsPhrase phrase;
    // Just the vertebral paragraph goes through tidy; the carotid one is joined as built. Both
    // paragraphs end with a line break.
    phrase.text = first + QStringLiteral("\r\n") + tidy(second) + QStringLiteral("\r\n");
    phrase.ownFlow = true;
    return phrase;
}

FindingsPhrase eyeFindings(const QString& codes, const QString& side, ReportType type)
{
    // For 双 both eyes get their own blanks, left before right. Any other value is put in front of
    // "眼轴长", so 左 gives "左眼轴长mm，晶状体厚mm，".
    const QString biometry = side == QStringLiteral("双")
        ? QStringLiteral("左眼轴长mm，左眼晶状体厚mm，右眼轴长mm，右眼晶状体厚mm，")
        : side + QStringLiteral("眼轴长mm，晶状体厚mm，");

    // Codes b and c both assign, so c wins if both are ticked, whereas a appends. With a and b the
    // displaced lens comes first and its opacity second. The normal lens is written only if none
    // of the three left any text.
    QString lens;
    if (ticked(codes, 'b'))
        lens = QStringLiteral("晶状体位置的异常，一侧悬空位于玻璃体内，一侧相连悬挂职于睫状突上，");
    if (ticked(codes, 'c'))
        lens = QStringLiteral("玻璃体前方未见晶状体回声，玻璃体后壁见椭圆形晶状体回声，");
    if (ticked(codes, 'a'))
        lens += QStringLiteral("晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，");
    if (lens.isEmpty())
        lens = QStringLiteral("晶状体呈凸透镜样无回声，");

    // Shared by the membrane codes f, g and e. The flow text ends in a comma, since more of the
    // description follows.
    const QString bandClause = clause(type, QStringLiteral("，CDFI中高回声带内未见血流信号，"));
    const QString detachmentClause =
        clause(type, QStringLiteral("，CDFI强回声带可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，"));
    // Codes f and g describe alternative membranes and assign, so g replaces f. The codes below
    // append, which is why these two must be tested first: moved further down they would wipe out
    // text already collected. With f, g and d ticked the result is g's text followed by d's.
    QString vitreous;
    if (ticked(codes, 'f'))
        vitreous = QStringLiteral("玻璃体区域内见与眼球壁相连的连续光滑的中高回声带，不与视盘相连，运动度大，后运动明显")
            + bandClause;
    if (ticked(codes, 'g'))
        vitreous = QStringLiteral("玻璃体区域内见长弧形连续光滑的中高回声带，不与眼底相连，运动度大，后运动明显") + bandClause;
    if (ticked(codes, 'd'))
        vitreous += QStringLiteral("玻璃体内可见点片状、絮状弱回声，与眼底带状回声不相连，有后运动，");
    if (ticked(codes, 'e'))
        vitreous += QStringLiteral("玻璃体内可见形态不规则中高回声带，运动度及后运动明显") + bandClause;
    if (ticked(codes, 'h'))
        vitreous += QStringLiteral("玻璃体内见不规则不均质中高回声，无明确边界，(一般)不与眼底光带相连")
            + clause(type, QStringLiteral("，CDFI中高回声区内未见血流信号，"));
    if (ticked(codes, 'i'))
        vitreous += QStringLiteral(
                        "玻璃体无回声区内见一强回声带，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动")
            + detachmentClause;
    if (ticked(codes, 'j'))
        vitreous += QStringLiteral(
                        "玻璃体无回声区内见强回声带呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动")
            + detachmentClause;
    if (ticked(codes, 'k'))
        vitreous += QStringLiteral("玻璃体内见多个弧形高回声带，与球壁相连，不与视盘相连，其凸面均指向玻璃体中轴，呈玫瑰花征，"
                                   "有轻度运动，无后运动")
            + clause(type, QStringLiteral("，CDFI高回声带可见血流信号，为动脉频谱，"));

    // One tumour at most is described: m overwrites l when both are ticked.
    QString tumour;
    if (ticked(codes, 'l'))
        tumour = QStringLiteral("玻璃体内见一mmXmmXmm与眼底相连的不规则高回声团块，回声不均")
            + clause(type, QStringLiteral("，CDFI其内可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，"));
    if (ticked(codes, 'm'))
        tumour = QStringLiteral("玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减")
            + clauseStop(type, QStringLiteral("，CDFI其内血流信号丰富，呈动脉动频谱，与睫后短动脉相延续。"));

    // A normal vitreous is said so, and then the fundus is described even
    // without a tumour.
    QString fundus = tumour;
    // With a vitreous finding but no tumour, `fundus` stays empty and no fundus sentence is
    // written; d alone is such a case. With a tumour and a clear vitreous, the tumour text stands
    // in the fundus position.
    if (vitreous.isEmpty()) {
        vitreous = QStringLiteral("玻璃体呈无回声，");
        if (fundus.isEmpty())
            fundus = QStringLiteral("眼底呈光滑带状回声，");
    }

    FindingsPhrase phrase;
    // The pieces follow a fixed order: biometry, iris, lens, vitreous, fundus, optic nerve, flow.
    // Iris and optic nerve have no codes and always read as normal.
    phrase.text = tidy(biometry + QStringLiteral("虹膜对称，") + lens + vitreous + fundus
                       + QStringLiteral("视神经位于眼底中央后方，呈带状低回声，")
                       + cdfi(type, QStringLiteral("CDFI眼球壁无血流信号，视网膜中央动静脉可见。")));
    phrase.ownFlow = true;
    return phrase;
}

FindingsPhrase thyroidFindings(const QString& codes, ReportType type)
{
    QString text = QStringLiteral("甲状腺右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，");
    // Diffuse enlargement (a, c or e) takes precedence over the asymmetrical enlargement of b. The
    // remaining codes add no sentence about the gland's size or shape.
    if (anyOf(codes, "ace"))
        text += QStringLiteral("呈弥漫对称增大，包膜规整，");
    else if (ticked(codes, 'b'))
        text += QStringLiteral("两侧叶呈非对称性增大，表面不平，");

    FindingsPhrase phrase;
    // Sentences come out in table order, a c b d e g f h, whatever the order of the letters in
    // `codes`. Reordering rows therefore changes the report. With no match just the measurements
    // and any size sentence remain, and ownFlow is not set.
    for (const CodedPhrase& finding : kThyroidFindings) {
        if (!ticked(codes, finding.code))
            continue;
        text += QString::fromUtf8(finding.phrase) + clauseStop(type, QString::fromUtf8(finding.clause));
        phrase.ownFlow = true;
    }
    phrase.text = tidy(text);
    return phrase;
}

FindingsPhrase breastFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString gland;
    // One description of the gland is chosen, with c before b before a, so ticking "abc" gives c's
    // text. Of the three only c has a flow clause, hence only c sets ownFlow.
    if (ticked(codes, 'c')) {
        gland = QStringLiteral("乳房形态正常，组织层次清，腺体层边缘不平整，腺体层明显增厚，局部厚度＞20mm，"
                               "腺体层结构杂乱回声增强，可见粗大的高回声团夹杂着少量杂乱低回区呈无包膜结节状/簇状结构，"
                               "边界不清，后方回声衰减")
            + clauseStop(type, QStringLiteral("，CDFI内部未见明显血流信号。"));
        phrase.ownFlow = true;
    } else if (ticked(codes, 'b')) {
        gland = QStringLiteral("乳房形态正常，组织层次清，腺体层边缘不平整，腺体层增厚，约15-20mm，腺体层结构紊乱，"
                               "可见高回声区夹杂不规则低回区，呈粗网状/蜂窝状结构。");
    } else if (ticked(codes, 'a')) {
        gland = QStringLiteral("乳房形态正常，组织层次清晰，腺体层厚度正常/局部轻度增厚约10-15mm，边缘欠平整，"
                               "腺体层间质回声增强，小叶数目增多，呈粗大斑点状、条纹状低回声，分布欠均。");
    } else {
        gland = QStringLiteral("乳房大体形态正常，层次清晰，腺体层内腺体分布均匀，");
    }

    // Dilated ducts or small cysts are added with "另见" to an a, b or c text. Without those codes
    // the sentence replaces the default, because "腺体分布均匀" would contradict it. With b and d both
    // sentences appear; with d alone only the full one does.
    if (ticked(codes, 'd')) {
        if (anyOf(codes, "abc"))
            gland += QStringLiteral("腺体层内另见散在分布短管状或小囊肿样无回声区，无回声区后方回声增强。");
        else
            gland = QStringLiteral("乳房形态正常，组织层次清，腺体层结构紊乱，回声分布不均，"
                                   "腺体层散在分布短管状或小囊肿样无回声区，无回声区后方回声增强。");
    }

    QString lesions;
    // Handled outside the table so that it can start `lesions`; the table rows are appended after
    // it.
    if (ticked(codes, 'f')) {
        lesions = QStringLiteral("点钟方向距乳头约mm皮下mm处，局部组织回声减低/增高，范围约mmXmmXmm，边界模糊，内部回声不均")
            + clauseStop(type, QStringLiteral("，CDFI病灶区内部及周边彩色血流信号增多，PW呈高速低阻型动脉频谱。"));
        phrase.ownFlow = true;
    }
    // Normal ducts are the default, and g replaces the whole sentence instead of adding to it.
    QString ducts = QStringLiteral("乳头下导管无增宽，");
    if (ticked(codes, 'g')) {
        ducts = QStringLiteral("乳头、乳晕下方见多个明显扩张的乳腺导管，导管内透声欠佳")
            + clauseStop(type, QStringLiteral("，CDFI局部可见点条状彩色血流，PW呈高速低阻型动脉频谱。"));
        phrase.ownFlow = true;
    }
    // Inflammation and abscess swell the whole gland layer.
    if (anyOf(codes, "fgh"))
        gland = QStringLiteral("乳房饱满，腺体层增厚，最厚处厚mm，回声增粗，");
    // The swollen-gland text above may have replaced c's description together with its flow
    // clause. ownFlow still holds, as f and g set it themselves and h does so in this loop.
    // Lesions are written in table order, beginning with h.
    for (const CodedPhrase& lesion : kBreastLesions) {
        if (!ticked(codes, lesion.code))
            continue;
        lesions += QString::fromUtf8(lesion.phrase) + clauseStop(type, QString::fromUtf8(lesion.clause));
        phrase.ownFlow = true;
    }

    // Lesions are placed between gland and ducts although `ducts` was settled earlier, so the
    // order of the tests does not show the order of the text.
    phrase.text = tidy(gland + lesions + ducts);
    return phrase;
}

} // namespace wolan::compose
