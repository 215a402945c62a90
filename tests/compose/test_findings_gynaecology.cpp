// Findings phrases of the uterus, the pregnancy stages and the adnexa.
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// Slots end in a comma so that they can be joined directly; the comma after the last one becomes
// the full stop. Rows with g, u, v, w or y do without this constant.
const std::string kUterusOpening = "子宫前位，大小mmXmmXmm，";
// The shape slot. The malformations a, b and c, the bulge of h and the texts of k and l replace
// it; the intramural fibroid of i leaves it in place.
const std::string kRegular = "轮廓规整，";
// Dropped as soon as a wall lesion such as h, i, k, l, q or r is described, since an even wall
// would contradict it; the cervical mass of s drops it too. Malformations and pure cavity findings
// keep it.
const std::string kWalls = "前后壁对称，子宫肌壁回声均匀，";
// Without a comma at the end, because a report may stop here or go on. Rows with i, k or l use
// another cavity wording that leaves the position of the line open.
const std::string kCavity = "宫腔线居中，内膜厚mm";
// Carries its own full stop and comes last in each text that uses it, so the slot before it keeps
// its comma.
const std::string kPouch = "子宫直肠窝可见片状无回声区，范围mmXmm。";
// Shared by the uterus and both early pregnancy stages, but without the flow clause: the uterus
// text for h says 低回声区 in that clause where very early pregnancy says 病灶.
const std::string kSerosalFibroid = "子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样";
// Differs from the serosal text only in the place named, 肌壁间 instead of 浆膜下. When both are present
// the serosal one comes first.
const std::string kIntramuralFibroid = "子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样";

