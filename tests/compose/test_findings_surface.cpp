// Findings phrases of the body surface and the leg vessels.
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// Code a's phrase stops before any closing mark, so one constant serves both report types: the
// colour row continues with a comma and the CDFI clause, the B-mode row adds a full stop. The
// units stand without figures, and expected texts keep them that way.
const std::string kNodeA =
    "皮下mm处见一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构";
// Code b's phrase ends in the same 可见类似肾门样结构 as kNodeA. Only the shape and the inner echo tell the
// two apart, so an order check needs the whole phrase and not its tail.
const std::string kNodeB =
    "皮下mm处见一类圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部呈均质细点状弱回声，可见类似肾门样结构";
// Code 0's phrase shares much of its wording with code z's, but places the mass below the inguinal
// ligament where z places it above. Again the final stop is left to the row.
const std::string kFemoralHernia =
    "大腿根部腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带下方，股静脉内上方，呈囊袋状，内偶见肠管蠕动";

// Ticks "ba" must read a, then b, and "0z" must read z, then 0, so the digit sorts after the
// letters here. Each phrase brings its own flow clause and its own full stop, and nothing else is
// put between two phrases.
TEST(BodySurfaceFindings, PhrasesInCodeOrderEachWithItsClause)
{
    // The own-flow mark is expected in the B-mode rows too, although their text has no CDFI
    // clause: it follows the ticked codes, not the printed words. The // inside a colour text
    // separates alternative wordings, and both stay in the output. Designated initialisers must
    // keep the order in which the fields are declared, so add .side after .ownFlow.
    const FindingsCase rows[] = {
        // b ticked before a: a is written first.
        {.box = BodySurface, .codes = "ba", .type = kColour,
         .text = kNodeA
             + "，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号，"
               "Vmax4.2±0.21cm/s，RI0.50±0.03。"
             + kNodeB + "，CDFI结节内见小点状血流信号，结节门区偶见点条状血流信号，Vmax8.1±0.29cm/s，RI0.52±0.03。",
         .ownFlow = true},
        {.box = BodySurface, .codes = "ba", .type = kBMode, .text = kNodeA + "。" + kNodeB + "。", .ownFlow = true},
        // 0 (股疝) comes after z; no tidy step: the stops stay.
        {.box = BodySurface, .codes = "0z", .type = kBMode,
         .text = "腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带上方，呈囊袋状，内可见肠管蠕动、液体气体回声，"
                 "用力鼓肚增腹压时可见其内容物增多，有一通道与腹腔相通，其内口位于腹股沟韧带中点内侧。"
             + kFemoralHernia + "。",
         .ownFlow = true},
        {.box = BodySurface, .codes = "0", .type = kColour,
         .text = kFemoralHernia + "，CDFI可见包块位于股静脉内上方，包块内容物可探及少许斑点状血流信号。", .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Takes codes c to z one at a time. Codes a, b and 0 are left out because the table above already
// has them under both report types.
TEST(BodySurfaceFindings, EveryCodeUnderBothReportTypes)
{
    // The fields are box, code, colour text, B-mode text. Both texts have the same type, so
    // swapping them would still compile. Many are fragments that begin mid-phrase, but they reach
    // the point where the types part: code d has a comma and the CDFI clause after 液性暗区 in colour,
    // and just a full stop there in B-mode. Keep that join in any fragment you shorten.
    const CodeCase rows[] = {
        {BodySurface, "c", "表面欠光滑，内部回声欠均，中央回声略高周边回声略低，可见类似肾门样结构，CDFI结节内及门区未见明显血流信号。//",
         "表面欠光滑，内部回声欠均，中央回声略高周边回声略低，可见类似肾门样结构。"},
        {BodySurface, "d", "可见散在点状强回声/不规则液性暗区，CDFI结节内未见血流信号。", "可见散在点状强回声/不规则液性暗区。"},
        {BodySurface, "e", "隐约可见包膜，中央回声略高周边回声极低而均匀，可见类似肾门样结构，CDFI内部血流信号极丰富，可见门区进入的动脉分支向结节内四周放射，支尖大多未达包膜区，Vmax13.0±0.90cm/s，RI0.73±0.04。",
         "隐约可见包膜，中央回声略高周边回声极低而均匀，可见类似肾门样结构。"},
        {BodySurface, "f", "可见类似肾门样结构，CDFI内部血流信号极丰富，可见门区进入的动脉分支向结节内四周爪样放射，支尖大多到达包膜区，Vmax13.1±1.02cm/s，RI0.8±0.03。",
         "隐约可见包膜，中央回声略高周边回声极低而均匀，可见类似肾门样结构。"},
        {BodySurface, "g", "被膜断续可见，内部回声较低，可见类似肾门样结构，CDFI结节内中央及周边血流信号都丰富，门区小动脉可见，Vmax9.0±0.28cm/s，RI0.66±0.03。",
         "被膜断续可见，内部回声较低，可见类似肾门样结构。"},
        {BodySurface, "h", "腘窝皮下mm处见一圆形或者椭圆形囊性无回声区，大小mmXmmXmm，囊壁清晰光滑，囊内容物透声好，可/未见囊肿有蒂状管道与深部膝关节腔相连，CDFI无回声区未见血流信号。",
         "可/未见囊肿有蒂状管道与深部膝关节腔相连。"},
        {BodySurface, "i", "皮下mm处见一椭圆形无回声区，大小mmXmmXmm，边界清楚，壁薄无搏动，后方回声增强，CDFI无回声区未见血流信号。",
         "皮下mm处见一椭圆形无回声区，大小mmXmmXmm，边界清楚，壁薄无搏动，后方回声增强。"},
        {BodySurface, "j", "皮下mm处见一类圆形高/等/低回声肿物，大小mmXmmXmm，边界清楚，有完整包膜，内部可见散在分布或交织的线样、短线样强回声，活动度大，挤压可变形，CDFI未见明显血流信号。",
         "活动度大，挤压可变形。"},
        {BodySurface, "k", "皮下mm处见一形态不规则肿物，大小mmXmmXmm，边界尚清，团块内可见点、条状及迂曲管状无回声，呈蜂窝状，CDFI肿物内偶见血流信号。//CDFI肿物内血流信号丰富。",
         "迂曲管状无回声，呈蜂窝状。"},
        {BodySurface, "l", "皮下mm处见一类圆形低回肿物，大小mmXmmXmm，与周围组织分界清晰，有包膜，内部回声分布均匀，CDFI肿物内无血流信号。",
         "内部回声分布均匀。"},
        {BodySurface, "m", "皮下mm处见一不均质中高回声肿物，大小mmXmmXmm，边界不清，无包膜，内部条索样高低回声相间，CDFI肿物内无血流信号。",
         "内部条索样高低回声相间。"},
        {BodySurface, "n", "后方回声无增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带），CDFI肿物内可见少许血流信号。",
         "皮下mm处见一类圆形低回肿物，大小mmXmmXmm，有包膜，边界清晰光滑，内部呈均质低回声，后方回声无增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带）。"},
        {BodySurface, "o", "（发生坏死出血时内见小的低回声暗区），后方回声增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带），CDFI肿物内可见少许血流信号。",
         "（发生坏死出血时内见小的低回声暗区），后方回声增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带）。"},
        {BodySurface, "p", "皮下见一与表皮相接的类圆形肿物，大小mmXmmXmm，边界清晰光滑有完整包膜，内部呈不均匀密集点状回声，加压见内部光点流动，后方回声增强，CDFI肿物内部无血流信号。",
         "皮下见一与表皮相接的类圆形肿物，大小mmXmmXmm，边界清晰光滑有完整包膜，内部呈不均匀密集点状回声，加压见内部光点流动，后方回声增强。"},
        {BodySurface, "q", "（典型的呈洋葱皮样层状改变），加压见内部光点流动，后方回声增强，CDFI肿物内部无血流信号。",
         "皮下mm处见一类圆形低/无回声肿物，大小mmXmmXmm，壁薄边界清晰，内部回声不均，（典型的呈洋葱皮样层状改变），加压见内部光点流动，后方回声增强。"},
        {BodySurface, "r", "内见细小流沙样回声随动脉博动而往返流动，CDFI见囊腔内呈红蓝相间的涡流，窦道内见鲜亮的红色和蓝色交替血流束，PW窦道内呈往返交替的血流频谱。",
         "皮下mm处见一类圆形博动性囊样无回声区通过一欠光滑窦道与其旁的动脉相通，无回声区大小mmXmmXmm，囊壁为周围组织，内见细小流沙样回声随动脉博动而往返流动。"},
        {BodySurface, "s", "病变区与正常组织分界不清，未见明显液化灶，CDFI病灶内部及周边血流信号增多。",
         "皮下软组织肿胀回声减低不均，组织层次欠清，脂肪层呈弥漫性岛状实性回声包绕缝隙样低回声暗带，病变区与正常组织分界不清，未见明显液化灶。"},
        {BodySurface, "t", "加压有压痛并可见内部光点流动，后方回声稍增强，CDFI病灶内未探及血流信号，周边软组织血流信号增多。",
         "皮下软组织肿胀回声减低不均，组织层次欠清，皮下mm处见一形态不规则弱回声区，大小mmXmmXmm，加压有压痛并可见内部光点流动，后方回声稍增强。"},
        {BodySurface, "u", "皮下mm处见一不均质低回声区，大小mmXmmXmm，边界尚清，CDFI病灶内未探及血流信号，周边软组织偶见血流信号。",
         "皮下mm处见一不均质低回声区，大小mmXmmXmm，边界尚清。"},
        {BodySurface, "v", "皮下层明显增厚，内可见不规则条形无回声，管径不一，呈蛇行状广泛分布于皮下层，CDFI未见血流信号。",
         "皮下层明显增厚，内可见不规则条形无回声，管径不一，呈蛇行状广泛分布于皮下层。"},
        {BodySurface, "w", "乳头后方可见以乳头为中心的盘状低回声组织，无包膜，内部回声欠均呈粗大条状或斑片状，厚约4—13mm，其深部为胸大肌，界限分明，CDFI未见血流信号。",
         "乳头后方可见以乳头为中心的盘状低回声组织，无包膜，内部回声欠均呈粗大条状或斑片状，厚约4—13mm，其深部为胸大肌，界限分明。"},
        {BodySurface, "x", "乳头后方可见以乳头为中心的近似扇形分布的不均质低回声组织，边缘不清，最厚处约mm，其深部为胸大肌，CDFI未见血流信号。",
         "乳头后方可见以乳头为中心的近似扇形分布的不均质低回声组织，边缘不清，最厚处约mm，其深部为胸大肌。"},
        {BodySurface, "y", "其内口位于腹股沟韧带中点外侧，CDFI可见腹壁下动脉绕行于包块后内侧，包块内肠管壁可探及少许斑点状血流信号。",
         "腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带上方，呈囊袋状，内可见肠管蠕动、液体气体回声，用力鼓肚增腹压时可见其内容物增多，有一通道与腹腔相通，其内口位于腹股沟韧带中点外侧。"},
        {BodySurface, "z", "其内口位于腹股沟韧带中点内侧，CDFI可见腹壁下动脉绕行于包块外侧，包块内肠管壁可探及少许斑点状血流信号。",
         "其内口位于腹股沟韧带中点内侧。"},
    };
    checkCodeTable(rows);
}

// Closes the arterial group when at least one arterial code is ticked. It carries no side, so rows
// put 左 or 右 in front. Its CDFI and PW wording is fixed text and stays even in a B-mode report.
const std::string kOtherArteries =
    "下肢其他动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，"
    "PW频谱形态、流速等在正常范围。";
// Stands in for the arterial group when no arterial code is ticked, naming the arteries one by
// one. Codes "k" on the left leg, a venous finding, still give this line first.
const std::string kAllArteries =
    "股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，"
    "CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。";
// Closes the venous group after ticked venous findings. Like the arterial closing line it ends
// with its own full stop, so rows add just the line break.
const std::string kOtherVeins =
    "下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，"
    "血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";
// The venous group when no venous code is ticked, as with "gd". Its vessel list is not the
// arterial one: it has 大隐 and 小隐 and lacks 足背.
const std::string kAllVeins =
    "股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，"
    "探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";
// Code k for the left leg only, because 左侧 is written into the middle of the phrase. Prefixing 右
// would leave the wrong side inside, so the right-leg row below spells the text out.
const std::string kThrombosis =
    "静脉管径增宽，静脉至静脉水平段管腔内可见实质性回声低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪。左侧下肢及足部"
    "皮下浅筋膜层增厚，回声轻度增强，深浅筋膜之间可探及不规则低回声带，散布于增厚的浅筋膜层的深面，以小腿下端及足背部为重";
// Code d's phrase holds two alternatives split by //, both printed. It has no final stop because
// the colour row goes on with a comma and a CDFI clause.
const std::string kAneurysm =
    "动脉血管腔局部膨大呈梭形/囊球形，大小mmXmmXmm，膨大处内膜粗糙，管壁连续性尚好，腔内未见异常实质性回声"
    "//腔内见一mmXmm异常实质性回声附于管壁";
// Code g's phrase, also open-ended. Ticking "gd" puts it after kAneurysm, since d comes before g.
const std::string kFistula =
    "动脉血管形态结构失常，动、静脉局限性扩张呈梭形，内径分别为mm、mm，血管内呈一致性暗区，"
    "动静脉之间见一洞口状/管状异常瘘口连通动静脉";

// Arteries come first and veins second, and each group ends with a closing line that depends on
// whether that group had a finding. Each line is four spaces, the side, the text and a CRLF, the
// last line included.
TEST(LegVesselFindings, ArterialAndVenousGroupsWithTheirClosingLines)
{
    // Traced for "gd" on the right leg: aneurysm line, fistula line, kOtherArteries because
    // arterial codes were ticked, then kAllVeins because no venous code was. That row sets no
    // .side and still expects 右, which follows from the box. Many literals end with the indent and
    // side of the next line, so moving a phrase means moving that tail with it.
    const FindingsCase rows[] = {
        // The edge case: deep vein thrombosis alone under B超报告.
        {.box = LeftLegVessels, .codes = "k", .type = kBMode,
         .text = "    左" + kAllArteries + "\r\n    左" + kThrombosis + "。\r\n    左" + kOtherVeins + "\r\n", .ownFlow = true,
         .side = "左"},
        // Two arterial lines: the first with four spaces, the next on a new line.
        {.box = RightLegVessels, .codes = "gd", .type = kBMode,
         .text = "    右" + kAneurysm + "。\r\n    右" + kFistula + "。\r\n    右" + kOtherArteries + "\r\n    右" + kAllVeins
             + "\r\n",
         .ownFlow = true},
        {.box = RightLegVessels, .codes = "d", .type = kColour,
         .text = "    右" + kAneurysm + "，CDFI膨大的血管腔内可见红蓝相间的涡流，PW检测为杂乱无章的低速血流，cm/s。\r\n    右"
             + kOtherArteries + "\r\n    右" + kAllVeins + "\r\n",
         .ownFlow = true, .side = "右"},
        // Venous order k, l, h, i, j whatever the tick order.
        {.box = RightLegVessels, .codes = "jihlk", .type = kBMode,
         .text = "    右" + kAllArteries + "\r\n    右"
             + "静脉管径增宽，静脉至静脉水平段管腔内可见实质性回声低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪。右侧下肢"
               "及足部皮下浅筋膜层增厚，回声轻度增强，深浅筋膜之间可探及不规则低回声带，散布于增厚的浅筋膜层的深面，"
               "以小腿下端及足背部为重。\r\n    右"
               "静脉局部曲张，管径增宽明显，管壁不均匀增厚，管壁回声增强，血管腔内可见实质性低、等回声团部分/完全占据血管腔，"
               "探头加压管腔不能被压瘪。\r\n    右"
               "静脉管径增宽，内径约mm，管壁光滑，静脉瓣相对短小，边缘较模糊，探头加压后管腔能被完全压瘪。\r\n    右"
               "下肢处探及扩张的穿静脉，内径约mm，扩张的穿静脉相对应的皮下浅筋膜层增厚，回声减低，其内可见扩张的浅静脉。\r\n    右"
               "隐静脉增宽，内径约mm，其远端浅静脉扩张纡曲，探头加压后管腔能被完全压瘪，内膜光滑，管腔内透声好。\r\n    右"
             + kOtherVeins + "\r\n",
         .ownFlow = true},
        // The great saphenous clause names the side again after "CDFI ".
        {.box = LeftLegVessels, .codes = "j", .type = kColour,
         .text = "    左" + kAllArteries + "\r\n    左"
             + "隐静脉增宽，内径约mm，其远端浅静脉扩张纡曲，探头加压后管腔能被完全压瘪，内膜光滑，管腔内透声好，CDFI 左"
               "隐静脉及其远端浅静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验隐静脉探及持续反流信号约秒。\r\n    左"
             + kOtherVeins + "\r\n",
         .ownFlow = true},
    };
    checkFindingsTable(rows);
}

// Leaves out codes d and j, which the table above already has under both report types.
TEST(LegVesselFindings, EveryCodeUnderBothReportTypes)
{
    // Some fragments run past the CRLF into the next line, which pins the line break and the
    // closing line as well as the phrase. Two colour joins are unusual: code k keeps the full stop
    // before CDFI where other rows have a comma, and code i adds a flow clause that has no CDFI in
    // it.
    const CodeCase rows[] = {
        {RightLegVessels, "a",
         "内径mm//斑块处管腔闭塞，CDFI斑块处血流形态不规则，血流变细，局部血流色彩明亮呈五彩镶嵌血流，PW频带增宽，峰值流速cm/s，RI，"
         "舒张期反向血流消失。//CDFI闭塞处彩色血流信号中断，PW闭塞处及下端未见血流信号。\r\n    右下肢其他动脉",
         "    右动脉内膜粗糙，管壁增厚，回声增强，血管呈不规则扭曲，在动脉管腔内见一高/低回声附壁斑块，大小mmXmmXmm，形态不规则，"
         "表面不光滑，内部回声不均，斑块处管腔变窄，内径mm//斑块处管腔闭塞。\r\n    右下肢其他动脉"},
        {RightLegVessels, "b",
         "管腔闭塞，CDFI彩色血流呈节段形态不规则，血流变细，PW峰值流速减慢，cm/s，RI，舒张期反向血流消失。"
         "//CDFI闭塞处彩色血流信号中断，PW闭塞处及下端未见血流信号。\r\n",
         "    右动脉血管内膜呈弥漫性不均匀性增厚，呈节段性细窄，正常部分与病变部分界限分明，与其伴行的静脉内膜粗糙不光滑，"
         "在动脉腔内见一异常实质性低、等回声团，大小mmXmmXmm，形态不规则，表面不光滑，管腔闭塞。\r\n"},
        {RightLegVessels, "c",
         "近心端较整齐，内部回声不均，CDFI（团块完全栓塞血管）彩色血流于栓塞部位突然中断，于中断处出现红蓝血流，"
         "PW血管栓塞处及远端无血流频谱。//CDFI（团块不完全栓塞血管）团块边缘见彩色血流呈不规则细条状或红蓝色点状，"
         "远端动脉通畅可见彩色血流，但充盈欠佳，色彩暗淡，血流变细，PW栓塞区域内血流速度快，频窗消失，远端血流呈低速低阻，"
         "单相连续性，酷似静脉血流频谱。\r\n",
         "    右动脉管腔内见一实性低、高回声团块填塞血管腔，大小mmXmmXmm，近心端较整齐，内部回声不均。\r\n"},
        {RightLegVessels, "e",
         "囊腔内血流呈云雾状随动脉博动而往返流动，CDFI见囊腔内呈红蓝各半的旋流/稀疏血流，窦道内见鲜亮的红色和蓝色交替血流束，"
         "PW窦道内呈往返运动的双相血流频谱。\r\n",
         "    右动脉旁见一类圆形博动性囊样无回声区通过一欠光滑窦道与动脉相通，无回声区大小mmXmmXmm，囊壁为周围组织，"
         "囊腔内血流呈云雾状随动脉博动而往返流动。\r\n"},
        {RightLegVessels, "f",
         "收缩期摆动的方向指向假腔，CDFI真腔中血流正常/轻度紊乱，假腔内呈紊乱血流信号，假腔入口处血流收缩期由真腔流向假腔，"
         "舒张期由假腔流向真腔，PW真腔血流速度与正常基本相同，为层流频谱，假腔中血流缓慢/测不到血流信号，"
         "入口处探及收缩期由真腔流向假腔和舒张期由假腔流入真腔的血流频谱。\r\n",
         "    右动脉局部动脉壁内膜分离，分离的内膜呈线状回声将管腔分隔成真假两个腔，分离的内膜回声随心动周期不停地摆动，"
         "收缩期摆动的方向指向假腔。\r\n"},
        {RightLegVessels, "g",
         "连通动静脉，CDFI见色彩明亮的血流柱从动脉通过瘘口进入静脉，PW瘘口内呈收缩期大于舒张期的全心动周期连续性血流频谱，"
         "峰值流速cm/s。\r\n",
         "连通动静脉。\r\n"},
        {LeftLegVessels, "k",
         "以小腿下端及足背部为重。CDFI(完全栓塞时)病变处及其近端无彩色血流信号，PW病变区及其近、远端未取到血流频谱信号。"
         "//CDFI(部分栓塞时)于低、等回声团边缘或中间有条带状或点状彩色血流，血流束明显变细，粗细不一，"
         "PW非病变部位取样时可探及连续性血流频谱，不随呼吸运动而变化。\r\n    左下肢其他静脉",
         "以小腿下端及足背部为重。\r\n    左下肢其他静脉"},
        {LeftLegVessels, "l", "探头加压管腔不能被压瘪，CDFI病变区域内无明显血流信号//呈一侧充盈缺损样改变。\r\n",
         "探头加压管腔不能被压瘪。\r\n"},
        {LeftLegVessels, "h",
         "探头加压后管腔能被完全压瘪，CDFI增宽的静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验静脉内探及持续反流信号约秒。\r\n",
         "边缘较模糊，探头加压后管腔能被完全压瘪。\r\n"},
        {LeftLegVessels, "i", "其内可见扩张的浅静脉，挤压肢体近段/远段可见扩张的穿静脉内逆流信号显示。\r\n",
         "其内可见扩张的浅静脉。\r\n"},
    };
    checkCodeTable(rows);
}

} // namespace
} // namespace wolan::compose::test
