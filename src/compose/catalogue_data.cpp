// The catalogue as data: one row per organ box in organ-index order, and
// the disease lists in the order the disease box shows them. A disease's
// code is its list position in the code alphabet, so the order here is
// what every composer's codes mean.
#include "compose/catalogue_data.h"

#include <iterator>

namespace wolan::compose::detail {
namespace {

// Shared by both eyes, so the texts name no side; the side comes from the box's row in kBoxes.
constexpr const char* kEyeDiseases[] = {
    "白内障", "晶状体半脱位", "晶状体完全脱位", "玻璃体出血", "玻璃体机化膜", "玻璃体部分后脱离", "玻璃体完全后脱离", "玻璃体脓肿",
    "部分性视网膜脱离", "完全性视网膜脱离", "脉络膜脱离", "视网膜母细胞瘤", "脉络膜黑色素瘤",
};
// Positions 1 to 7 are the right side and 8 to 14 their left counterparts in the same order, so
// adding 7 changes the side. From 15 on, right and left alternate instead: 15 and 16 are one
// finding, 17 and 18 another.
constexpr const char* kCarotidDiseases[] = {
    "右颈动脉IMT增厚", "右颈A内膜粗糙", "右颈总动脉斑块", "右颈内动脉斑块", "右颈外动脉斑块", "右椎动脉发育细小", "右椎动脉扭曲",
    "左颈动脉IMT增厚", "左颈A内膜粗糙", "左颈总动脉斑块", "左颈内动脉斑块", "左颈外动脉斑块", "左椎动脉发育细小", "左椎动脉扭曲",
    "右椎动脉斑块", "左椎动脉斑块", "右锁骨下动脉盗血", "左锁骨下动脉盗血",
};
constexpr const char* kThyroidDiseases[] = {
    "单纯性甲状腺肿", "结节性甲状腺肿", "毒性弥漫性甲状腺肿", "亚急性甲状腺炎", "慢性淋巴性甲状腺炎", "甲状腺囊肿", "甲状腺腺瘤", "甲状腺癌",
};
// Runs in step with kLeftBreastDiseases: a finding has the same position on both sides, so code
// 'l' (12) is 右乳腺癌 here and 左乳腺癌 there. The first three texts name no side.
constexpr const char* kRightBreastDiseases[] = {
    "乳腺小叶增生", "纤维腺病型增生", "硬化腺病型增生", "右乳腺囊性增生", "右乳腺实性结节", "右乳腺炎", "右浆细胞乳腺炎", "右乳腺脓肿",
    "右乳腺囊肿", "右乳腺积乳囊肿", "右乳腺纤维腺瘤", "右乳腺癌", "右乳腺淋巴瘤",
};
constexpr const char* kLeftBreastDiseases[] = {
    "乳腺小叶增生", "纤维腺病型增生", "硬化腺病型增生", "左乳腺囊性增生", "左乳腺实性结节", "左乳腺炎", "左浆细胞乳腺炎", "左乳腺脓肿",
    "左乳腺囊肿", "左乳腺积乳囊肿", "左乳腺纤维腺瘤", "左乳腺癌", "左乳腺淋巴瘤",
};
// This single general entry, with code 'a', is enough to make hasDiseaseList true for the heart.
constexpr const char* kHeartDiseases[] = {
    "心脏疾病通用模板",
};
constexpr const char* kLiverDiseases[] = {
    "肝增大", "脂肪肝", "非均匀性脂肪肝", "肝淤血", "肝囊肿", "血管瘤", "肝内钙化", "肝内胆管结石", "左右肝管结石", "肝外胆管结石",
    "肝外胆管蛔虫", "肝内胆管扩张", "肝外胆管扩张", "肝脓肿早期", "肝脓肿不全液化", "肝脓肿完全液化", "肝炎性假瘤", "局灶性增生", "慢性肝病",
    "肝硬化", "肝腺瘤", "肝细胞癌", "肝胆管癌", "肝转移癌", "壶腹部癌",
};
// The last two items say that the gallbladder was not shown or not found, so an item is not
// necessarily a disease.
constexpr const char* kGallbladderDiseases[] = {
    "胆囊增大", "囊壁水肿", "急性胆囊炎", "慢性胆囊炎", "胆囊沉积物", "胆囊结石", "泥沙样结石", "胆囊充满结石", "胆囊壁结石", "胆囊息肉",
    "胆囊腺肌增生症", "胆囊腺瘤", "胆囊癌", "餐后胆囊未显示", "胆囊未探及",
};
constexpr const char* kPancreasDiseases[] = {
    "水肿型胰腺炎", "坏死型胰腺炎", "慢性胰腺炎", "局限性胰腺炎", "胰腺结石", "胰腺真性囊肿", "胰腺假性囊肿", "胰腺癌", "胰岛素瘤",
    "胰腺未显示",
};
constexpr const char* kSpleenDiseases[] = {
    "脾肿大", "脾静脉扩张", "脾钙化", "脾囊肿", "脾实质性占位", "副脾", "异位脾", "脾梗死", "包膜下脾破裂", "中央型脾破裂",
    "真性脾破裂", "脾未显示", "脾未探及",
};
// Matches kLeftKidneyDiseases position by position. 急性肾衰竭, at 22 in both, has the same text on
// either side, so there the text alone does not tell which kidney is meant.
constexpr const char* kRightKidneyDiseases[] = {
    "右输尿管结石", "右输尿管末端结石", "右输尿管扩张", "右肾轻度积液", "右肾中度积液", "右肾重度积液", "右肾结石", "右肾囊肿",
    "右肾盂旁囊肿", "右肾多囊肾", "右肾钙化灶", "右肾钙乳症", "右肾海绵肾", "右肾错构瘤", "右肾细胞癌", "右肾盂癌", "右肾结核",
    "右肾实质挫伤", "右肾部分裂伤", "右肾全层裂伤", "右肾重复肾", "急性肾衰竭", "右肾小", "右肾未探及",
};
constexpr const char* kLeftKidneyDiseases[] = {
    "左输尿管结石", "左输尿管末端结石", "左输尿管扩张", "左肾轻度积液", "左肾中度积液", "左肾重度积液", "左肾结石", "左肾囊肿",
    "左肾盂旁囊肿", "左肾多囊肾", "左肾钙化灶", "左肾钙乳症", "左肾海绵肾", "左肾错构瘤", "左肾细胞癌", "左肾盂癌", "左肾结核",
    "左肾实质挫伤", "左肾部分裂伤", "左肾全层裂伤", "左肾重复肾", "急性肾衰竭", "左肾小", "左肾未探及",
};
constexpr const char* kBladderDiseases[] = {
    "膀胱高度充盈", "膀胱结石", "输尿管末端囊肿", "膀胱憩室", "膀胱血凝块", "膀胱小梁形成", "膀胱颈肥厚", "腺性膀胱炎", "膀胱癌",
    "膀胱未显示",
};
constexpr const char* kProstateDiseases[] = {
    "急性前列腺炎", "慢性前列腺炎", "前列腺增生", "前列腺钙化灶", "前列腺结石", "尿道前列腺部结石", "前列腺囊肿", "前列腺癌",
    "前列腺未显示",
};
// Seven right items, then the same seven for the left: 右精囊结石 is position 3 ('c') and 左精囊结石 is 3 +
// 7 = 10 ('j').
constexpr const char* kSeminalVesiclesDiseases[] = {
    "急性右精囊炎", "慢性右精囊炎", "右精囊结石", "右精囊囊肿", "右精囊肿瘤", "右精囊发育不良", "右精囊未探及", "急性左精囊炎",
    "慢性左精囊炎", "左精囊结石", "左精囊囊肿", "左精囊肿瘤", "左精囊发育不良", "左精囊未探及",
};
// Either testis gives the same text for the same code, so only the box, through sideOf, tells the
// two apart.
constexpr const char* kTestisDiseases[] = {
    "睾丸炎", "睾丸鞘膜积液", "睾丸扭转", "附睾丸炎", "精索静脉曲张",
};
constexpr const char* kStomachDiseases[] = {
    "胃下垂", "急性糜烂性胃炎", "慢性浅表性胃炎", "慢性萎缩性胃炎", "慢性肥厚性胃炎", "十二指肠球炎", "胃溃疡", "十二指肠溃疡", "胃息肉",
    "贲门癌", "胃体癌", "幽门管癌", "胃间质瘤", "胃底静脉曲张",
};
constexpr const char* kIntestineDiseases[] = {
    "空肠梗阻", "回肠梗阻", "结肠梗阻", "肠套叠", "大肠癌", "系膜淋巴结肿大",
};
constexpr const char* kAppendixDiseases[] = {
    "单纯性阑尾炎", "化脓性阑尾炎", "坏疽性阑尾炎", "阑尾周围脓肿", "阑尾粪石",
};
// A text may stand elsewhere in another list: 子宫直肠窝积液 is 24 ('x') here, 11 ('k') in
// kVeryEarlyPregnancyDiseases and 9 ('i') in kEarlyPregnancyDiseases. A code therefore has a
// meaning only together with its box.
constexpr const char* kUterusDiseases[] = {
    "双子宫", "双角子宫", "纵隔子宫", "宫内节育环", "节育环下移", "节育环嵌顿", "宫颈囊肿", "浆膜下肌瘤", "肌壁间肌瘤", "粘膜下肌瘤",
    "子宫多发肌瘤", "子宫腺肌症", "子宫内膜增厚", "子宫内膜息肉", "子宫内膜癌", "完全性葡萄胎", "侵袭性葡萄胎", "绒毛膜癌", "宫颈癌",
    "宫颈残端", "子宫全切术后", "幼稚子宫", "始基子宫", "子宫直肠窝积液", "子宫附件显示不清",
};
constexpr const char* kAdnexaDiseases[] = {
    "卵泡囊肿", "黄体囊肿", "多囊卵巢", "黄素囊肿", "巧克力囊肿", "卵巢冠囊肿", "浆液性囊腺瘤", "浆液性乳头状囊腺瘤", "浆液性囊腺癌",
    "粘液性囊腺瘤", "粘液性囊腺癌", "囊性畸胎瘤", "实质性肿瘤", "未破裂宫外孕", "已破裂宫外孕", "显示不清",
};
constexpr const char* kVeryEarlyPregnancyDiseases[] = {
    "双子宫", "双角子宫", "纵隔子宫", "浆膜下肌瘤", "肌壁间肌瘤", "宫颈囊肿", "宫内节育环", "节育环下移", "双孕囊", "孕囊旁积液",
    "子宫直肠窝积液",
};
// The first eight items equal those of kVeryEarlyPregnancyDiseases; from position 9 on the two
// lists differ, so codes from 'i' onward do not carry over.
constexpr const char* kEarlyPregnancyDiseases[] = {
    "双子宫", "双角子宫", "纵隔子宫", "浆膜下肌瘤", "肌壁间肌瘤", "宫颈囊肿", "宫内节育环", "节育环下移", "子宫直肠窝积液", "双孕囊双胎",
    "单孕囊双胎", "孕囊旁积液", "难免流产", "不全流产", "胚胎停止发育", "过期流产",
};
constexpr const char* kEarlyMidPregnancyDiseases[] = {
    "脐带绕颈", "单脐动脉", "胎盘前置状态", "胎盘早剥", "轮状胎盘", "脑膨出", "无脑儿", "单腔心", "脊柱裂", "腹裂", "胎死宫内",
};
// Codes do not carry over from kEarlyMidPregnancyDiseases either: 胎死宫内 is 'k' (11) there and 'w'
// (23) here. The dash in the Dandy－Walker item is a full-width character, so comparing with an
// ASCII hyphen does not match.
constexpr const char* kMidLatePregnancyDiseases[] = {
    "脐带绕颈", "单脐动脉", "右肾窦分离", "左肾窦分离", "低置胎盘", "边缘性前置胎盘", "部分性前置胎盘", "中央性前置胎盘", "轮状胎盘",
    "胎盘植入", "胎盘早剥", "唇裂", "脑积液", "Dandy－Walker综合征", "脑膨出", "无脑儿", "单腔心", "脊柱裂", "腹裂",
    "十二指肠闭锁", "结肠扩张", "致死性软骨发育不全", "胎死宫内",
};
constexpr const char* kLegVesselDiseases[] = {
    "动脉硬化闭塞症", "闭塞性脉管炎", "急性动脉栓塞", "真性动脉瘤", "假性动脉瘤", "夹层动脉瘤", "动静脉瘘", "深静脉瓣功能不全",
    "穿静脉瓣功能不全", "浅静脉瓣功能不全", "深静脉血栓形成", "血栓性静脉炎",
};
// With 27 items this is the longest list and the only one to run past 'z': 股疝, at 27, has the code
// '0'. A list has to stay within 63 items, because diseaseCode gives a null QChar beyond that.
constexpr const char* kBodySurfaceDiseases[] = {
    "淋巴结反应性增生", "急性淋巴结炎", "慢性淋巴结增生", "淋巴结结核", "霍奇金氏病", "非霍奇金淋巴瘤", "淋巴结转移癌", "腘窝囊肿",
    "滑膜/腱鞘囊肿", "软组织脂肪瘤", "软组织血管瘤", "软组织纤维瘤", "弹力纤维瘤", "神经纤维瘤", "神经鞘瘤", "皮脂腺囊肿", "表皮样囊肿",
    "假性动脉瘤", "软组织炎症", "软组织脓肿", "软组织血肿", "软组织淋巴水肿", "男性乳腺增生", "女童乳腺发育", "腹股沟斜疝", "腹股沟直疝", "股疝",
};

// The disease spans view the arrays above, and {} makes an empty one, for which diseaseCount
// returns 0. Control names are stored because they do not always follow the caption: 胸腔积液 goes
// with 胸水选择框. Captions and control names must each stay unique, since the reverse lookups return
// the first match.
constexpr BoxEntry kBoxes[kBoxCount] = {
    {RightEye, "右眼", "右眼选择框", Pair::Eyes, Side::Right, kEyeDiseases},
    {LeftEye, "左眼", "左眼选择框", Pair::Eyes, Side::Left, kEyeDiseases},
    {Carotid, "颈动脉", "颈动脉选择框", Pair::None, Side::BothInOneList, kCarotidDiseases},
    {Thyroid, "甲状腺", "甲状腺选择框", Pair::None, Side::None, kThyroidDiseases},
    {RightBreast, "右乳房", "右乳房选择框", Pair::Breasts, Side::Right, kRightBreastDiseases},
    {LeftBreast, "左乳房", "左乳房选择框", Pair::Breasts, Side::Left, kLeftBreastDiseases},
    {Heart, "心脏", "心脏选择框", Pair::None, Side::None, kHeartDiseases},
    {Liver, "肝脏", "肝脏选择框", Pair::None, Side::None, kLiverDiseases},
    {Gallbladder, "胆囊", "胆囊选择框", Pair::None, Side::None, kGallbladderDiseases},
    {Pancreas, "胰腺", "胰腺选择框", Pair::None, Side::None, kPancreasDiseases},
    {Spleen, "脾脏", "脾脏选择框", Pair::None, Side::None, kSpleenDiseases},
    {RightKidney, "右肾", "右肾选择框", Pair::Kidneys, Side::Right, kRightKidneyDiseases},
    {LeftKidney, "左肾", "左肾选择框", Pair::Kidneys, Side::Left, kLeftKidneyDiseases},
    {Bladder, "膀胱", "膀胱选择框", Pair::None, Side::None, kBladderDiseases},
    {Prostate, "前列腺", "前列腺选择框", Pair::None, Side::None, kProstateDiseases},
    {SeminalVesicles, "精囊", "精囊选择框", Pair::None, Side::BothInOneList, kSeminalVesiclesDiseases},
    {RightTestis, "右睾丸", "右睾丸选择框", Pair::Testes, Side::Right, kTestisDiseases},
    {LeftTestis, "左睾丸", "左睾丸选择框", Pair::Testes, Side::Left, kTestisDiseases},
    {Stomach, "胃", "胃选择框", Pair::None, Side::None, kStomachDiseases},
    {Intestine, "肠", "肠选择框", Pair::None, Side::None, kIntestineDiseases},
    {Appendix, "阑尾", "阑尾选择框", Pair::None, Side::None, kAppendixDiseases},
    {Uterus, "子宫", "子宫选择框", Pair::None, Side::None, kUterusDiseases},
    {RightAdnexa, "右附件", "右附件选择框", Pair::Adnexa, Side::Right, kAdnexaDiseases},
    {LeftAdnexa, "左附件", "左附件选择框", Pair::Adnexa, Side::Left, kAdnexaDiseases},
    {Ovulation, "测排卵", "排卵选择框", Pair::None, Side::None, {}},
    {VeryEarlyPregnancy, "早早孕", "早早孕选择框", Pair::None, Side::None, kVeryEarlyPregnancyDiseases},
    {EarlyPregnancy, "早孕", "早孕选择框", Pair::None, Side::None, kEarlyPregnancyDiseases},
    {EarlyMidPregnancy, "早中孕", "早中孕选择框", Pair::None, Side::None, kEarlyMidPregnancyDiseases},
    {MidLatePregnancy, "中晚孕", "中晚孕选择框", Pair::None, Side::None, kMidLatePregnancyDiseases},
    {RightLegVessels, "右腿血管", "右腿选择框", Pair::LegVessels, Side::Right, kLegVesselDiseases},
    {LeftLegVessels, "左腿血管", "左腿选择框", Pair::LegVessels, Side::Left, kLegVesselDiseases},
    {BodySurface, "体表检查", "体表选择框", Pair::None, Side::None, kBodySurfaceDiseases},
    {PleuralEffusion, "胸腔积液", "胸水选择框", Pair::None, Side::None, {}},
    {Ascites, "腹腔积液", "腹水选择框", Pair::None, Side::None, {}},
};

static_assert(std::size(kBoxes) == kBoxCount);

// Row i must hold box i + 1. A swapped row fails the check, and so does a missing one: the array
// has a fixed size, so its last row would be zero-filled, and box 0 is not 34.
constexpr bool rowsInBoxOrder()
{
    for (int i = 0; i < kBoxCount; ++i) {
        if (kBoxes[i].box != kFirstBox + i)
            return false;
    }
    return true;
}
static_assert(rowsInBoxOrder(), "boxEntry() indexes the table by box value");

} // namespace

const BoxEntry& boxEntry(Box box)
{
    // There is no range check here. LeftKidney, 13, reads row 12; the row is static data, so the
    // reference stays valid for the whole run.
    return kBoxes[box - kFirstBox];
}

} // namespace wolan::compose::detail