// Two mechanisms are checked: codes that exchange one slot, and codes that replace the whole
// description. With y, h and x ticked together only the sentence for y remains, and no own-flow
// mark is expected although h sets one when ticked alone.
TEST(UterusFindings, SlotsAndWholeOrganReplacements)
{
    // Codes are given in tick order and the text must follow the builder's own order. For "il" the
    // thickened wall of l comes before the fibroid of i, and for "ponj" the text runs j, n, o, p.
    // The own-flow mark does not depend on the report type: m carries it under kBMode too, where
    // its CDFI clause is gone.
    const FindingsCase rows[] = {
        // The edge case: pelvic fluid alone under B超报告.
        {.box = Uterus, .codes = "x", .type = kBMode, .text = kUterusOpening + kRegular + kWalls + kCavity + "，" + kPouch},
        // Absent uterus: only its sentence and the pouch; the fibroid's
        // own-flow mark stays.
        {.box = Uterus, .codes = "xhu", .type = kColour,
         .text = "盆腔正中、膀胱后方无子宫结构，仅见阴道闭合气线回声，" + kPouch, .ownFlow = true},
        {.box = Uterus, .codes = "vw", .type = kBMode, .text = "膀胱后方未见典型子宫图像，仅见条索状低回声，其内未见宫腔线，可见阴道气线。"},
        {.box = Uterus, .codes = "dv", .type = kBMode,
         .text = "子宫前位，大小mmXmmXmm，体积较小，内膜线居中，宫颈相对较长，宫体与宫颈长度比小于1。"},
        {.box = Uterus, .codes = "yhx", .type = kColour, .text = "膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。"},
        // Malformations: the later code describes the shape.
        {.box = Uterus, .codes = "cba", .type = kBMode,
         .text = kUterusOpening + "子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，" + kWalls + kCavity
             + "。"},
        {.box = Uterus, .codes = "ba", .type = kBMode,
         .text = kUterusOpening + "子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，" + kWalls + kCavity + "。"},
        {.box = Uterus, .codes = "a", .type = kBMode,
         .text = kUterusOpening + "子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，" + kWalls + kCavity + "。"},
        {.box = Uterus, .codes = "h", .type = kColour,
         .text = kUterusOpening + "子宫表面局部隆起，" + kSerosalFibroid
             + "，CDFI低回声区内部及边缘未见血流信号/低回声区边缘可见血流信号，" + kCavity + "。",
         .ownFlow = true},
        {.box = Uterus, .codes = "k", .type = kBMode,
         .text = kUterusOpening + "形态失常，表面凹凸不平，子宫肌层内见多个大小不等的类圆形不均质低回声区，边缘欠清晰，内呈旋涡样，"
                                  "最大的大小mmXmmXmm，宫腔线偏离中心/居中，内膜厚mm。",
         .ownFlow = true},
        {.box = Uterus, .codes = "il", .type = kColour,
         .text = kUterusOpening + "形态饱满，表面光滑，子宫壁肌层增厚，回声粗糙，内见多个小无回声区，"
                                  "CDFI血流分布杂乱，无明显边界，无血流环绕分布现象，"
             + kIntramuralFibroid + "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，宫腔线居中/偏离中心，内膜厚mm。",
         .ownFlow = true},
        // Cavity findings in the order j, n, o, p; a single comma before
        // the submucous fibroid.
        {.box = Uterus, .codes = "ponj", .type = kBMode,
         .text = kUterusOpening + kRegular + kWalls
             + "宫腔区域间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样，子宫内膜厚mm，子宫内膜局部回声增强不均匀，"
               "内见一椭圆形/舌状/乳头状高回声团，大小mmXmmXmmm，边界清无包膜，内膜不规则增厚，最厚处约mm，"
               "宫腔内呈蜂窝状充满大小不等的无回声区。",
         .ownFlow = true},
        {.box = Uterus, .codes = "ij", .type = kBMode,
         .text = kUterusOpening + kRegular + kIntramuralFibroid
             + "，宫腔线居中/偏离中心，内膜厚mm，宫腔区域间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样。",
         .ownFlow = true},
        {.box = Uterus, .codes = "qr", .type = kColour,
         .text = kUterusOpening + kRegular
             + "子宫肌层内见一蜂窝状回声不均区，大小mmXmmXmm，内充满大小不等的无回声区，CDFI蜂窝状回声区可见五彩血流信号，RI<0.4，"
               "子宫肌层见一回声极度不均区，大小mmXmmXmm，内可见不规则强回声、弱回声、无回声，CDFI病灶可见五彩血流信号，RI<0.4，"
             + kCavity + "。",
         .ownFlow = true},
        // Cervical stump: no opening, shape or cavity.
        {.box = Uterus, .codes = "gt", .type = kBMode,
         .text = "子宫次全切除手术后宫颈残端大小mmXmm，形态规则，实质回声尚均匀，子宫颈部探及一小囊样无回声区，大小mmXmm。"},
        {.box = Uterus, .codes = "s", .type = kColour,
         .text = kUterusOpening + kRegular
             + "宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀，CDFI病灶可见丰富血流信号，"
               "频谱为呈高速低阻型动脉血流，"
             + kCavity + "。",
         .ownFlow = true},
        {.box = Uterus, .codes = "m", .type = kColour,
         .text = kUterusOpening + kRegular + kWalls
             + "子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中，CDFI子宫内膜未探及流信号。",
         .ownFlow = true},
        {.box = Uterus, .codes = "m", .type = kBMode,
         .text = kUterusOpening + kRegular + kWalls + "子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中。",
         .ownFlow = true},
        {.box = Uterus, .codes = "fed", .type = kBMode,
         .text = kUterusOpening + kRegular + kWalls + kCavity
             + "，宫腔正中探及节育环强回声，宫内探及节育环强回声，下缘位于宫颈内口，上缘距宫腔底>20mm，"
               "宫内探及节育环强回声，节育环偏离子宫内膜，位于子宫肌壁低回声内。"},
    };
    checkFindingsTable(rows);
}

// Replaced by 子宫小于停经孕周 when early pregnancy code p is ticked, while the wall clause after it
// stays.
const std::string kPregnantOpening = "子宫增大，大小mmXmmXmm，";
// Left out when a fibroid or a malformation is described, the same rule as for the walls of the
// uterus that is not pregnant.
const std::string kMyometrium = "子宫肌壁回声均匀，";
// No full stop, because an IUD, fluid beside the sac or the pouch sentence may follow. Code j
// exchanges it for the wording with two sacs.
const std::string kEmptySac = "宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊";
// Codes d, h and l keep this sac and add to the text around it; j, k, m, n, o and p put a sentence
// of their own in its place.
const std::string kSac = "宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动";

