// Findings phrases of the heart, carotid arteries, eyes, thyroid and
// breasts.
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// Measured values are blanks, so the unit stands straight after each name. The string ends without
// a line break, so whatever paragraph is appended must bring its own "\r\n" and four-space indent.
const std::string kHeartMeasures =
    "心脏超声检查：\r\n    二维侧量值：左心室舒张末期内径mm，左心室收缩末期内径mm，右心室舒张末期内径mm，右心室流出道内径mm，"
    "室间隔舒张期厚mm，室间隔收缩期厚mm，左室后壁舒张期厚mm，左室后壁收缩期厚mm，主动脉根部内径mm，左室射血分数%，"
    "左室短轴缩短率%，左心房内径mm，右心房内径mm。";
// Holds the spectral and the colour Doppler paragraphs, which come and go together. It starts with
// the break and indent and ends without one, so it can be dropped between kHeartMeasures and
// kHeartImage without leaving an empty line or joining two paragraphs.
const std::string kHeartDoppler =
    "\r\n    频谱多谱勒：二尖瓣E峰最大流速cm/s，二尖瓣A峰最大流速cm/s，三尖瓣最大流速cm/s，主动脉根部最大流速cm/s，"
    "主肺动脉最大流速cm/s。\r\n    彩色多谱勒：二尖瓣返流，三尖瓣返流，主动脉瓣返流，肺动脉瓣返流，心房水平分流，"
    "心室水平分流，大动脉水平分流。";
const std::string kHeartImage =
    "\r\n    二维声像图：左房不大，左室不大，室间隔无增厚，左室后壁无增厚，室间隔与左室后壁运动协调，二尖瓣回声纤细柔软，"
    "开放幅度正常，关闭活动未见异常；右房不大，右室不大，三尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；"
    "房间隔回声无中断，室间隔回声无中断；主动脉位置正常，形态正常，主动脉瓣开放活动正常，关闭活动未见异常；"
    "肺动脉位置正常，形态正常，肺动脉瓣开放活动正常，关闭活动未见异常；左肺动脉根部与降主动脉之间未见异常通道；"
    "心包腔未见积液。";

