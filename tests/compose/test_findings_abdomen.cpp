// Findings phrases of the stomach, liver, gallbladder, pancreas, spleen,
// appendix and intestine.
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// The sentences of a normal stomach, one constant per slot, in the order in which they are
// written. Those up to the pylorus end in a comma and the bulb closes the text with a full stop,
// so a row can swap one slot and keep the punctuation of the rest.
const std::string kWater = "胃饮水600ml扫查，";
const std::string kCardia = "贲门形态规整，液体通过顺利，";
const std::string kNoRetention = "胃内未见潴留食物，";
const std::string kLayers = "胃壁层次均匀清晰连续，";
const std::string kWall = "胃壁厚度正常，";
const std::string kMucosa = "粘膜皱襞无明显增粗，";
const std::string kNoLesion = "未见明显肿块和溃疡灶，";
const std::string kMotion = "胃蠕动正常，";
const std::string kPylorus = "幽门开放自然，";
const std::string kBulb = "十二指肠球形态大小及内部回声未见异常。";
// Takes the place of the cardia sentence. Its CDFI words are part of the fixed text, so the B-mode
// rows expect them too, and it ends in a comma like the slot it replaces.
const std::string kCardiaCancer =
    "贲门管壁增厚形态失常层次不清，局部见一不均质低回声包块突向管腔，大小mmXmmXmm，管腔明显变窄，液体通过缓慢或受阻，"
    "CDFI增厚管壁内见多条细条状彩色血流，";
// Ends without punctuation because the continuation depends on the report type: colour Doppler
// goes on with a CDFI clause, B-mode with a bare comma. The gastric and pyloric cancer texts below
// are cut the same way.
const std::string kVarices = "贲门胃底部粘膜下见多条管状无回声，管径约mm，部分扭曲成团，向胃腔内突起";
const std::string kGastricCancer =
    "胃壁局限性不规则增厚，最厚达mm，范围达mm，层次紊乱回声减低，其粘膜面见一mm深的火山口状凹陷，表面见强回声斑块附着，"
    "浆膜连续（或不连续，和周围组织粘连浸润）";
const std::string kPyloricCancer = "幽门管处胃壁不规则增厚，呈一mmXmmXmm包块，层次不清，粘膜破溃，表面高低不平，管腔明显变窄";
// Carries a comma at both ends, so it can stand between a cancer text and the next slot. When two
// cancers are ticked it appears after each of them.
const std::string kWallFlow = "，CDFI增厚胃壁内见多条细条状彩色血流，";

