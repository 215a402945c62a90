// Findings phrases of the kidneys, bladder, prostate, seminal vesicles and
// testes.
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// The normal size slot. It has no side, so rows prefix 左 or 右, and it ends in a comma so that the
// next slot can follow directly. Codes such as v, w, f and j put their own size wording here
// instead.
const std::string kKidneySize = "肾大小正常，";
// The normal outline slot, kept apart from the size because findings change one without the other:
// trauma code r keeps the size but swaps this for a capsule clause, and the cyst row "ih" drops it
// altogether.
const std::string kKidneyOutline = "轮廓光滑规整，";
// The normal cortex and medulla slot. Code r keeps it and adds a parenchyma clause after it, while
// w replaces it with its own cortex wording.
const std::string kCortex = "皮质髓质结构清晰，";
// The closing slot, again without its side, which is why rows end their literals with 左 or 右 just
// before it. It brings the full stop of the whole text, so the slots before it end in commas.
const std::string kUreter = "输尿管无扩张。";

// The text is one sentence built from slots in a fixed order: size, outline, cortex, parenchyma
// findings, sinus, ureter. A finding replaces its slot's normal words or is added beside them.
// Code x overrides the lot, so "hxb" leaves one short sentence with nothing from h or b.
TEST(KidneyFindings, SlotsThenUreterSentence)
{
    // Ureter codes interact. With "cab" the stone at the bladder entrance (b) is printed and the
    // one from a is not; c then reads as dilatation above the stone, while c alone describes a
    // dilated upper segment. Likewise "ed" prints e's sinus wording and not d's. Under "pon", two
    // masses come before the sinus words and p, which lies in the sinus, comes after them. Pairs
    // such as w, j and p under both types show that B-mode drops the CDFI clause and keeps the
    // own-flow mark.
    const FindingsCase rows[] = {
        // The edge case: a stone in the sinus.
        {.box = RightKidney, .codes = "g", .type = kColour,
         .text = "右" + kKidneySize + kKidneyOutline + kCortex + "肾窦未见分离，肾窦见一强回声团伴声影，大小mmXmm，右" + kUreter,
         .side = "右"},
        // x replaces everything and clears the own-flow mark.
        {.box = LeftKidney, .codes = "hxb", .type = kColour, .text = "左肾未探及。", .side = "左"},
        {.box = LeftKidney, .codes = "x", .type = kBMode, .text = "左肾未探及。"},
        // Ureter: b before a before c.
        {.box = LeftKidney, .codes = "cab", .type = kBMode,
         .text = "左" + kKidneySize + kKidneyOutline + kCortex
             + "肾窦未见分离，左输尿管膀胱入口处见一强回声团伴声影，大小mmXmm，不随体位移动，强回声团以上输尿管扩张，内径mm。"},
        {.box = LeftKidney, .codes = "ca", .type = kBMode,
         .text = "左" + kKidneySize + kKidneyOutline + kCortex
             + "肾窦未见分离，左输尿管段探及一强回声团伴声影，大小mmXmm，距肾盂口mm，强回声团以上输尿管扩张，内径mm。"},
        {.box = RightKidney, .codes = "c", .type = kBMode,
         .text = "右" + kKidneySize + kKidneyOutline + kCortex + "肾窦未见分离，右输尿管近段扩张mm，远段因肠气干扰未显示。"},
        {.box = RightKidney, .codes = "v", .type = kBMode,
         .text = "右肾增明显大，大小mmXmm，轮廓尚规整，肾实质增厚，回声增高，肾锥体肿大，回声极低，肾窦面积缩小，右" + kUreter},
        {.box = RightKidney, .codes = "w", .type = kColour,
         .text = "右肾小，大小mmXmm，轮廓尚规整，皮质回声增强，皮质髓质结构不清晰，肾窦未见分离，CDFI肾内血流信号稀少，右" + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "w", .type = kBMode,
         .text = "右肾小，大小mmXmm，轮廓尚规整，皮质回声增强，皮质髓质结构不清晰，肾窦未见分离，右" + kUreter, .ownFlow = true},
        // Hydronephrosis grades.
        {.box = RightKidney, .codes = "d", .type = kBMode,
         .text = "右" + kKidneySize + kKidneyOutline + kCortex + "肾窦分离mm呈带状/鹿角状/菱角状无回声区，右" + kUreter},
        {.box = RightKidney, .codes = "ed", .type = kBMode,
         .text = "右肾稍增大，大小mmXmmXmm，轮廓饱满，肾实质轻度变薄/厚度尚正常，肾窦分离mm呈手套状/花朵状/烟斗状无回声区，右" + kUreter},
        {.box = RightKidney, .codes = "f", .type = kColour,
         .text = "右肾增大，大小mmXmmXmm，肾实质明显变薄/菲薄，肾窦分离mm呈巨大囊腔，内见残存肾柱形成的不完全分隔，"
                 "CDFI见沿分隔走行的血流信号，右"
             + kUreter,
         .ownFlow = true},
        // Cyst empties the outline; parapelvic cyst shares its clause.
        {.box = RightKidney, .codes = "ih", .type = kColour,
         .text = "右" + kKidneySize + kCortex
             + "实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强，CDFI其内未见血流信号，"
               "肾窦边缘见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强，CDFI其内未见血流信号，肾窦未见分离，右"
             + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "j", .type = kColour,
         .text = "右肾增大，大小mmXmmXmm，表面凹凸不平，肾结构紊乱，内见许多大小不等互不连通的囊泡样无回声区，壁薄光滑，"
                 "后方回声增强，最大的无回声区大小mmXmm，CDFI无回声区边缘可见血流信号，肾窦回声受挤压变形，肾窦未见分离，右"
             + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "j", .type = kBMode,
         .text = "右肾增大，大小mmXmmXmm，表面凹凸不平，肾结构紊乱，内见许多大小不等互不连通的囊泡样无回声区，壁薄光滑，"
                 "后方回声增强，最大的无回声区大小mmXmm，肾窦回声受挤压变形，肾窦未见分离，右"
             + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "lkm", .type = kBMode,
         .text = "右" + kKidneySize + kKidneyOutline
             + "肾髓质轮廓增大，肾锥体呈均匀一致高回声，呈花瓣样放射状排列，肾锥体内可见成簇点状强回声，"
               "肾皮质内见一强回声团伴声影，大小mmXmm，实质内见一类圆形无回声区，大小mmXmm，内壁光滑，后方回声增强，"
               "内见一mmXmm强回声团伴声影，肾窦未见分离，右"
             + kUreter,
         .ownFlow = true},
        // Trauma.
        {.box = RightKidney, .codes = "r", .type = kBMode,
         .text = "右" + kKidneySize + "包膜连续，局部见包膜下与肾实质之间有一梭形低回声区，大小mmXmm，" + kCortex
             + "局部肾实质回声不规则增强，内见小片回声减低区，肾窦未见分离，右" + kUreter},
        {.box = RightKidney, .codes = "s", .type = kBMode,
         .text = "右" + kKidneySize + "包膜局部连续性中断，" + kCortex + "局部肾实质见带状低回声区，肾窦未见分离，"
             + "局部肾包膜外见无/低回声区包绕，右" + kUreter},
        {.box = RightKidney, .codes = "t", .type = kBMode,
         .text = "右" + kKidneySize + "包膜局部连续性中断，" + kCortex
             + "局部肾实质见带状低回声区，肾窦分离，内见不规则低回声，肾包膜外见无/低回声区包绕，右" + kUreter},
        // Tumours.
        {.box = RightKidney, .codes = "pon", .type = kColour,
         .text = "右" + kKidneySize + kKidneyOutline + kCortex
             + "实质内见一类圆形欠均质高回声区，大小mmXmmXmm，边缘光整，CDFI病灶内未见明显血流信号，"
               "实质内见一类圆形欠均质高/低回声区，大小mmXmmXmm，边界欠清，CDFI其周边及内部见较多血流信号，"
               "PW呈高速低阻动脉血流，Vmaxcm/s，肾窦未见分离，肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，"
               "后方无声衰减，CDFI其内见较多血流信号，右"
             + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "p", .type = kBMode,
         .text = "右" + kKidneySize + kKidneyOutline + kCortex
             + "肾窦未见分离，肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，后方无声衰减，右" + kUreter,
         .ownFlow = true},
        {.box = RightKidney, .codes = "q", .type = kBMode,
         .text = "右" + kKidneySize + "肾包膜不规则，实质回声不均，内见一形态不规则无回声区，大小mmXmmXmm，无回声区内可见点状高回声，"
                 "肾窦扩张，内壁增厚粗糙，内见多个形态不规则高回声伴声影，右"
             + kUreter},
        // A duplex kidney prefixes the sinus.
        {.box = LeftKidney, .codes = "ug", .type = kBMode,
         .text = "左" + kKidneySize + kKidneyOutline + kCortex
             + "内部见两组肾窦回声，两者互不相通，上位肾窦较小，肾窦未见分离，肾窦见一强回声团伴声影，大小mmXmm，左" + kUreter},
    };
    checkFindingsTable(rows);
}