// Wall and cervix findings come before the sac, additions after it. With g and h ticked only the
// sentence for h is expected, so the IUD is not reported in two places.
TEST(VeryEarlyPregnancyFindings, SacIudAndPouch)
{
    // In the row "fed" each fibroid is followed at once by its own CDFI clause, so that the flow
    // is read with the right lesion. Under kBMode the clauses vanish, as in "ec", but the own-flow
    // mark remains.
    const FindingsCase rows[] = {
        {.box = VeryEarlyPregnancy, .codes = "k", .type = kBMode,
         .text = kPregnantOpening + kMyometrium + kEmptySac + "，" + kPouch},
        {.box = VeryEarlyPregnancy, .codes = "ji", .type = kBMode,
         .text = kPregnantOpening + kMyometrium
             + "宫腔内见两个独立的囊状暗区，大小分别为mmXmmXmm、mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊，"
               "囊状暗区旁可见无回声区，范围mmXmm。"},
        {.box = VeryEarlyPregnancy, .codes = "g", .type = kBMode,
         .text = kPregnantOpening + kMyometrium + kEmptySac + "，囊状暗区旁可见节育环强回声。"},
        {.box = VeryEarlyPregnancy, .codes = "gh", .type = kBMode,
         .text = kPregnantOpening + kMyometrium + kEmptySac + "，子宫处探及节育环强回声。"},
        {.box = VeryEarlyPregnancy, .codes = "fed", .type = kColour,
         .text = kPregnantOpening + "子宫表面局部隆起，" + kSerosalFibroid
             + "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，" + kIntramuralFibroid
             + "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，子宫颈部探及一小囊样无回声区，大小mmXmmXmm，" + kEmptySac
             + "。",
         .ownFlow = true},
        {.box = VeryEarlyPregnancy, .codes = "ec", .type = kBMode,
         .text = kPregnantOpening + "子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，"
             + kIntramuralFibroid + "，" + kEmptySac + "。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

TEST(EarlyPregnancyFindings, SacRulesLaterWins)
{
    // Already ends with the fluid beside the sac, in the very words that l would append. Adding l
    // would state the same finding twice.
    const std::string inevitable = "宫内见一皱缩变形孕囊，边缘缺损，胎囊位置下移，胚胎长mm，CDFI未探及胎心搏动，孕囊旁可见无回声区，范围mmXmm。";
    // Whether l is added depends on the sac sentence: o takes it, m and p do not. In "ipl" the
    // text for p is therefore followed only by the pouch sentence of i. With k and j ticked, k
    // wins, giving one sac with two embryos instead of two sacs.
    const FindingsCase rows[] = {
        // The edge case: l is not added to the m sentence, whose CDFI
        // words stay under both report types.
        {.box = EarlyPregnancy, .codes = "lm", .type = kColour, .text = kPregnantOpening + kMyometrium + inevitable, .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "lm", .type = kBMode, .text = kPregnantOpening + kMyometrium + inevitable, .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "l", .type = kBMode,
         .text = kPregnantOpening + kMyometrium + kSac + "，孕囊旁可见无回声区，范围mmXmm。"},
        {.box = EarlyPregnancy, .codes = "kj", .type = kBMode,
         .text = kPregnantOpening + kMyometrium
             + "宫腔内见一孕囊，大小mmXmmXmm，孕囊内可见两个胚胎，两个胚胎均可见胎心博动，顶臀长分别为mm（相当于孕周天）、"
               "mm（相当于孕周天）。"},
        {.box = EarlyPregnancy, .codes = "j", .type = kBMode,
         .text = kPregnantOpening + kMyometrium
             + "宫腔内见两个独立孕囊，大小分别为mmXmmXmm、mmXmmXmm，两孕囊内均可见胚胎及胎心搏动，顶臀长分别为mm（相当于孕周天）、"
               "mm（相当于孕周天）。"},
        {.box = EarlyPregnancy, .codes = "o", .type = kColour,
         .text = kPregnantOpening + kMyometrium + "宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm，CDFI无心管搏动，卵黄囊结构不清。",
         .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "ol", .type = kBMode,
         .text = kPregnantOpening + kMyometrium
             + "宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm，卵黄囊结构不清，孕囊旁可见无回声区，范围mmXmm。",
         .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "n", .type = kColour,
         .text = kPregnantOpening + kMyometrium
             + "宫腔内未见正常孕囊，宫腔内见不规则高回声组织，大小mmXmmXmm，内可见少量无回声区，CDFI高回声内未探及血流信号。",
         .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "ipl", .type = kBMode,
         .text = "子宫小于停经孕周，" + kMyometrium
             + "宫腔内回声杂乱，孕囊变形/结构不清，残存胚胎呈不规则形高回声，可见宫腔积液，" + kPouch,
         .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "p", .type = kColour,
         .text = "子宫小于停经孕周，" + kMyometrium
             + "宫腔内回声杂乱，孕囊变形/结构不清，残存胚胎呈不规则形高回声，可见宫腔积液，CDFI宫腔内未探及血流信号。",
         .ownFlow = true},
        {.box = EarlyPregnancy, .codes = "hd", .type = kBMode,
         .text = kPregnantOpening + "子宫表面局部隆起，" + kSerosalFibroid + "，" + kSac + "，子宫处探及节育环强回声。", .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Opens both the early-mid and the mid-late text and stays even in the rows with fetal death,
// where most of the slots after it change.
const std::string kFetus = "宫内可见1个胎儿，胎方位位，";
// Codes f and g replace this slot. Given both, g wins, and with it the head measurements
// disappear, since no skull ring is described.
const std::string kEarlyHead = "颅骨光环完整，双顶径mm，头围mm，";
// Names the length 头臀长, where the normal early-mid text in the composer test has 顶臀长. Code i
// replaces the spine and the length but keeps the femur.
const std::string kEarlySpine = "脊柱排列规整，头臀长mm，股骨长mm，";
// With h the four-chamber finding takes the place of the first clause, while the rate and rhythm
// stay behind it.
const std::string kEarlyHeart = "可见胎心博动及胎动，心率次/分，律齐，";
// Present in coded texts only; the normal early-mid description in the composer test goes from the
// heart straight to the placenta. Code j replaces it.
const std::string kEarlyAbdomen = "腹部未见明显异常回声，";
// Codes c, d and e do not replace this slot but add their sentences after it. Only fetal death
// gives the placenta a different description.
const std::string kEarlyPlacenta = "胎盘0级附着于壁，厚mm，";
// Used for code d in the early-mid stage and code k in the mid-late stage. In both, the fluid slot
// changes along with it and mentions scattered echoes, so the two changes belong together.
const std::string kAbruption = "胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，";

// Each slot ends in a comma, and only the very last character may turn into a full stop; closing
// earlier commas would break the sentence apart. In row a this gives 羊水深径mm。 at the end and leaves
// the commas before it alone.
TEST(EarlyMidPregnancyFindings, OnlyTheLastCharacterIsClosed)
{
    // The five unchanged slots between the opening and the fluid. The fluid is left to the rows,
    // because the cord note of b has to follow it.
    const std::string body = kEarlyHead + kEarlySpine + kEarlyHeart + kEarlyAbdomen + kEarlyPlacenta;
    // Fetal death changes head, heart, abdomen, placenta and fluid together, but the spine with
    // its two lengths keeps the normal words. It has no final punctuation, as a cord note or a
    // plain full stop may follow.
    const std::string death =
        "颅骨呈叠瓦状，双顶径mm，颅内结构不清，脊柱排列规整，头臀长mm，股骨长mm，胸廓塌陷，胎心胎动消失，"
        "胸腹部及肢体皮下组织层呈双层回声，胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm";
    // The cord note for b is reworded between report types, not dropped: CDFI仅见 becomes 脐带仅见, and
    // the own-flow mark holds for both. In "kd" fetal death overrides the placenta finding of d,
    // so kAbruption must not appear.
    const FindingsCase rows[] = {
        {.box = EarlyMidPregnancy, .codes = "a", .type = kBMode,
         .text = kFetus + kEarlyHead + "可见脐带绕颈圈，" + kEarlySpine + kEarlyHeart + kEarlyAbdomen + kEarlyPlacenta + "羊水深径mm。"},
        {.box = EarlyMidPregnancy, .codes = "b", .type = kColour,
         .text = kFetus + body + "羊水深径mm，CDFI仅见一条脐动脉一条脐静脉。", .ownFlow = true},
        {.box = EarlyMidPregnancy, .codes = "b", .type = kBMode,
         .text = kFetus + body + "羊水深径mm，脐带仅见一条脐动脉一条脐静脉。", .ownFlow = true},
        // Placenta appends c, e, d; the backslash is part of the text.
        {.box = EarlyMidPregnancy, .codes = "dec", .type = kBMode,
         .text = kFetus + kEarlyHead + kEarlySpine + kEarlyHeart + kEarlyAbdomen + kEarlyPlacenta
             + "胎盘下缘达到\\覆盖宫颈内口，胎盘侧局部呈柱状体样横越羊膜腔与对侧胎盘相连，柱体内部回声与胎盘实质回声相似，" + kAbruption
             + "羊水深径mm，羊水指数mm，羊水中散在点状高回声。"},
        {.box = EarlyMidPregnancy, .codes = "fg", .type = kBMode,
         .text = kFetus + "头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，" + kEarlySpine + kEarlyHeart + kEarlyAbdomen
             + kEarlyPlacenta + "羊水深径mm。"},
        {.box = EarlyMidPregnancy, .codes = "f", .type = kBMode,
         .text = kFetus + "颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，" + kEarlySpine + kEarlyHeart
             + kEarlyAbdomen + kEarlyPlacenta + "羊水深径mm。"},
        {.box = EarlyMidPregnancy, .codes = "jih", .type = kColour,
         .text = kFetus + kEarlyHead + "脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，股骨长mm，"
             + "心脏四腔结构消失，仅见一个心房一个心室，CDFI只显示一条房室血流，心率次/分，律齐，"
             + "腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，" + kEarlyPlacenta + "羊水深径mm。",
         .ownFlow = true},
        {.box = EarlyMidPregnancy, .codes = "h", .type = kBMode,
         .text = kFetus + kEarlyHead + kEarlySpine + "心脏四腔结构消失，仅见一个心房一个心室，心率次/分，律齐，" + kEarlyAbdomen
             + kEarlyPlacenta + "羊水深径mm。",
         .ownFlow = true},
        // Fetal death: under 彩超报告 the cord note says no flow; under
        // B超报告 the text ends on the fluid slot.
        {.box = EarlyMidPregnancy, .codes = "kd", .type = kColour, .text = kFetus + death + "，未探及脐带血流信号。"},
        {.box = EarlyMidPregnancy, .codes = "k", .type = kBMode, .text = kFetus + death + "。"},
        {.box = EarlyMidPregnancy, .codes = "kb", .type = kBMode,
         .text = kFetus + death + "，脐带仅见一条脐动脉一条脐静脉。", .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Codes m, n, o and p each replace this slot, the later code winning: "po" gives only the text for
// p. Code l does not replace it but adds the face after the head.
const std::string kLateHead = "颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，";
const std::string kLateCord = "无脐带绕颈，";
// Kept apart from the femur because the two change independently: r replaces the spine and leaves
// the femur, v does the reverse.
const std::string kLateSpine = "脊柱连续整齐，";
const std::string kLateFemur = "股骨长mm，";
// Ends with the lungs, which q leaves as they are; only the four-chamber clause is exchanged.
const std::string kLateHeart = "四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，";
// Replaced by s, whereas t, u, c and d add to it.
const std::string kLateAbdomen = "腹壁完整，肝脏、胃泡、肾、膀胱可见，";
// A slot of its own because the girth stays last in the abdomen, after the additions, and remains
// even when s replaces the normal organs.
const std::string kGirth = "腹围mm，";
// The final clause, the distance to the cervix, is the part that f, g and h exchange, since they
// state the position themselves. Code h also changes the site from the wall to the lower segment.
const std::string kLatePlacenta = "胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，";
const std::string kLateFluid = "羊水深径mm，羊水指数mm，";
// Ends with a full stop, unlike the slots before it, because kLimits starts a new sentence.
const std::string kCordColour = "脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。";
const std::string kCordB = "脐带可见2根脐动脉及1根脐静脉。";
// Closes each mid-late text under both report types. It must appear exactly once, however many
// slots were replaced.
const std::string kLimits = "受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。";

// Only the parts that vary in most rows are parameters. Spine, femur and amniotic fluid are fixed
// here, so the rows for r, v, k and w, which change one of them, join their text by hand.
std::string lateText(const std::string& head, const std::string& cord, const std::string& heart, const std::string& abdomen,
                     const std::string& placenta, const std::string& cordNote)
{
    return kFetus + head + cord + kLateSpine + kLateFemur + heart + abdomen + placenta + kLateFluid + cordNote + kLimits;
}

// Position codes for the placenta compete while the others add up: in "ihg" h wins over g, and the
// text for i then follows. "gf" in the same way leaves only the partial cover of g.
TEST(MidLatePregnancyFindings, SlotsWithTheClosingSentenceOnce)
{
    // Stays whole even with v and w, which put their own finding in front of it instead of
    // replacing it.
    const std::string normalAbdomen = kLateAbdomen + kGirth;
    // Dropping colour words can touch the middle of a sentence: for j, B-mode loses 内未见血流信号 and
    // 血流信号丰富 but keeps the clauses around them. With w and b, fetal death sets the cord note to no
    // flow, yet the own-flow mark of b survives. Under kBMode, w alone keeps the normal cord
    // sentence.
    const FindingsCase rows[] = {
        // The edge case: a low-lying placenta keeps the normal text.
        {.box = MidLatePregnancy, .codes = "e", .type = kColour,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, kCordColour)},
        {.box = MidLatePregnancy, .codes = "e", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, kCordB)},
        {.box = MidLatePregnancy, .codes = "b", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, "脐带横切面呈“吕”字形，"), .ownFlow = true},
        {.box = MidLatePregnancy, .codes = "ba", .type = kColour,
         .text = lateText(kLateHead, "脐带绕颈圈，", kLateHeart, normalAbdomen, kLatePlacenta,
                          "脐带横切面呈“吕”字形，CDFI仅见一条脐动脉一条脐静脉，脐动脉血流S/D=，"),
         .ownFlow = true},
        // Placenta position, later wins; i, j and k append.
        {.box = MidLatePregnancy, .codes = "gf", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen,
                          "胎盘位于子宫壁，厚mm，成熟度级，胎盘部分实质回声覆盖子宫颈内口，", kCordB)},
        {.box = MidLatePregnancy, .codes = "f", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen,
                          "胎盘位于子宫壁，厚mm，成熟度级，下缘紧靠子宫颈内口，未覆盖子宫颈内口，", kCordB)},
        {.box = MidLatePregnancy, .codes = "ihg", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen,
                          "胎盘位于子宫下段，厚mm，成熟度级，胎盘实质回声完全覆盖子宫颈内口，"
                          "胎盘边缘呈环状/片/柱状突向羊膜腔，胎盘边缘突起处的内部回声与胎盘实质回声相似，",
                          kCordB)},
        {.box = MidLatePregnancy, .codes = "j", .type = kColour,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen,
                          kLatePlacenta + "胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，内未见血流信号，胎盘后间隙消失，"
                                          "胎盘附着处子宫肌层菲薄/消失，血流信号丰富，",
                          kCordColour),
         .ownFlow = true},
        {.box = MidLatePregnancy, .codes = "j", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart, normalAbdomen,
                          kLatePlacenta + "胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，胎盘后间隙消失，"
                                          "胎盘附着处子宫肌层菲薄/消失，",
                          kCordB),
         .ownFlow = true},
        {.box = MidLatePregnancy, .codes = "k", .type = kBMode,
         .text = kFetus + kLateHead + kLateCord + kLateSpine + kLateFemur + kLateHeart + normalAbdomen + kLatePlacenta + kAbruption
             + "羊水深径mm，羊水指数mm，羊水中散在点状高回声，" + kCordB + kLimits},
        // Cleft lip before the cord; the head rules, later wins.
        {.box = MidLatePregnancy, .codes = "lm", .type = kBMode,
         .text = lateText("颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室扩大，脑组织受压，脑室率>0.5，"
                          "面部冠状切面见唇弓回声中断，呈溃堤状，上唇结节回声消失，",
                          kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, kCordB)},
        {.box = MidLatePregnancy, .codes = "nm", .type = kBMode,
         .text = lateText("颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室无扩张，两侧小脑半球分开，蚓部缺如，颅后窝池明显增大，"
                          "第四脑室增大，两者呈管状连通，",
                          kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, kCordB)},
        {.box = MidLatePregnancy, .codes = "o", .type = kBMode,
         .text = lateText("颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，",
                          kLateCord, kLateHeart, normalAbdomen, kLatePlacenta, kCordB)},
        {.box = MidLatePregnancy, .codes = "po", .type = kBMode,
         .text = lateText("头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，", kLateCord, kLateHeart, normalAbdomen, kLatePlacenta,
                          kCordB)},
        {.box = MidLatePregnancy, .codes = "q", .type = kColour,
         .text = lateText(kLateHead, kLateCord,
                          "心脏四腔结构消失，仅见一个心房一个心室，CDFI只显示一条房室血流，心率次/分，律齐，双侧胎肺呈均匀中等回声，",
                          normalAbdomen, kLatePlacenta, kCordColour),
         .ownFlow = true},
        {.box = MidLatePregnancy, .codes = "r", .type = kBMode,
         .text = kFetus + kLateHead + kLateCord + "脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，" + kLateFemur
             + kLateHeart + normalAbdomen + kLatePlacenta + kLateFluid + kCordB + kLimits},
        // Abdomen: s replaces, then t, u, c, d are added and the girth last.
        {.box = MidLatePregnancy, .codes = "dcuts", .type = kBMode,
         .text = lateText(kLateHead, kLateCord, kLateHeart,
                          "腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，左上腹见两个相通的无回声区，大小分别为mmXmm、mmXmm，"
                          "腹腔见肠袢扩张内径大于23mm，右肾窦分离mm，左肾窦分离mm，腹围mm，",
                          kLatePlacenta, kCordB)},
        {.box = MidLatePregnancy, .codes = "v", .type = kBMode,
         .text = kFetus + "颅骨光环增大，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，" + kLateCord + kLateSpine
             + "四肢长骨明显缩短，股骨长约mm，肱骨长约mm，胸围明显缩小，约mm，" + kLateHeart + "腹部明显膨隆，" + normalAbdomen
             + kLatePlacenta + kLateFluid + kCordB + kLimits},
        // Fetal death overrides, under both report types.
        {.box = MidLatePregnancy, .codes = "wb", .type = kColour,
         .text = kFetus + "颅骨呈叠瓦状，双顶径mm，颅内结构不清，" + kLateCord + kLateSpine + kLateFemur + "胸廓塌陷，胎心胎动消失，"
             + "胸腹部及肢体皮下组织层呈双层回声，" + normalAbdomen + "胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，"
             + "脐带未探及血流信号。" + kLimits,
         .ownFlow = true},
        {.box = MidLatePregnancy, .codes = "w", .type = kBMode,
         .text = kFetus + "颅骨呈叠瓦状，双顶径mm，颅内结构不清，" + kLateCord + kLateSpine + kLateFemur + "胸廓塌陷，胎心胎动消失，"
             + "胸腹部及肢体皮下组织层呈双层回声，" + normalAbdomen + "胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，"
             + kCordB + kLimits},
    };
    checkFindingsTable(rows);
}

// Names no side, as the composer puts 右 or 左 in front. The end is left open for the CDFI clause of
// a colour report.
const std::string kFollicleCyst = "卵巢探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内部透声好，后方回声增强";
// Begins with 双侧 and describes both ovaries. A side word in front would contradict it, which is
// what the bilateral mark tells the composer.
const std::string kPolycystic =
    "双侧卵巢增大，包膜增厚回声增强，双侧卵巢均可见12个以上卵泡，直径在2—9mm左右，分布于卵巢周边呈蜂窝状或项链状，"
    "卵巢髓质面积增大回声增强";

// Unlike the uterus, where slots are joined by commas, each adnexal finding is a full sentence of
// its own. With "ca" the sentence for a ends before the one for c begins, and the marks are those
// of all the codes together: c alone is enough to make the result bilateral.
TEST(AdnexaFindings, SentencesInCodeOrderWithBilateralMark)
{
    // The missing marks matter as much as the set ones. Codes m and p carry no own-flow mark, so
    // the composer test expects kClosing after them in a colour report. Code p also cancels the
    // marks of a and c along with their sentences.
    const FindingsCase rows[] = {
        // The edge case: a before c, the bilateral mark set.
        {.box = RightAdnexa, .codes = "ca", .type = kColour,
         .text = kFollicleCyst + "，CDFI其内部及边缘未见血流信号。" + kPolycystic + "，CDFI卵巢间质血流信号丰富。", .ownFlow = true,
         .bilateral = true},
        {.box = LeftAdnexa, .codes = "ca", .type = kBMode, .text = kFollicleCyst + "。" + kPolycystic + "。", .ownFlow = true,
         .bilateral = true},
        {.box = LeftAdnexa, .codes = "d", .type = kBMode,
         .text = "双侧卵巢增大，大小mmXmmXmm，双侧卵巢内探及类圆形多房无回声区，壁薄光滑，分隔纤细，透声好，后方回声增强。",
         .ownFlow = true, .bilateral = true},
        {.box = RightAdnexa, .codes = "k", .type = kColour,
         .text = "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，"
                 "囊腔无回区有胶冻样点状回声，CDFI增厚囊壁及分隔内见丰富血流信号。",
         .ownFlow = true},
        {.box = RightAdnexa, .codes = "i", .type = kBMode,
         .text = "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，囊腔透声好。",
         .ownFlow = true},
        // A solid tumour has no clause and no own flow.
        {.box = RightAdnexa, .codes = "m", .type = kColour, .text = "附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。"},
        // Not assessable: that alone, without own flow or bilateral mark.
        {.box = RightAdnexa, .codes = "pca", .type = kColour, .text = "附件显示不清。"},
    };
    checkFindingsTable(rows);

    // The third string holds the words around the CDFI clause, the fourth the same words without
    // it, closed by a full stop: for o, 边界欠清，CDFI… becomes 边界欠清。 Slashes, including the double one
    // in b, are part of the expected text. Together with the table above, each code from a to p is
    // covered.
    const CodeCase codes[] = {
        {RightAdnexa, "b", "内部透声欠佳/内见网状回声，后方回声增强，CDFI其内部及边缘未见血流信号。//CDFI周边见血流信号环绕，其内未见血流信号。",
         "卵巢/附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄/偏厚尚光滑，内部透声欠佳/内见网状回声，后方回声增强。"},
        {RightAdnexa, "e", "内充满均匀点状低回声，CDFI周边及内部未探及血流信号。", "附件区探及一类圆形无回声区，大小mmXmmXmm，壁厚，内充满均匀点状低回声。"},
        {RightAdnexa, "f", "内容物透声好或见散在的点状回声，CDFI其内部及边缘未见明显血流信号。",
         "卵巢大小mmXmmXmm，回声正常，其旁见一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内容物透声好或见散在的点状回声。"},
        {RightAdnexa, "g", "内见纤细分隔，透声好，后方回声增强，CDFI边缘可见血流信号。",
         "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内见纤细分隔，透声好，后方回声增强。"},
        {RightAdnexa, "h", "囊腔透声好，后方回声增强，CDFI边缘可见血流信号。",
         "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄，内见纤细分隔，囊壁及分隔上可见大小不等乳头样强回声突向囊腔，囊腔透声好，后方回声增强。"},
        {RightAdnexa, "j", "囊腔无回声区有胶冻样点状回声，后方回声增强，CDFI边缘可见血流信号。",
         "附件区探及一类圆形囊性占位，大小mmXmmXmm，内壁光滑较厚，分隔薄而均匀，囊腔无回声区有胶冻样点状回声，后方回声增强。"},
        {RightAdnexa, "l", "内见多个小囊，呈多囊征，CDFI囊内及周边未探及血流信号。", "呈杂乱结构征。内见多个小囊，呈多囊征。"},
        {RightAdnexa, "n", "内未见明显卵黄嚢及胎芽声像，CDFI病灶周边可见半环形低阻动脉血流。",
         "附件区见一类圆形厚壁嚢状暗区，大小mmXmmXmm，边界清楚，内未见明显卵黄嚢及胎芽声像。"},
        {RightAdnexa, "o", "边界欠清，CDFI病灶周边可见点条状血流信号。", "附件区见一形态欠规则的杂乱回声团，大小mmXmmXmm，边界欠清。"},
    };
    checkCodeTable(codes);
}

} // namespace
} // namespace wolan::compose::test