// Each row starts from the normal sentences and replaces the slots its codes touch. Where two
// codes want the same slot the rule decides, not the tick order: "dc" gives d's thinned mucosa,
// although c alone gives the swollen one. Lesion texts take the place of the "no lesion" sentence,
// and two of them stand one after the other. The own-flow mark comes from the codes and not from
// the text, so "lk" has it under B-mode too, where no CDFI clause is written.
TEST(StomachFindings, SlotsInTheirWrittenOrder)
{
    // Fields a row leaves out keep their defaults, so a row without ownFlow asserts that the mark
    // is false. That is how "j" shows the cardia cancer sets no mark, while "nj" gets it from n,
    // which also adds its varices behind the cancer text instead of replacing it.
    const FindingsCase rows[] = {
        {.box = Stomach, .codes = "a", .type = kBMode,
         .text = kWater + kCardia + kNoRetention + "胃小弯位于脐下mm，胃下界位于脐下mm，" + kLayers + kWall + kMucosa + kNoLesion
             + kMotion + kPylorus + kBulb},
        // e clears the wall and wins the mucosa over b.
        {.box = Stomach, .codes = "eb", .type = kColour,
         .text = kWater + kCardia + kNoRetention + kLayers
             + "粘膜层增厚回声粗糙，可见粘膜呈绒球样中高回声团突入胃腔，肌层回声正常，" + kNoLesion + "胃壁蠕动减弱，幽门管关闭欠佳，"
             + kBulb},
        {.box = Stomach, .codes = "b", .type = kBMode,
         .text = kWater + kCardia + kNoRetention + kLayers + "胃部胃壁呈弥漫性、均匀性、对称性增厚，回声减低，"
             + "粘膜明显水肿，皱襞肿胀，胃部胃腔相对变小，" + kNoLesion + "胃壁蠕动减弱，幽门管关闭欠佳，" + kBulb},
        {.box = Stomach, .codes = "dc", .type = kBMode,
         .text = kWater + kCardia + kNoRetention + kLayers + kWall + "粘膜层变薄，皱襞稀少，以胃体部或胃窦部改变明显，" + kNoLesion
             + kMotion + kPylorus + kBulb},
        {.box = Stomach, .codes = "c", .type = kBMode,
         .text = kWater + kCardia + kNoRetention + kLayers + kWall + "粘膜稍水肿，皱襞略肿胀，以胃小弯或胃窦部改变明显，" + kNoLesion
             + kMotion + kPylorus + kBulb},
        // h wins the bulb over f.
        {.box = Stomach, .codes = "hf", .type = kBMode,
         .text = kWater + kCardia + kNoRetention + kLayers + kWall + kMucosa + kNoLesion + kMotion + kPylorus
             + "十二指肠球部形态欠规则，面积偏小，其前壁可见mmXmm的附壁强回声斑，局部壁呈低回声增厚，球壁粘膜皱襞略增粗。"},
        {.box = Stomach, .codes = "f", .type = kColour,
         .text = kWater + kCardia + kNoRetention + kLayers + kWall + kMucosa + kNoLesion + kMotion + kPylorus
             + "十二指肠球部形态尚规则，面积变小，粘膜增厚水肿，未见明显溃疡灶，球部充盈有激惹征象。"},
        {.box = Stomach, .codes = "ig", .type = kColour,
         .text = kWater + kCardia + kNoRetention + kLayers + kWall + kMucosa
             + "胃局部胃壁呈低回声增厚，范围约mmXmm，粘膜面可见一mmXmm凹陷，表面附着少量不规则强回声斑，局部壁层次不清，"
               "病灶周边粘膜皱襞增粗，胃部见一中/低回声小肿块，大小mmXmm，自粘膜面向胃腔内隆起，表面尚光滑，随蠕动而移动但不消失，"
             + kMotion + kPylorus + kBulb},
        // The cardia carcinoma keeps its CDFI words and no own flow.
        {.box = Stomach, .codes = "j", .type = kBMode,
         .text = kWater + kCardiaCancer + kNoRetention + kLayers + kWall + kMucosa + kNoLesion + kMotion + kPylorus + kBulb},
        {.box = Stomach, .codes = "nj", .type = kBMode,
         .text = kWater + kCardiaCancer + kVarices + "，" + kNoRetention + kLayers + kWall + kMucosa + kNoLesion + kMotion + kPylorus
             + kBulb,
         .ownFlow = true},
        // Pyloric carcinoma: retention, no pylorus, stiff peristalsis.
        {.box = Stomach, .codes = "lk", .type = kColour,
         .text = kWater + kCardia + "胃内见大量潴留食物，" + kLayers + kWall + kMucosa + kGastricCancer + kWallFlow + kPyloricCancer
             + kWallFlow + "病灶胃壁蠕动僵硬，" + kBulb,
         .ownFlow = true},
        {.box = Stomach, .codes = "lk", .type = kBMode,
         .text = kWater + kCardia + "胃内见大量潴留食物，" + kLayers + kWall + kMucosa + kGastricCancer + "，" + kPyloricCancer
             + "，病灶胃壁蠕动僵硬，" + kBulb,
         .ownFlow = true},
        {.box = Stomach, .codes = "mn", .type = kColour,
         .text = kWater + kCardia + kVarices + "，CDFI内见丰富的血流信号，PW为低速静脉频谱，" + kNoRetention + kLayers + kWall + kMucosa
             + "胃部胃壁粘膜下见一欠类圆形低回声实性团块，大小mmXmmXmm，边界清晰，局部粘膜完整//局部粘膜表面见一mm溃疡凹陷，"
               "周围胃壁层次清晰，CDFI病灶内血流信号丰富，"
             + kMotion + kPylorus + kBulb,
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// The normal liver in slot order. Lesions of the parenchyma are written between the parenchyma and
// the duct sentence, and the portal vein sentence stands in each row of the table below.
const std::string kLiverSize = "肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，";
const std::string kCapsule = "被膜光滑连续，";
const std::string kParenchyma = "实质回声均匀，";
// This sentence is dropped more often than it is replaced. A finding in the extrahepatic duct (j,
// k, m or y) removes it without a substitute, so those rows go straight from the parenchyma to the
// portal vein.
const std::string kDucts = "肝内管状结构无扩张，";
const std::string kPortal = "门脉主干内径mm，";
const std::string kCbd = "肝外胆管内径mm。";

// Several codes compete for one slot, and the pairs fix who wins: i over l inside the liver, and
// outside it j over m, k over j and y over m. Lesions do not compete but line up in a fixed order,
// so "hgfe" still writes e's cyst first and f's nodule second. A change to one rule can therefore
// alter rows that seem to be about another code.
TEST(LiverFindings, SlotsAndWhichRuleWins)
{
    // The rows with b show how slots interact. In "sb" the fatty texture wins over s's coarse one
    // and the capsule sentence gets a blunt edge. In "bc" the normal capsule stays, and the
    // low-echo area is added after the fatty texture. Both also use a different duct sentence.
    const FindingsCase rows[] = {
        // i wins the duct-lesion slot over l.
        {.box = Liver, .codes = "li", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + "左右肝管内探及一等/高回声团，其后方有声影，大小mmXmm，阻塞部位以上肝管扩张，"
             + kPortal + kCbd},
        {.box = Liver, .codes = "l", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + "肝内胆管树叉样扩张，" + kPortal + kCbd},
        // The edge case: j holds the extrahepatic slot against m.
        {.box = Liver, .codes = "mj", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + kPortal + "肝外胆管管腔增宽，内径mm，内探及一等/高回声团伴声影，大小mmXmm。"},
        {.box = Liver, .codes = "m", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + kPortal + "肝外胆管增宽，内径mm，远端因胃肠气体干扰未显示。"},
        {.box = Liver, .codes = "kj", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + kPortal
             + "肝外胆管内探及一条平行双线状强回声带，宽2—5mm，前端圆钝，有蠕动，近端胆管轻度扩张。"},
        {.box = Liver, .codes = "ym", .type = kColour,
         .text = kLiverSize + kCapsule + kParenchyma + kPortal
             + "肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊，CDFI内部见点状血流信号。",
         .ownFlow = true},
        {.box = Liver, .codes = "y", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma + kPortal
             + "肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊。",
         .ownFlow = true},
        // Fatty liver: its full stop becomes a comma in the tidy step.
        {.box = Liver, .codes = "sb", .type = kBMode,
         .text = kLiverSize + "被膜光滑，边缘稍钝，实质回声细密增强，深部肝组织回声衰减，肝内管状结构无扩张/不欠清晰，" + kPortal
             + kCbd},
        {.box = Liver, .codes = "bc", .type = kBMode,
         .text = kLiverSize + kCapsule
             + "实质回声细密增强，深部肝组织回声衰减，肝叶实质内见一欠规则均匀低回声区，范围mmXmm，边缘清晰无声晕，"
               "低回声区无血管绕行或中断现象，肝内管状结构无扩张/不欠清晰，"
             + kPortal + kCbd},
        {.box = Liver, .codes = "s", .type = kBMode,
         .text = kLiverSize + kCapsule + "实质回声弥漫性增粗，" + kDucts + kPortal + kCbd},
        // Congestion: the half-width comma of the veins stays.
        {.box = Liver, .codes = "da", .type = kBMode,
         .text = "肝脏增大，左叶前后径mm，右叶最大斜径mm，" + kCapsule + "实质回声减低均匀，肝静脉增宽，内径mm," + kPortal + kCbd},
        {.box = Liver, .codes = "t", .type = kBMode,
         .text = kLiverSize + "表面不光滑呈波浪状，肝缘钝，实质回声粗糙增强，肝静脉变细走行迂曲，" + kPortal + kCbd},
        {.box = Liver, .codes = "hgfe", .type = kColour,
         .text = kLiverSize + kCapsule + kParenchyma
             + "肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强，CDFI囊肿内无彩色血流信号，"
               "肝叶实质内探及一类圆形低中高回声团块，大小mmXmmXmm，内部回声欠均匀，边缘回声清晰略增强无声晕，"
               "CDFI病灶内部及周边未见血流信号，肝叶实质内探及一强回声团伴声影，大小mmXmm，"
               "肝叶探及沿肝内胆管走行方向分布的斑点样、串珠样、条带样强回声，"
             + kDucts + kPortal + kCbd,
         .ownFlow = true},
        {.box = Liver, .codes = "gh", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma
             + "肝叶实质内探及一强回声团伴声影，大小mmXmm，肝叶探及沿肝内胆管走行方向分布的斑点样、串珠样、条带样强回声，" + kDucts
             + kPortal + kCbd},
        // w empties the intrahepatic slot.
        {.box = Liver, .codes = "w", .type = kBMode,
         .text = kLiverSize + kCapsule + kParenchyma
             + "肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边界模糊，团块周围肝内胆管壁增厚向管腔隆起，"
               "病灶阻塞胆管致远端小胆管扩张，"
             + kPortal + kCbd,
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Looks for fragments instead of whole texts. Most of them run on into the next slot, which starts
// with "肝内", so they also fix the join: once the CDFI clause is gone, a single comma must be left.
// For w the next slot is "门脉", because w empties the duct sentence.
TEST(LiverFindings, MassClausesUnderBothReportTypes)
{
    // For e, colour Doppler must contain "增强，CDFI囊肿内无彩色血流信号，肝内" and B-mode "增强，肝内" without the
    // colour fragment. No row sets ownFlow, so its default of true is asserted for each code under
    // both report types.
    const CodeCase rows[] = {
        {Liver, "e", "后方回声增强，CDFI囊肿内无彩色血流信号，肝内", "后方回声增强，肝内"},
        {Liver, "f", "边缘回声清晰略增强无声晕，CDFI病灶内部及周边未见血流信号，肝内", "边缘回声清晰略增强无声晕，肝内"},
        {Liver, "n", "肝叶实质内探及一不均质低回声区，大小mmXmmXmm，边缘模糊，后方回声无明显改变，CDFI病灶周边血流丰富，肝内",
         "肝叶实质内探及一不均质低回声区，大小mmXmmXmm，边缘模糊，后方回声无明显改变，肝内"},
        {Liver, "o", "内部不规则无回声区内散在斑片状高回声，CDFI病灶周边血流丰富，肝内", "内部不规则无回声区内散在斑片状高回声，肝内"},
        {Liver, "p", "内壁不整，无回声区内漂浮点状低回声，CDFI病灶周边血流丰富，肝内", "内壁不整，无回声区内漂浮点状低回声，肝内"},
        {Liver, "q", "肝叶见一类圆形/不规则形欠均质低回声区，大小mmXmmXmm，边界欠/清晰，无包膜无声晕，后方回声无明显改变，CDFI：病灶内部及周边未见明显的血流信号，",
         "无包膜无声晕，后方回声无明显改变，肝内"},
        {Liver, "r", "向周围放射状分布，CDFI：病灶中央有粗大动脉向四周放射，呈高速低阻动脉血流，肝内",
         "肝叶见一形态欠规则高/低/等回声区，大小mmXmmXmm，边界清晰，无声晕，病灶中央可见星芒样发出细条索样高回声向周围放射状分布，肝内"},
        {Liver, "u", "肝叶见一类圆形低/等/高回声区，大小mmXmmXmm，内部回声均匀细密，边界清晰有包膜，后方回声无改变，CDFI：病灶内见丰富点条状血流信号，其周边可见彩色血流环绕或分支进入病灶内，PW可探及持续低速静脉频谱及低速低阻动脉频谱，肝内",
         "后方回声无改变，肝内"},
        {Liver, "v", "边缘有低回声晕，CDFI团块周边见彩色血流环绕，内部血流信号丰富，呈高速高阻频谱，//，CDFI团块周边见彩色血流绕行，内部未见明显血流信号，肝内",
         "肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边缘有低回声晕，肝内"},
        {Liver, "w", "病灶阻塞胆管致远端小胆管扩张，CDFI团块内部血流稀少，门脉", "病灶阻塞胆管致远端小胆管扩张，门脉"},
        {Liver, "x", "肝叶实质内探及多个类圆形欠均质高/等/低回声团块，最大的mmXmmXmm，边界欠清有声晕呈靶环征，内部回声不均，CDFI团块周边见彩色血流绕行，内部未见明显血流信号，肝内",
         "边界欠清有声晕呈靶环征，内部回声不均，肝内"},
    };
    checkCodeTable(rows);
}

const std::string kGbSize = "胆囊形态大小正常，";
const std::string kGbWall = "壁薄光滑，";
const std::string kBile = "胆汁透声性好，";
const std::string kGbLumen = "囊腔内未见异常回声。";
// Stands for all four normal sentences at once and already ends in a full stop. A wall finding can
// still follow it as a sentence of its own.
const std::string kFullOfStones = "胆囊窝正常无回声的胆囊腔消失，前方胆囊壁可见，囊壁后方见宽大弧形强回声伴声影。";

// With no tidy step the punctuation has to come out right from the slots themselves. The wall mass
// of m ends in a comma when the bile sentence follows, as in "mk", and in a full stop when it
// closes the text, as in "mh". Wall findings are added in code order between wall and bile: "lji"
// is written as i, j, l.
TEST(GallbladderFindings, SlotsWithoutTidyStep)
{
    // The mark and the text are decided apart. In "jh" the polyp's words vanish but its mark
    // stays, while "kh" has none because neither code sets it. In "ocn" and "oj" the not-shown
    // sentence removes the mark as well, and n's sentence wins over o's.
    const FindingsCase rows[] = {
        // The edge case: the polyp goes with the wall slot, the own-flow mark stays.
        {.box = Gallbladder, .codes = "jh", .type = kColour, .text = kFullOfStones, .ownFlow = true},
        {.box = Gallbladder, .codes = "a", .type = kBMode, .text = "胆囊增大，长径mm，横径mm，" + kGbWall + kBile + kGbLumen},
        {.box = Gallbladder, .codes = "b", .type = kBMode, .text = kGbSize + "囊壁增厚呈双边影，厚mm，" + kBile + kGbLumen},
        {.box = Gallbladder, .codes = "c", .type = kColour,
         .text = "胆囊增大，长径mm，横径mm，囊壁增厚呈双边影，回声粗乱，厚mm，CDFI囊壁有短条状血流信号，胆汁透声差充满细点状回声，"
             + kGbLumen,
         .ownFlow = true},
        {.box = Gallbladder, .codes = "c", .type = kBMode,
         .text = "胆囊增大，长径mm，横径mm，囊壁增厚呈双边影，回声粗乱，厚mm，胆汁透声差充满细点状回声，" + kGbLumen,
         .ownFlow = true},
        {.box = Gallbladder, .codes = "d", .type = kBMode, .text = "胆囊较正常偏小，囊壁增厚毛糙，厚mm，" + kBile + kGbLumen},
        // e empties the bile slot; f and g replace the lumen in turn.
        {.box = Gallbladder, .codes = "e", .type = kBMode,
         .text = kGbSize + kGbWall
             + "胆囊内见结构松散的细小点状/絮状弱回声沉积于胆囊低位，所占范围mmXmm，后方无声影，可随体位改变而移动或飘浮。"},
        {.box = Gallbladder, .codes = "fe", .type = kBMode,
         .text = kGbSize + kGbWall + "胆囊内见一等高回声团不伴声影，大小mmXmm，随体位移动。"},
        {.box = Gallbladder, .codes = "gf", .type = kBMode,
         .text = kGbSize + kGbWall + kBile
             + "胆囊内见少许/较多碎屑状、小颗粒状等/高回声位于胆囊低位，随体位移动，总大小mmXmm，后方无明显/有声影。"},
        {.box = Gallbladder, .codes = "lji", .type = kBMode,
         .text = kGbSize + kGbWall
             + "胆囊壁内见一强回声斑伴慧尾征，大小mmXmm，不随体位改变而移动，胆囊壁见一等回声团块向腔内突出，大小mmXmm，无声影，"
               "不随体位移动，胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄，"
             + kBile + kGbLumen,
         .ownFlow = true},
        {.box = Gallbladder, .codes = "jl", .type = kColour,
         .text = kGbSize + kGbWall
             + "胆囊壁见一等回声团块向腔内突出，大小mmXmm，无声影，不随体位移动，CDFI团块内无明显血流信号，"
               "胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄，CDFI：未见明显血流信号，"
             + kBile + kGbLumen,
         .ownFlow = true},
        {.box = Gallbladder, .codes = "mk", .type = kColour,
         .text = kGbSize + kGbWall
             + "囊壁弥漫性/局部/节段性增厚达mm，增厚的囊壁回声不均内见多个微小无回声区，小囊腔内有斑点状高回声伴慧尾征，"
               "胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm，CDFI低回声团块内有血流信号，PW呈动脉频谱，Vmaxcm/s，RI，"
             + kBile + kGbLumen,
         .ownFlow = true},
        // Full of stones with a wall finding after it: the text is closed
        // with a full stop, not left on a comma.
        {.box = Gallbladder, .codes = "mh", .type = kBMode,
         .text = kFullOfStones + "胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm。", .ownFlow = true},
        {.box = Gallbladder, .codes = "hm", .type = kColour,
         .text = kFullOfStones
             + "胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm，CDFI低回声团块内有血流信号，PW呈动脉频谱，Vmaxcm/s，RI。",
         .ownFlow = true},
        {.box = Gallbladder, .codes = "kh", .type = kBMode,
         .text = kFullOfStones
             + "囊壁弥漫性/局部/节段性增厚达mm，增厚的囊壁回声不均内见多个微小无回声区，小囊腔内有斑点状高回声伴慧尾征。"},
        // Not shown / not found: that alone, without own flow.
        {.box = Gallbladder, .codes = "ocn", .type = kColour, .text = "餐后胆囊未显示。"},
        {.box = Gallbladder, .codes = "oj", .type = kColour, .text = "胆囊未探及示。"},
    };
    checkFindingsTable(rows);
}

// Closes the text where the surroundings are normal. Rows built from e, f, g and i close with the
// sentence on the neighbouring vessels instead.
const std::string kQuietSurroundings = "胰周未见异常回声。";

// Codes that describe the whole organ overwrite one another, while e, f, g and i add to a normal
// pancreas. In "cb" c takes over every slot, so b's fluid band around the organ gives way to the
// quiet sentence. In "ha" h's size and shape win over a's. j, the organ not shown, beats even h
// and drops its mark.
TEST(PancreasFindings, LaterRulesOverwriteSlots)
{
    // The stones of e belong to the duct and are written after the duct sentence, so in "gfei"
    // they come behind the nodule and both fluid areas.
    const FindingsCase rows[] = {
        {.box = Pancreas, .codes = "hj", .type = kColour, .text = "胰腺因胃肠气干扰未显示。"},
        {.box = Pancreas, .codes = "a", .type = kBMode,
         .text = "胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，边缘光滑清晰，实质回声均匀减低，主胰管无扩张，" + kQuietSurroundings},
        {.box = Pancreas, .codes = "b", .type = kBMode,
         .text = "胰腺增大形态失常，胰头mm，胰体mm，胰尾mm，边缘模糊不规则，实质回声不均，主胰管扩张，内径mm，"
                 "胰周可见环绕胰腺的低/无回声带。"},
        // The edge case: c's values win over b's.
        {.box = Pancreas, .codes = "cb", .type = kBMode,
         .text = "胰腺稍增大/大小正常/体积缩小，胰头mm，胰体mm，胰尾mm，形态疆硬，边缘欠清晰不规整，实质回声增强/减低不均匀，"
                 "主胰管扭曲扩张，内径mm，"
             + kQuietSurroundings},
        {.box = Pancreas, .codes = "d", .type = kBMode,
         .text = "胰腺实质回声增粗，表面欠光滑，胰部见一形态较规整较均质低回声肿块，大小mmXmmXmm，边缘不清，内见一斑点状钙化灶，"
                 "肿块内有胰管贯穿，肿块后方回声增强/无衰减，主胰管无/轻度扩张，内径mm，"
             + kQuietSurroundings},
        {.box = Pancreas, .codes = "ha", .type = kColour,
         .text = "胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，"
                 "后方回声衰减，CDFI内部可见少许点状血流信号，主胰管扩张，内径mm，"
             + kQuietSurroundings,
         .ownFlow = true},
        {.box = Pancreas, .codes = "h", .type = kBMode,
         .text = "胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，"
                 "后方回声衰减，主胰管扩张，内径mm，"
             + kQuietSurroundings,
         .ownFlow = true},
        // Appended in the order i, e, f, g.
        {.box = Pancreas, .codes = "gfei", .type = kColour,
         .text = "胰腺形态大小正常，轮廓规整，实质回声均匀，胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑，"
                 "CDFI团块内血流信号丰富，胰部实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，透声性好，"
                 "胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声，CDFI无回声区内无彩色血流，"
                 "主胰管无扩张，胰管内见数个强回声团，胰周动静脉走行正常。",
         .ownFlow = true},
        {.box = Pancreas, .codes = "gi", .type = kBMode,
         .text = "胰腺形态大小正常，轮廓规整，实质回声均匀，胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑，"
                 "胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声，主胰管无扩张，胰周动静脉走行正常。",
         .ownFlow = true},
        {.box = Pancreas, .codes = "e", .type = kBMode,
         .text = "胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰管内见数个强回声团，胰周动静脉走行正常。"},
    };
    checkFindingsTable(rows);
}

// The comma between the two measurements is half-width here, while the enlarged spleen in row "ca"
// has a full-width one. The comparison is exact, so the two must not be made alike in just one
// place.
const std::string kSpleenSize = "脾脏形态大小正常，厚径mm,长径mm，";
const std::string kSpleenParenchyma = "实质回声均匀，";
// Ends in a full stop, so it fits where the vein closes the text. Rows with a further sentence
// after the vein, such as "f", spell it out with a comma.
const std::string kSpleenVein = "脾门处脾静脉内径未见增宽。";

// Shows three levels of override. A rupture (i, j or k) replaces the parenchyma together with
// lesions in it: "kd" has lost d's lesion, yet the vein sentence remains. An ectopic spleen, g,
// leaves nothing of f, b or d but keeps the own-flow mark. A spleen not shown or not found removes
// text and mark alike, and l wins over m.
TEST(SpleenFindings, SlotsRupturesAndNotShown)
{
    const FindingsCase rows[] = {
        // The vein's blank ends the text: the full stop follows the whole "mm".
        {.box = Spleen, .codes = "b", .type = kBMode, .text = kSpleenSize + kSpleenParenchyma + "脾门处脾静脉内径mm。"},
        // A sentence after the vein's blank is set off by a comma.
        {.box = Spleen, .codes = "kb", .type = kColour,
         .text = kSpleenSize + "脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm，CDFI回声不均区未见血流信号，"
                               "脾门处脾静脉内径mm，脾周可见无回声区。",
         .ownFlow = true},
        {.box = Spleen, .codes = "bf", .type = kBMode,
         .text = kSpleenSize + kSpleenParenchyma
             + "脾门处脾静脉内径mm，脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑。",
         .ownFlow = true},
        {.box = Spleen, .codes = "ca", .type = kBMode,
         .text = "脾脏增大，厚径mm，长径mm，实质回声均匀，脾实质内见一强回声团伴声影，大小mmXmm，脾门处脾静脉内径未见增宽。"},
        {.box = Spleen, .codes = "hed", .type = kColour,
         .text = kSpleenSize + kSpleenParenchyma
             + "脾实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强，CDFI病灶内无血流信号，"
               "脾实质内见一类圆形高回声团块，大小mmXmmXmm，边界清晰，CDFI病灶内无血流信号，"
               "脾实质内见一楔形低回声区，大小mmXmmXmm，底部宽朝向包膜，尖端指向脾门，CDFI病灶内无血流信号，"
               "脾内树枝状血流到达病灶前中断，脾门处脾静脉内径未见增宽。",
         .ownFlow = true},
        {.box = Spleen, .codes = "f", .type = kColour,
         .text = kSpleenSize + kSpleenParenchyma
             + "脾门处脾静脉内径未见增宽，脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑，"
               "CDFI见肿物血管与脾血管相通。",
         .ownFlow = true},
        // An ectopic spleen leaves only itself.
        {.box = Spleen, .codes = "gfbd", .type = kColour,
         .text = "脾区未探及脾，腹部发现一轮廓形状及内部回声与脾相似的肿块，大小mmXmmXmm，有类似脾门结构，CDFI血流分布与脾相似。",
         .ownFlow = true},
        {.box = Spleen, .codes = "g", .type = kBMode,
         .text = "脾区未探及脾，腹部发现一轮廓形状及内部回声与脾相似的肿块，大小mmXmmXmm，有类似脾门结构。", .ownFlow = true},
        // Ruptures replace the parenchyma; the later one wins.
        {.box = Spleen, .codes = "ji", .type = kBMode,
         .text = kSpleenSize + "脾包膜完整，实质内见一不规则形/片状/线状高回声区，大小mmXmmXmm，" + kSpleenVein,
         .ownFlow = true},
        {.box = Spleen, .codes = "di", .type = kColour,
         .text = kSpleenSize + "大部分实质回声均匀，包膜下见一梭形/不规则形低回声区，大小mmXmmXmm，CDFI低回声区未见彩色血流信号，"
             + kSpleenVein,
         .ownFlow = true},
        {.box = Spleen, .codes = "kd", .type = kBMode,
         .text = kSpleenSize + "脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm，脾门处脾静脉内径未见增宽，脾周可见无回声区。",
         .ownFlow = true},
        {.box = Spleen, .codes = "dla", .type = kColour, .text = "脾被肺下界掩盖未显示。"},
        {.box = Spleen, .codes = "ml", .type = kColour, .text = "脾被肺下界掩盖未显示。"},
        {.box = Spleen, .codes = "fm", .type = kColour, .text = "脾未探及。"},
    };
    checkFindingsTable(rows);
}

// Left open at the end because three things can follow: the flow clause, the faecolith clause or a
// plain full stop.
const std::string kSimpleAppendicitis =
    "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，"
    "横切呈同心圆征，管腔内呈均匀弱回声";
// Starts with a comma and ends with the full stop, so it both joins and closes the sentence.
// B-mode rows write the full stop themselves.
const std::string kSimpleFlow = "，CDFI管壁内有点条状血流信号，周边血流信号增多。";

// Just one stage is written, however many are ticked: a wins over c, and both b and c win over d.
// The faecolith code e is not a stage but a clause put into the winner's sentence. Its place and
// wording depend on that stage: "dbe" has it after the lumen with "另见", "ce" with "见", and "ed"
// with "其内见". With e alone, a's sentence is used. The mark is set in each row, under B-mode too.
TEST(AppendixFindings, OneSentenceByPrecedenceWithOrWithoutFaecolith)
{
    const FindingsCase rows[] = {
        // The edge case: a wins over c.
        {.box = Appendix, .codes = "ca", .type = kColour, .text = kSimpleAppendicitis + kSimpleFlow, .ownFlow = true},
        {.box = Appendix, .codes = "ea", .type = kBMode,
         .text = kSimpleAppendicitis + "，管腔内另见一强回声团伴声影，大小mmXmm。", .ownFlow = true},
        {.box = Appendix, .codes = "e", .type = kColour,
         .text = kSimpleAppendicitis + "，管腔内见一强回声团伴声影，大小mmXmm" + kSimpleFlow, .ownFlow = true},
        {.box = Appendix, .codes = "b", .type = kColour,
         .text = "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，"
                 "厚mm，管腔内呈弱回声散在点状回声，管壁周围见少许无回声区，周边见增厚的高回声脂肪组织聚集，CDFI管壁及周边血流信号增多。",
         .ownFlow = true},
        {.box = Appendix, .codes = "dbe", .type = kBMode,
         .text = "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，"
                 "厚mm，管腔内呈弱回声散在点状回声，管腔内另见一强回声团伴声影，大小mmXmm，管壁周围见少许无回声区，"
                 "周边见增厚的高回声脂肪组织聚集。",
         .ownFlow = true},
        {.box = Appendix, .codes = "dc", .type = kColour,
         .text = "右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，"
                 "厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管壁周围见不规则无回声区，"
                 "周边见增厚的高回声脂肪组织聚集包裹，CDFI病灶周边血流信号增多。",
         .ownFlow = true},
        {.box = Appendix, .codes = "ce", .type = kBMode,
         .text = "右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，"
                 "厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管腔内见一强回声团伴声影，大小mmXmm，"
                 "管壁周围见不规则无回声区，周边见增厚的高回声脂肪组织聚集包裹。",
         .ownFlow = true},
        {.box = Appendix, .codes = "d", .type = kColour,
         .text = "右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，"
                 "(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)弱回声区周边见增厚的高回声脂肪组织聚集包裹，"
                 "CDFI病灶周边可见血流信号。",
         .ownFlow = true},
        {.box = Appendix, .codes = "ed", .type = kBMode,
         .text = "右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，"
                 "(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)其内见一强回声团伴声影，大小mmXmm，"
                 "弱回声区周边见增厚的高回声脂肪组织聚集包裹。",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

const std::string kObstruction = "腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，";
// Has no punctuation of its own: a comma follows if another phrase comes after it, a full stop if
// it ends the text.
const std::string kObstructionEnd = "肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动";

// There are no slots here: each code brings a complete phrase, and the phrases are strung together
// by code. "cb" therefore writes b first and repeats the whole obstruction wording for c, with b's
// end turned into a comma.
TEST(IntestineFindings, PhrasesInCodeOrderThenTidied)
{
    const FindingsCase rows[] = {
        {.box = Intestine, .codes = "a", .type = kColour, .text = kObstruction + "粘膜皱襞呈长鱼刺状，" + kObstructionEnd + "。"},
        {.box = Intestine, .codes = "cb", .type = kColour,
         .text = kObstruction + "粘膜皱襞短而稀疏，" + kObstructionEnd + "，" + kObstruction
             + "扩张肠管呈较大的分节袋状，皱襞粗大呈火柴头状，" + kObstructionEnd + "。"},
        {.box = Intestine, .codes = "e", .type = kColour,
         .text = "腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环，CDFI低回声内血流信号丰富。",
         .ownFlow = true},
        {.box = Intestine, .codes = "e", .type = kBMode,
         .text = "腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环。", .ownFlow = true},
    };
    checkFindingsTable(rows);

    // Where both fragments are equal, checkCodeTable skips its "not in B-mode" check, so d needs a
    // second row to show that the CDFI clause goes. In "fa" the fragment ends in a comma because
    // f's phrase follows a's. The mark there comes from f, as a alone has none.
    const CodeCase codes[] = {
        {Intestine, "d", "套袖征", "套袖征"},
        {Intestine, "d", "同心圆征，CDFI包块内可见星点状血流信号。", "同心圆征。"},
        {Intestine, "fa", "可见肠腔内液体往返流动或漩涡样流动，", "可见肠腔内液体往返流动或漩涡样流动，"},
        {Intestine, "f", "，CDFI结节内及门区未见明显血流信号，//CDFI结节内见点状血流信号，结节门区可见点条状血流信号。",
         "可见类似肾门样结构。"},
    };
    checkCodeTable(codes);
}

} // namespace
} // namespace wolan::compose::test