// The slots run filling, wall, ureterocele, lumen. Code a changes just the filling words, and c
// goes between the wall and the normal lumen sentence. Code j stands for a bladder that can't be
// seen, so "ij" drops the tumour text of i and its own-flow mark.
TEST(BladderFindings, FillingWallUreteroceleLumen)
{
    // The wall slot starts from 壁光滑连续, which disappears once d, f, h or i is ticked; g keeps
    // whatever wall text there is and follows it. For "ihdf" the output order is f, d, h, i, and
    // the text ends there because i suppresses the lumen sentence. "dh" has no i, so 腔内未见异常回声
    // comes back. In "eb" the lumen findings take the place of that sentence. In colour, each wall
    // finding's CDFI clause stays right behind it and is not gathered at the end.
    const FindingsCase rows[] = {
        {.box = Bladder, .codes = "ij", .type = kColour, .text = "膀胱无尿未显示。"},
        {.box = Bladder, .codes = "a", .type = kBMode, .text = "膀胱高度充盈，壁光滑连续，腔内未见异常回声。"},
        {.box = Bladder, .codes = "eb", .type = kColour,
         .text = "膀胱充盈，壁光滑连续，膀胱内见一强回声团伴声影，大小mmXmm，可随体位移动，膀胱内见一形态欠规则低回声团块，"
                 "大小mmXmmXmm，可随体位移动，CDFI团块内无血流信号。",
         .ownFlow = true},
        {.box = Bladder, .codes = "c", .type = kColour,
         .text = "膀胱充盈，壁光滑连续，侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化，CDFI喷尿时囊肿变小，"
                 "腔内未见异常回声。",
         .ownFlow = true},
        {.box = Bladder, .codes = "c", .type = kBMode,
         .text = "膀胱充盈，壁光滑连续，侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化，腔内未见异常回声。",
         .ownFlow = true},
        // Wall: f, then d, h, i appended; with i no lumen sentence.
        {.box = Bladder, .codes = "ihdf", .type = kBMode,
         .text = "膀胱充盈，膀胱后壁不规则增厚，最厚处约mm，粘膜层可见数个强回声隆起，肌层浆膜层清晰完整，其余部分膀胱壁略厚，约mm，"
                 "膀胱壁见一囊肿样无回声区向外膨出，大小mmXmmXmm，与膀胱相通，内壁光滑，膀胱三角区粘膜片状增厚隆起，肌层回声未见异常，"
                 "膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，该处膀胱壁粘膜层强回声连续性中断，"
                 "肌层显示不清，膀胱外壁连续性尚可。",
         .ownFlow = true},
        {.box = Bladder, .codes = "i", .type = kColour,
         .text = "膀胱充盈，膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，"
                 "该处膀胱壁粘膜层强回声连续性中断，肌层显示不清，膀胱外壁连续性尚可，CDFI肿块内见较丰富血流信号，Vmaxcm/s，RI。",
         .ownFlow = true},
        {.box = Bladder, .codes = "dh", .type = kColour,
         .text = "膀胱充盈，膀胱壁见一囊肿样无回声区向外膨出，大小mmXmmXmm，与膀胱相通，内壁光滑，CDFI挤压膀胱时连通处见彩色信号，"
                 "膀胱三角区粘膜片状增厚隆起，肌层回声未见异常，CDFI隆起内部未见血流信号，腔内未见异常回声。",
         .ownFlow = true},
        // g follows the default wall.
        {.box = Bladder, .codes = "g", .type = kColour,
         .text = "膀胱充盈，壁光滑连续，膀胱无回声区与阴道前壁间探及一椭圆形低回声区，大小mmXmmXmm，形如前列腺样，略向膀胱内突出，"
                 "边缘不清晰，CDFI低回声区内未见血流信号，腔内未见异常回声。",
         .ownFlow = true},
        {.box = Bladder, .codes = "fg", .type = kBMode,
         .text = "膀胱充盈，膀胱后壁不规则增厚，最厚处约mm，粘膜层可见数个强回声隆起，肌层浆膜层清晰完整，其余部分膀胱壁略厚，约mm，"
                 "膀胱无回声区与阴道前壁间探及一椭圆形低回声区，大小mmXmmXmm，形如前列腺样，略向膀胱内突出，边缘不清晰，"
                 "腔内未见异常回声。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Codes a, b, c and h each replace the whole basic description, and the later one wins: "ba" has
// none of a's wording and "ch" none of c's. Codes d to g are added to the description instead, and
// follow the normal one when nothing has replaced it. Code i beats both kinds.
TEST(ProstateFindings, LaterRulesWinAndFindingsAppend)
{
    // In "edfg" the added findings share one sentence: commas join them and a single full stop
    // ends it. The own-flow mark comes from findings that have a flow clause, so "de" leaves it
    // unset, while "ba" sets it even in B-mode. Code c's colour text keeps a comma in front of //,
    // unlike the alternatives in other tables, so copy it exactly.
    const FindingsCase rows[] = {
        {.box = Prostate, .codes = "a", .type = kColour,
         .text = "前列腺大小mmXmmXmm，包膜完整清晰，形态饱满，左右侧不完全对称，实质回声均匀减低，CDFI前列腺内血流信号丰富。",
         .ownFlow = true},
        {.box = Prostate, .codes = "ba", .type = kBMode,
         .text = "前列腺大小mmXmmXmm，包膜完整清晰，左右侧基本对称，实质回声欠均匀。", .ownFlow = true},
        {.box = Prostate, .codes = "c", .type = kColour,
         .text = "前列腺大小mmXmmXmm，包膜完整，形态饱满左右对称，向膀胱腔凸出，内腺呈球形增大，外腺受压变薄，内腺与全腺横径比>0.5，"
                 "内外腺境界清晰回声尚均匀，CDFI前列腺内未探及明显血流信号，//CDFI内腺血流增多对称分布。",
         .ownFlow = true},
        {.box = Prostate, .codes = "ch", .type = kBMode,
         .text = "前列腺大小mmXmmXmm，内腺前后径mm，形态不规则，腺区见一不规则不均质低回声团块，大小mmXmmXmm，边缘不清。",
         .ownFlow = true},
        // Appended in the order g, d, e, f; d and e set no own flow.
        {.box = Prostate, .codes = "edfg", .type = kColour,
         .text = "前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常，前列腺内探及一类圆形无回声区，大小mmXmm，"
                 "壁薄光滑，边界清楚，后方回声增强，CDFI其内未见血流信号，前列腺内腺见一强回声不伴声影，大小mmXmm，"
                 "前列腺内外腺之间见一强回声伴声影，大小mmXmm，前列腺内位于尿道区域见一强回声团伴声影，大小mmXmm，"
                 "CDFI强回声团后方有快闪伪像。",
         .ownFlow = true},
        {.box = Prostate, .codes = "de", .type = kBMode,
         .text = "前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常，前列腺内腺见一强回声不伴声影，大小mmXmm，"
                 "前列腺内外腺之间见一强回声伴声影，大小mmXmm。"},
        {.box = Prostate, .codes = "h", .type = kColour,
         .text = "前列腺大小mmXmmXmm，内腺前后径mm，形态不规则，腺区见一不规则不均质低回声团块，大小mmXmmXmm，边缘不清，"
                 "CDFI其内血流信号丰富，Vmaxcm/s，RI。",
         .ownFlow = true},
        // Not shown: that sentence alone, no own flow.
        {.box = Prostate, .codes = "gia", .type = kColour, .text = "因膀胱无尿，前列腺未显示。"},
    };
    checkFindingsTable(rows);
}

// The normal right vesicle, without a closing mark because a stone clause, the other side or a
// full stop may come next. It still appears in full when just a stone, cyst or tumour is ticked on
// this side.
const std::string kRightVesicle = "右精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声";
// The same words as the right side with the first character changed. If one is edited, edit the
// other, since the test expects both sides to read alike.
const std::string kLeftVesicle = "左精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声";

// Codes g and n mean that the right or the left vesicle was not found. One of them moves the
// missing side's short clause to the end, so "ag" starts with the left vesicle although the right
// normally comes first. Both together give a single sentence that names neither side.
TEST(SeminalVesicleFindings, EachSideInTheRightSidesWords)
{
    // A missing side silences its other codes: in "ag" the right-side finding a adds neither text
    // nor flow, and in "mjn" the same happens to m and j on the left. For "mjh" the left text is
    // m's shape, then j's stone, then m's CDFI clause, so the stone lands inside m's phrase. Code
    // k, a cyst, leaves the own-flow mark unset, while l, a tumour, sets it in B-mode as well. In
    // "ed" the cyst comes before the tumour whatever the tick order, and both stay with the right
    // vesicle, ahead of the left one.
    const FindingsCase rows[] = {
        {.box = SeminalVesicles, .codes = "ng", .type = kColour, .text = "前列腺基底部后外侧、膀胱后方扫查未探及精囊声像。"},
        // A vesicle that was not found adds no text and no flow.
        {.box = SeminalVesicles, .codes = "ag", .type = kColour, .text = kLeftVesicle + "，右侧精囊未探及。"},
        {.box = SeminalVesicles, .codes = "nc", .type = kBMode,
         .text = kRightVesicle + "，右精囊内可见一强回声斑伴声影，大小mmXmm，左侧精囊未探及。"},
        {.box = SeminalVesicles, .codes = "j", .type = kBMode,
         .text = kRightVesicle + "，" + kLeftVesicle + "，左精囊内可见一强回声斑伴声影，大小mmXmm。"},
        {.box = SeminalVesicles, .codes = "ai", .type = kColour,
         .text = "右精囊大小mmXmm，呈类似椭圆形囊样结构，囊壁模糊，囊内回声减低，CDFI囊壁血流信号增多，"
                 "左精囊大小mmXmm，呈梭形囊样结构，囊壁僵直稍增厚，囊内点状回声增多，CDFI囊壁可见散在分布的点状血流信号。",
         .ownFlow = true},
        {.box = SeminalVesicles, .codes = "ai", .type = kBMode,
         .text = "右精囊大小mmXmm，呈类似椭圆形囊样结构，囊壁模糊，囊内回声减低，"
                 "左精囊大小mmXmm，呈梭形囊样结构，囊壁僵直稍增厚，囊内点状回声增多。",
         .ownFlow = true},
        // Hypoplasia wins the content, with the stone clause before its own.
        // The left vesicle was not found: its hypoplasia and stone say nothing.
        {.box = SeminalVesicles, .codes = "mjn", .type = kColour, .text = kRightVesicle + "，左侧精囊未探及。"},
        {.box = SeminalVesicles, .codes = "mjh", .type = kColour,
         .text = kRightVesicle + "，左精囊大小mmXmm，呈带状低回声区，内部结构不清，左精囊内可见一强回声斑伴声影，大小mmXmm，"
                 "CDFI左精囊未探及血流信号。",
         .ownFlow = true},
        {.box = SeminalVesicles, .codes = "fa", .type = kColour,
         .text = "右精囊大小mmXmm，呈带状低回声区，内部结构不清，CDFI右精囊未探及血流信号，" + kLeftVesicle + "。", .ownFlow = true},
        // Cyst then tumour as extra sentences.
        {.box = SeminalVesicles, .codes = "ed", .type = kColour,
         .text = kRightVesicle + "，右精囊局部另见一类圆形囊性无回声区，大小mmXmm，壁菲薄，后方回声增强，"
                 "右精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清，CDFI低回声团内未见血流信号/血流信号丰富，"
             + kLeftVesicle + "。",
         .ownFlow = true},
        {.box = SeminalVesicles, .codes = "k", .type = kBMode,
         .text = kRightVesicle + "，" + kLeftVesicle + "，左精囊局部另见一类圆形囊性无回声区，大小mmXmm，壁菲薄，后方回声增强。"},
        {.box = SeminalVesicles, .codes = "l", .type = kBMode,
         .text = kRightVesicle + "，" + kLeftVesicle + "，左精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// The text runs testis, epididymis, then fluid or spermatic cord findings, joined by commas up to
// one closing stop. Code a replaces the testis words and keeps the normal epididymis, d replaces
// the epididymis words, and b and e add clauses behind them.
TEST(TestisFindings, SideWordFirstAndEpididymisWithIt)
{
    // Used by the rows where the testis itself is normal. It ends in a comma, so an epididymis
    // clause has to follow it.
    const std::string parenchyma = "实质回声细密均匀，内未见明显异常回声，";
    // Has its full stop built in and so fits only where the epididymis closes the text. The row
    // for b writes the same words out with a comma, because the fluid clause comes after them.
    const std::string epididymis = "附睾头大小形态正常，内未见明显占位性回声。";
    // Row "bca" shows the order of precedence: torsion (c) supplies the testis words, a's are
    // gone, no epididymis clause is printed, and b's measured fluid clause stands where c alone
    // has its small amount of fluid. Its .side of 双 overrides the right-hand box, giving 双侧; rows
    // without .side take 左侧 or 右侧 from the box. For "ed" the epididymis (d) comes before the cord
    // finding (e), each followed by its own CDFI clause in colour.
    const FindingsCase rows[] = {
        {.box = RightTestis, .codes = "b", .type = kColour,
         .text = "右侧睾丸大小形态正常，包膜完整，" + parenchyma + "附睾头大小形态正常，内未见明显占位性回声，鞘膜腔内见无回声区，最宽达mm。",
         .side = "右"},
        {.box = LeftTestis, .codes = "a", .type = kColour,
         .text = "左侧睾丸增大，大小mmXmmXmm，包膜完整，内部回声不均匀，可见多个形态不规则片状回声减低区，"
                 "CDFI睾丸内可见丰富彩色血流信号，PW呈高速低阻血流，附睾头大小形态正常，内未见明显占位性回声。",
         .ownFlow = true},
        {.box = LeftTestis, .codes = "a", .type = kBMode,
         .text = "左侧睾丸增大，大小mmXmmXmm，包膜完整，内部回声不均匀，可见多个形态不规则片状回声减低区，" + epididymis,
         .ownFlow = true},
        // Torsion wins over orchitis and clears the epididymis; b then
        // replaces its hydrocele.
        {.box = RightTestis, .codes = "bca", .type = kBMode,
         .text = "双侧睾丸稍增大，大小mmXmmXmm，包膜完整，内部回声减低，可见多个形态不规则片状回声减低区，鞘膜腔内见无回声区，最宽达mm。",
         .ownFlow = true, .side = "双"},
        {.box = RightTestis, .codes = "c", .type = kColour,
         .text = "右侧睾丸稍增大，大小mmXmmXmm，包膜完整，内部回声减低，可见多个形态不规则片状回声减低区，"
                 "CDFI睾丸及附睾内未见血流信号，鞘膜腔内见少量无回声区包绕睾丸。",
         .ownFlow = true},
        {.box = RightTestis, .codes = "ed", .type = kColour,
         .text = "右侧睾丸大小形态正常，包膜完整，" + parenchyma
             + "右附睾增大，以头尾部为重，表面尚光滑，头尾部实质回声减低不均，CDFI附睾内低回声区可见丰富彩色血流信号，PW呈高速低阻血流，"
               "精索走行区见多发迂曲管状无回声，内径≥2mm，CDFI无回声内见彩色血流信号。",
         .ownFlow = true},
        {.box = LeftTestis, .codes = "de", .type = kBMode,
         .text = "左侧睾丸大小形态正常，包膜完整，" + parenchyma
             + "左附睾增大，以头尾部为重，表面尚光滑，头尾部实质回声减低不均，精索走行区见多发迂曲管状无回声，内径≥2mm。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

} // namespace
} // namespace wolan::compose::test