// Both rows tick the same code, and the expected texts differ by kHeartDoppler alone. The own-flow
// mark is expected in B-mode too, so it does not depend on flow wording being present in the text.
TEST(HeartFindings, DopplerParagraphsOnlyInTheColourReport)
{
    // Designated initialisers must keep the member order of FindingsCase, and a member left out
    // takes its default.
    const FindingsCase rows[] = {
        {.box = Heart, .codes = "a", .type = kColour, .text = kHeartMeasures + kHeartDoppler + kHeartImage, .ownFlow = true},
        {.box = Heart, .codes = "a", .type = kBMode, .text = kHeartMeasures + kHeartImage, .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Ends in a comma because the right side's intima phrase continues the same sentence. The left
// side and then the vertebral paragraph follow.
const std::string kCarotidOpening =
    "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右颈动脉内-中膜厚mm，左颈动脉内-中膜厚mm，";
// Goes directly after an intima phrase that has no punctuation of its own: the leading comma joins
// it and the final full stop closes that side.
const std::string kIntimaFlow = "，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。";
// Starts at the word for "wall", so a vessel name must stand right before it. It ends without
// punctuation because the continuation varies: a full stop in B-mode carotid plaques, a comma
// before the CDFI clause, and a comma throughout the vertebral paragraph.
const std::string kPlaqueShape = "壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整";

// Builds the expected phrase for a side without roughness or plaque. The side is the bare "左" or
// "右", repeated before the common, internal and external carotid. The result closes its own
// sentence, so the right and left phrases can simply be added together.
std::string smoothSide(const std::string& side, ReportType type)
{
    // The parentheses limit the choice to the ending, since + binds tighter than == and the
    // conditional operator.
    return side + "颈总动脉、" + side + "颈内动脉、" + side + "颈外动脉内膜表面光滑" + (type == kColour ? kIntimaFlow : "。");
}

// Builds the expected block for one carotid plaque, with the vessel given by its full name
// including the side. The "//" marks are part of the report text and separate three alternatives:
// a plaque without narrowing, narrowing with a blank percentage, and full occlusion. The block
// ends in a full stop, so several can be chained, as for "ec".
std::string plaque(const std::string& vessel, ReportType type)
{
    // Only kBMode takes this branch, while smoothSide() tests for kColour. A further ReportType
    // value would therefore get flow wording here and none there.
    if (type == kBMode)
        return vessel + kPlaqueShape + "。//斑块处管径变窄，狭窄程度约%。//斑块处血管完全闭塞。";
    // In colour each alternative carries its own flow clause: a filling defect with unchanged PW,
    // then multicoloured flow with blanks for peak velocity and RI, then no signal beyond the
    // occlusion.
    return vessel + kPlaqueShape + "，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变。//斑块处管径变窄，狭窄程度约%"
        + "，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI。//斑块处血管完全闭塞，CDFI远端无血流信号。";
}

// Ends with the line break that closes the vertebral paragraph; the break before it belongs to the
// carotid text in each row.
const std::string kNormalVertebralB = "    双侧椎动脉管径大小正常，两侧椎动脉走行正常。\r\n";
// Differs from the B-mode string only by the CDFI clause comparing vertebral flow with the common
// carotid of the same side.
const std::string kNormalVertebralColour =
    "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，CDFI两侧椎动脉血流色彩与同侧颈总动脉相同。\r\n";

// The left codes sit seven letters after the right ones: b and i are roughness, while c, d, e and
// j, k, l are plaques of the common, internal and external carotid. A side is worded from its own
// codes only, so "i" leaves the right side smooth.
TEST(CarotidFindings, IntimaOfEachSideWithItsPlaques)
{
    // Codes are also given out of order to show that ticking order does not matter: "lij" still
    // yields the common carotid plaque (j) before the external one (l). A side with plaques loses
    // the flow ending of its intima phrase, because each plaque brings its own flow clauses.
    const FindingsCase rows[] = {
        // The edge case: roughness alone, B-mode.
        {.box = Carotid, .codes = "b", .type = kBMode,
         .text = kCarotidOpening + "右颈总动脉、右颈内动脉、右颈外动脉内膜表面毛糙。" + smoothSide("左", kBMode) + "\r\n"
             + kNormalVertebralB,
         .ownFlow = true},
        // The intima-media thickness is a blank of the opening: a and h add nothing.
        {.box = Carotid, .codes = "ah", .type = kColour,
         .text = kCarotidOpening + smoothSide("右", kColour) + smoothSide("左", kColour) + "\r\n" + kNormalVertebralColour,
         .ownFlow = true},
        {.box = Carotid, .codes = "i", .type = kColour,
         .text = kCarotidOpening + smoothSide("右", kColour) + "左颈总动脉、左颈内动脉、左颈外动脉内膜表面毛糙" + kIntimaFlow
             + "\r\n" + kNormalVertebralColour,
         .ownFlow = true},
        // Plaques follow a "fairly smooth" intima, common before external.
        {.box = Carotid, .codes = "ec", .type = kColour,
         .text = kCarotidOpening + "右颈总动脉、右颈内动脉、右颈外动脉内膜大体尚光滑，" + plaque("右颈总动脉", kColour)
             + plaque("右颈外动脉", kColour) + smoothSide("左", kColour) + "\r\n" + kNormalVertebralColour,
         .ownFlow = true},
        {.box = Carotid, .codes = "dk", .type = kBMode,
         .text = kCarotidOpening + "右颈总动脉、右颈内动脉、右颈外动脉内膜大体尚光滑，" + plaque("右颈内动脉", kBMode)
             + "左颈总动脉、左颈内动脉、左颈外动脉内膜大体尚光滑，" + plaque("左颈内动脉", kBMode) + "\r\n"
             + kNormalVertebralB,
         .ownFlow = true},
        // Roughness with a plaque keeps the rough wording, then a comma.
        {.box = Carotid, .codes = "lij", .type = kBMode,
         .text = kCarotidOpening + smoothSide("右", kBMode) + "左颈总动脉、左颈内动脉、左颈外动脉内膜表面毛糙，"
             + plaque("左颈总动脉", kBMode) + plaque("左颈外动脉", kBMode) + "\r\n" + kNormalVertebralB,
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// When both sides agree they share one phrase, and when they differ each is named, right first.
// With "g" the calibre stays a joint "双侧" phrase while the course is split into a tortuous right
// and a normal left. If both arteries are thin ("mfgn"), the joint phrase is followed by two
// diameters, because the reference ranges differ: 3.2—4.2mm right, 3.4—4.2mm left.
TEST(CarotidFindings, VertebralParagraphIsTidiedIntoOneSentence)
{
    // The carotid paragraph with nothing ticked there, shared by the rows so that only the
    // vertebral paragraph varies.
    const std::string first = kCarotidOpening + smoothSide("右", kBMode) + smoothSide("左", kBMode) + "\r\n";
    const std::string firstColour = kCarotidOpening + smoothSide("右", kColour) + smoothSide("左", kColour) + "\r\n";
    // Steal (q right, r left) is worded only through the CDFI clause, so "r" in B-mode gives the
    // normal paragraph. The plaque rows spell out their endings instead of calling plaque(), whose
    // inner full stops would not match the commas expected here.
    const FindingsCase rows[] = {
        {.box = Carotid, .codes = "f", .type = kBMode,
         .text = first + "    右椎动脉管径全程细小，内径mm（参考值3.2—4.2mm），左椎动脉管径大小正常，两侧椎动脉走行正常。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "m", .type = kBMode,
         .text = first + "    右椎动脉管径大小正常，左椎动脉管径全程细小，内径mm（参考值3.4—4.2mm），两侧椎动脉走行正常。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "mfgn", .type = kBMode,
         .text = first
             + "    双侧椎动脉管径全程细小，右椎动脉内径mm（参考值3.2—4.2mm），左椎动脉内径mm（参考值3.4—4.2mm），"
               "两侧椎动脉走行迂曲。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "g", .type = kBMode,
         .text = first + "    双侧椎动脉管径大小正常，右侧椎动脉走行迂曲，左侧椎动脉走行正常。\r\n", .ownFlow = true},
        {.box = Carotid, .codes = "n", .type = kColour,
         .text = firstColour
             + "    双侧椎动脉管径大小正常，右侧椎动脉走行正常，左侧椎动脉走行迂曲，CDFI两侧椎动脉血流色彩与同侧颈总动脉相同。\r\n",
         .ownFlow = true},
        // Subclavian steal: the right side wins when both are ticked.
        {.box = Carotid, .codes = "rq", .type = kColour,
         .text = firstColour
             + "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，CDFI右侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，"
               "左侧椎动脉血流色彩与同侧颈总动脉相同。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "r", .type = kColour,
         .text = firstColour
             + "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，CDFI右侧椎动脉血流色彩与同侧颈总动脉相同，"
               "左侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "r", .type = kBMode, .text = first + kNormalVertebralB, .ownFlow = true},
        // Vertebral plaques, right then left; every full stop of the
        // paragraph but the last becomes a comma.
        {.box = Carotid, .codes = "po", .type = kBMode,
         .text = first + "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，右椎动脉" + kPlaqueShape
             + "，//斑块处管径变窄，狭窄程度约%，//斑块处血管完全闭塞，左椎动脉" + kPlaqueShape
             + "，//斑块处管径变窄，狭窄程度约%，//斑块处血管完全闭塞。\r\n",
         .ownFlow = true},
        {.box = Carotid, .codes = "o", .type = kColour,
         .text = firstColour + "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，CDFI两侧椎动脉血流色彩与同侧颈总动脉相同，右椎动脉"
             + kPlaqueShape
             + "，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变，//斑块处管径变窄，狭窄程度约%"
               "，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI，//斑块处血管完全闭塞，CDFI远端无血流信号。\r\n",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Has no closing punctuation: B-mode rows add a full stop, colour rows add kEyeFlowTail.
const std::string kEyeOpticNerve = "视神经位于眼底中央后方，呈带状低回声";
// Closes the whole eye text in colour, after the optic nerve. The flow clauses of single findings
// stay beside their findings instead.
const std::string kEyeFlowTail = "，CDFI眼球壁无血流信号，视网膜中央动静脉可见。";

// The text runs through biometry, iris, lens, vitreous, fundus and optic nerve. Codes a to c fill
// the lens slot, d to k the vitreous and l or m the fundus; an unticked lens or vitreous gets its
// normal wording. The normal fundus phrase appears only when neither a vitreous finding nor a
// tumour is ticked, as with "b" or "a".
TEST(EyeFindings, SlotsWithTheirDefaults)
{
    // The side decides the biometry: "双" lists the left eye before the right, even though the box
    // is RightEye. Ticking order is ignored here too, so "mlbca" writes c's lens phrase before
    // a's.
    const FindingsCase rows[] = {
        // Retinoblastoma: vitreous default, the tumour in the fundus slot.
        {.box = RightEye, .codes = "l", .type = kColour,
         .text = "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，"
                 "玻璃体内见一mmXmmXmm与眼底相连的不规则高回声团块，回声不均，CDFI其内可见红蓝伴行的血流信号，"
                 "与视网膜中央动静脉相连续，"
             + kEyeOpticNerve + kEyeFlowTail,
         .ownFlow = true, .side = "右"},
        {.box = RightEye, .codes = "l", .type = kBMode,
         .text = "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，"
                 "玻璃体内见一mmXmmXmm与眼底相连的不规则高回声团块，回声不均，"
             + kEyeOpticNerve + "。",
         .ownFlow = true, .side = "右"},
        // Vitreous haemorrhage: no fundus sentence.
        {.box = LeftEye, .codes = "d", .type = kBMode,
         .text = "左眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体内可见点片状、絮状弱回声，"
                 "与眼底带状回声不相连，有后运动，"
             + kEyeOpticNerve + "。",
         .ownFlow = true, .side = "左"},
        // Lens: c replaces b, a is added; melanoma replaces retinoblastoma
        // and its full stop becomes a comma.
        {.box = LeftEye, .codes = "mlbca", .type = kColour,
         .text = "左眼轴长mm，晶状体厚mm，虹膜对称，玻璃体前方未见晶状体回声，玻璃体后壁见椭圆形晶状体回声，"
                 "晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，玻璃体呈无回声，"
                 "玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减，"
                 "CDFI其内血流信号丰富，呈动脉动频谱，与睫后短动脉相延续，"
             + kEyeOpticNerve + kEyeFlowTail,
         .ownFlow = true, .side = "左"},
        // A normal-looking lens with b only; the box's own side.
        {.box = LeftEye, .codes = "b", .type = kBMode,
         .text = "左眼轴长mm，晶状体厚mm，虹膜对称，晶状体位置的异常，一侧悬空位于玻璃体内，一侧相连悬挂职于睫状突上，"
                 "玻璃体呈无回声，眼底呈光滑带状回声，"
             + kEyeOpticNerve + "。",
         .ownFlow = true},
        // Vitreous: g replaces f, then d, e, h, i, j, k are added in order;
        // a tumour follows without the fundus default.
        {.box = RightEye, .codes = "kjihgfedm", .type = kBMode,
         .text = "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，"
                 "玻璃体区域内见长弧形连续光滑的中高回声带，不与眼底相连，运动度大，后运动明显，"
                 "玻璃体内可见点片状、絮状弱回声，与眼底带状回声不相连，有后运动，"
                 "玻璃体内可见形态不规则中高回声带，运动度及后运动明显，"
                 "玻璃体内见不规则不均质中高回声，无明确边界，(一般)不与眼底光带相连，"
                 "玻璃体无回声区内见一强回声带，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，"
                 "玻璃体无回声区内见强回声带呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，"
                 "玻璃体内见多个弧形高回声带，与球壁相连，不与视盘相连，其凸面均指向玻璃体中轴，呈玫瑰花征，有轻度运动，无后运动，"
                 "玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减，"
             + kEyeOpticNerve + "。",
         .ownFlow = true, .side = "右"},
        // Both eyes in one biometry.
        {.box = RightEye, .codes = "a", .type = kBMode,
         .text = "左眼轴长mm，左眼晶状体厚mm，右眼轴长mm，右眼晶状体厚mm，虹膜对称，晶状体囊透明膜回声增强，"
                 "晶状体内可见斑片状强回声，玻璃体呈无回声，眼底呈光滑带状回声，"
             + kEyeOpticNerve + "。",
         .ownFlow = true, .side = "双"},
    };
    checkFindingsTable(rows);
}

// Checks where each flow clause goes: directly after its own finding and before the optic nerve,
// with the rest of the finding worded alike in both report types.
TEST(EyeFindings, VitreousClausesUnderBothReportTypes)
{
    // Each row gives the colour wording first and the B-mode wording second. The strings are
    // fragments; those running on into "视神经" also show that no fundus phrase comes between. Row c
    // shows the opposite case, where a lens finding leaves the normal vitreous and fundus phrases
    // in place.
    const CodeCase rows[] = {
        {RightEye, "f",
         "玻璃体区域内见与眼球壁相连的连续光滑的中高回声带，不与视盘相连，运动度大，后运动明显，CDFI中高回声带内未见血流信号，视神经",
         "玻璃体区域内见与眼球壁相连的连续光滑的中高回声带，不与视盘相连，运动度大，后运动明显，视神经"},
        {RightEye, "e", "运动度及后运动明显，CDFI中高回声带内未见血流信号，视神经", "运动度及后运动明显，视神经"},
        {RightEye, "h", "不与眼底光带相连，CDFI中高回声区内未见血流信号，视神经", "不与眼底光带相连，视神经"},
        {RightEye, "i", "无后运动，CDFI强回声带可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，视神经", "无后运动，视神经"},
        {RightEye, "j", "呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，CDFI强回声带可见红蓝伴行的血流信号",
         "呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，视神经"},
        {RightEye, "k", "呈玫瑰花征，有轻度运动，无后运动，CDFI高回声带可见血流信号，为动脉频谱，视神经",
         "呈玫瑰花征，有轻度运动，无后运动，视神经"},
        {RightEye, "c", "晶状体回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。",
         "晶状体回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声。"},
    };
    checkCodeTable(rows);
}

// Sizes of the right lobe, left lobe and isthmus, always written first. The trailing comma leads
// into the shape or, if there is none, straight into the first finding.
const std::string kThyroidOpening = "甲状腺右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，";

// At most one shape phrase is written, then all ticked findings. Codes a, c and e call for diffuse
// symmetrical enlargement, while b alone gives the asymmetrical one. Findings are joined by commas
// and only the last ends in a full stop.
TEST(ThyroidFindings, ShapeThenFindingsInTheirFixedOrder)
{
    // In colour each flow clause stays with its finding. For "ec" the order is c with its CDFI
    // clause, then e with its own, although e was ticked first.
    const FindingsCase rows[] = {
        // a wins the shape over b; findings a then b.
        {.box = Thyroid, .codes = "ba", .type = kBMode,
         .text = kThyroidOpening + "呈弥漫对称增大，包膜规整，腺体内回声增粗/散在边界模糊的小结节/可见多个形态不一的薄壁无回声区，"
                 "侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，边界模糊，无包膜，"
                 "一些结节内见薄壁无回声区，最大结节大小mmXmm。",
         .ownFlow = true},
        {.box = Thyroid, .codes = "ba", .type = kColour,
         .text = kThyroidOpening + "呈弥漫对称增大，包膜规整，腺体内回声增粗/散在边界模糊的小结节/可见多个形态不一的薄壁无回声区"
                 "，CDFI腺体内血流条状均匀分布，侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，"
                 "边界模糊，无包膜，一些结节内见薄壁无回声区，最大结节大小mmXmm，CDFI结节内血流信号明显少于其周边。",
         .ownFlow = true},
        {.box = Thyroid, .codes = "b", .type = kBMode,
         .text = kThyroidOpening + "两侧叶呈非对称性增大，表面不平，侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，"
                 "边界模糊，无包膜，一些结节内见薄壁无回声区，最大结节大小mmXmm。",
         .ownFlow = true},
        // Table order a, c, b, d, e, g, f, h; no shape without a, b, c, e.
        {.box = Thyroid, .codes = "hfgd", .type = kColour,
         .text = kThyroidOpening
             + "侧甲状腺不均匀，见数个形态不规则低回声区，边界不清，无包膜，CDFI低回声区血流信号稀疏，周边血流信号略增多，"
               "侧叶内探及一类圆形低回声团块，大小mmXmmXmm，边界清晰，周围有光滑低回声晕圈，团块内见少量不规则无回声区，"
               "CDFI见团块周围血管环绕，并从周边进入团块内部，"
               "侧叶内探及一类圆形无回声区，大小mmXmmXmm，边界清晰，内见数个条状分隔，CDFI无回声区内部及周边未见明显血流信号，"
               "侧叶内探及一实质性低回声区，大小mmXmmXmm，形态不规则，边缘模糊，内见多粒点状强回声，"
               "CDFI见病灶内有多而弯曲、混乱的彩色血流。",
         .ownFlow = true},
        {.box = Thyroid, .codes = "ec", .type = kColour,
         .text = kThyroidOpening + "呈弥漫对称增大，包膜规整，腺体回声尚均匀，CDFI腺体内血流丰富呈火海征，Vmax>70cm/s，"
                 "实质内条状高回声与小的低回声区相间呈网格状改变，CDFI腺体内血流信号略增多。",
         .ownFlow = true},
        {.box = Thyroid, .codes = "e", .type = kBMode,
         .text = kThyroidOpening + "呈弥漫对称增大，包膜规整，实质内条状高回声与小的低回声区相间呈网格状改变。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// The gland sentence when no hyperplasia or inflammation is ticked. Like the other two constants
// here it ends in a comma, since lesions or the duct phrase must follow.
const std::string kPlainGland = "乳房大体形态正常，层次清晰，腺体层内腺体分布均匀，";
// Replaces any other gland sentence once mastitis is ticked: in "ehgfa" the hyperplasia wording of
// a disappears completely.
const std::string kSwollenGland = "乳房饱满，腺体层增厚，最厚处厚mm，回声增粗，";
// Clock position, distance from the nipple and depth are blanks. The phrase is repeated before
// every lesion, so each one gets its own location.
const std::string kLesionPlace = "点钟方向距乳头约mm皮下mm处，";

// The text has three parts: one gland sentence, any number of located lesions, and a closing duct
// phrase. Hyperplasia codes compete for the gland sentence with c over b over a, while d adds to
// a's sentence. The duct phrase is the normal one unless g replaces it.
TEST(BreastFindings, GlandLesionsAndDucts)
{
    // Rows with only a, b or d leave out .ownFlow and contain no CDFI text even in colour. Code c
    // sets the mark in both report types. For "da" the cystic clause changes to "另见", as it is
    // then an addition to a's sentence and not a gland sentence of its own.
    const FindingsCase rows[] = {
        // Cystic hyperplasia alone: its own gland sentence, no own flow.
        {.box = RightBreast, .codes = "d", .type = kColour,
         .text = "乳房形态正常，组织层次清，腺体层结构紊乱，回声分布不均，腺体层散在分布短管状或小囊肿样无回声区，"
                 "无回声区后方回声增强，乳头下导管无增宽。"},
        // With another hyperplasia it is added to that gland sentence.
        {.box = LeftBreast, .codes = "da", .type = kBMode,
         .text = "乳房形态正常，组织层次清晰，腺体层厚度正常/局部轻度增厚约10-15mm，边缘欠平整，腺体层间质回声增强，"
                 "小叶数目增多，呈粗大斑点状、条纹状低回声，分布欠均，腺体层内另见散在分布短管状或小囊肿样无回声区，"
                 "无回声区后方回声增强，乳头下导管无增宽。"},
        // b wins over a.
        {.box = RightBreast, .codes = "ab", .type = kColour,
         .text = "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层增厚，约15-20mm，腺体层结构紊乱，可见高回声区夹杂不规则低回区，"
                 "呈粗网状/蜂窝状结构，乳头下导管无增宽。"},
        // c wins over b and sets the own-flow mark.
        {.box = RightBreast, .codes = "bc", .type = kColour,
         .text = "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层明显增厚，局部厚度＞20mm，腺体层结构杂乱回声增强，"
                 "可见粗大的高回声团夹杂着少量杂乱低回区呈无包膜结节状/簇状结构，边界不清，后方回声衰减，"
                 "CDFI内部未见明显血流信号，乳头下导管无增宽。",
         .ownFlow = true},
        {.box = RightBreast, .codes = "c", .type = kBMode,
         .text = "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层明显增厚，局部厚度＞20mm，腺体层结构杂乱回声增强，"
                 "可见粗大的高回声团夹杂着少量杂乱低回区呈无包膜结节状/簇状结构，边界不清，后方回声衰减，乳头下导管无增宽。",
         .ownFlow = true},
        // A solid nodule keeps the plain gland.
        {.box = RightBreast, .codes = "e", .type = kColour,
         .text = kPlainGland + kLesionPlace
             + "探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜，CDFI低回声结节内部及周边未见血流信号，"
               "乳头下导管无增宽。",
         .ownFlow = true},
        // Mastitis and plasma-cell mastitis: swollen gland, the duct slot
        // last; lesions in the order f, h, e.
        {.box = LeftBreast, .codes = "ehgfa", .type = kBMode,
         .text = kSwollenGland + kLesionPlace + "局部组织回声减低/增高，范围约mmXmmXmm，边界模糊，内部回声不均，" + kLesionPlace
             + "见一不规则混合性回声，大小mmXmmXmm，压痛明显，其无回声区内见密集点状回声，加压见液体流动征，" + kLesionPlace
             + "探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜，"
               "乳头、乳晕下方见多个明显扩张的乳腺导管，导管内透声欠佳。",
         .ownFlow = true},
        {.box = LeftBreast, .codes = "g", .type = kColour,
         .text = kSwollenGland
             + "乳头、乳晕下方见多个明显扩张的乳腺导管，导管内透声欠佳，CDFI局部可见点条状彩色血流，PW呈高速低阻型动脉频谱。",
         .ownFlow = true},
        // j, i, k, l, m in that order.
        {.box = RightBreast, .codes = "mlkij", .type = kBMode,
         .text = kPlainGland + kLesionPlace
             + "见一类圆形囊实混合性回声，大小mmXmmXmm，囊壁局部增厚，实质部分呈不均质高回声，无回声区内有漂浮絮状回声，"
             + kLesionPlace + "见一类圆形无回声区，大小mmXmmXmm，边界清晰光滑，内部透声好，后壁回声增强，" + kLesionPlace
             + "探及一类圆均质低回声团块，大小mmXmmXmm，边界清晰有包膜，后方回声略增强，" + kLesionPlace
             + "探及一形态不规则低回声团块，大小mmXmmXmm，纵横比＞1，边界毛糙，内部回声不均，内可见多粒沙粒样点状高回声，"
               "后方声衰减，"
             + kLesionPlace + "探及一类圆形均质低回声团块，大小mmXmmXmm，乳头下导管无增宽。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Takes lesions one at a time to pin the flow clause of each, which must stand between the
// lesion's last phrase and the duct phrase.
TEST(BreastFindings, LesionClausesUnderBothReportTypes)
{
    // Fragments run on into "乳头下" so that text slipping in between, or a missing comma, would
    // change them. Rows a and b expect identical wording in both report types and pass false,
    // matching the hyperplasia rows above that leave out .ownFlow.
    const CodeCase rows[] = {
        {RightBreast, "f", "内部回声不均，CDFI病灶区内部及周边彩色血流信号增多，PW呈高速低阻型动脉频谱，乳头下导管无增宽。",
         "内部回声不均，乳头下导管无增宽。"},
        {RightBreast, "h", "加压见液体流动征，CDFI见局灶边缘有丰富彩色血流信号，PW呈高速低阻型动脉频谱，乳头下", "加压见液体流动征，乳头下"},
        {RightBreast, "j", "无回声区内有漂浮絮状回声，CDFI显示周边囊壁增厚处有血流信号，乳头下", "无回声区内有漂浮絮状回声，乳头下"},
        {RightBreast, "i", "后壁回声增强，CDFI内部及边缘未见血流信号，乳头下", "后壁回声增强，乳头下"},
        {RightBreast, "k", "后方回声略增强，CDFI显示周边极少血流信号，内部未见明显血流信号，乳头下", "后方回声略增强，乳头下"},
        {RightBreast, "l", "后方声衰减，CDFI团块边缘及内部血流信号丰富，PW呈高速高阻型动脉频谱，RI，Vmaxcm/s，乳头下",
         "后方声衰减，乳头下"},
        {RightBreast, "m", "大小mmXmmXmm，CDFI团块内见点条状彩色血流，RI≥0.7，乳头下", "大小mmXmmXmm，乳头下"},
        {RightBreast, "a", "分布欠均，乳头下导管无增宽。", "分布欠均，乳头下导管无增宽。", false},
        {RightBreast, "b", "呈粗网状/蜂窝状结构，乳头下导管无增宽。", "呈粗网状/蜂窝状结构，乳头下导管无增宽。", false},
    };
    checkCodeTable(rows);
}

} // namespace
} // namespace wolan::compose::test
