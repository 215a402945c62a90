// Findings phrases of the fetus: the fetal sections of 早中孕 and 中晚孕.
#include "compose/findings_phrases.h"

#include "compose/findings_phrase_support.h"

namespace wolan::compose {

using detail::cdfi;

namespace {

// Each builder gives every slot of the report (head, spine, heart and so on) a starting text, lets
// ticked codes replace or extend it, and joins the slots in a fixed order. The constants here hold
// wording that both builders share, and they end in a comma so the next slot can follow directly.
// Where several codes write one slot, the later block replaces or extends what the earlier one
// left, so moving a block changes the report.
const QString kFetusOpening = QStringLiteral("宫内可见1个胎儿，胎方位位，");
const QString kFetalDeathFluid = QStringLiteral("羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，");
const QString kFetalDeathPlacenta = QStringLiteral("胎盘肿胀厚达mm，");
const QString kFetalDeathHeart = QStringLiteral("胸廓塌陷，胎心胎动消失，");
const QString kFetalDeathHead = QStringLiteral("颅骨呈叠瓦状，双顶径mm，颅内结构不清，");
const QString kFetalDeathSkin = QStringLiteral("胸腹部及肢体皮下组织层呈双层回声，");
const QString kAbruptionPlacenta = QStringLiteral(
    "胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，");
const QString kAbruptionFluid = QStringLiteral("羊水深径mm，羊水指数mm，羊水中散在点状高回声，");
const QString kSpinaBifida = QStringLiteral("脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，");
const QString kGastroschisis = QStringLiteral("腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，");
const QString kAnencephaly = QStringLiteral("头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，");
const QString kSingleVentricle = QStringLiteral("心脏四腔结构消失，仅见一个心房一个心室，");

} // namespace

// Code letters have a meaning only within one builder: i is the spine here, but the placental edge
// in midLatePregnancyFindings.
FindingsPhrase earlyMidPregnancyFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString head = QStringLiteral("颅骨光环完整，双顶径mm，头围mm，");
    // Cord and cordNote start empty, so the cord is mentioned only when a, b or k writes to them.
    QString cord;
    QString spine = QStringLiteral("脊柱排列规整，头臀长mm，");
    QString heart = QStringLiteral("可见胎心博动及胎动，心率次/分，律齐，");
    QString abdomen = QStringLiteral("腹部未见明显异常回声，");
    QString placenta = QStringLiteral("胎盘0级附着于壁，厚mm，");
    QString fluid = QStringLiteral("羊水深径mm，");
    QString cordNote;

    if (ticked(codes, 'a'))
        cord = QStringLiteral("可见脐带绕颈圈，");
    if (ticked(codes, 'b')) {
        cordNote = cdfi(type, QStringLiteral("CDFI仅见一条脐动脉一条脐静脉。"),
                        QStringLiteral("脐带仅见一条脐动脉一条脐静脉。"));
        phrase.ownFlow = true;
    }
    // Codes c, e and d append to the normal placenta sentence, so they can all appear together, in
    // that order.
    if (ticked(codes, 'c'))
        placenta += QStringLiteral("胎盘下缘达到\\覆盖宫颈内口，");
    if (ticked(codes, 'e'))
        placenta += QStringLiteral("胎盘侧局部呈柱状体样横越羊膜腔与对侧胎盘相连，柱体内部回声与胎盘实质回声相似，");
    if (ticked(codes, 'd')) {
        placenta += kAbruptionPlacenta;
        // Assigned, not appended: the abruption wording brings its own depth, and appending would
        // give the depth twice.
        fluid = kAbruptionFluid;
    }
    if (ticked(codes, 'f'))
        head = QStringLiteral("颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，");
    if (ticked(codes, 'g'))
        head = kAnencephaly;
    if (ticked(codes, 'h')) {
        heart = kSingleVentricle + cdfi(type, QStringLiteral("CDFI只显示一条房室血流，")) + QStringLiteral("心率次/分，律齐，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'i'))
        spine = kSpinaBifida;
    if (ticked(codes, 'j'))
        abdomen = kGastroschisis;
    // Fetal death comes last because it must override what d, f, g, h and j wrote. Cord, spine and
    // femur are left alone, so i with k still reports the spine mass.
    if (ticked(codes, 'k')) {
        if (type == ReportType::ColourDoppler)
            cordNote = QStringLiteral("未探及脐带血流信号。");
        fluid = kFetalDeathFluid;
        placenta = kFetalDeathPlacenta;
        abdomen = kFetalDeathSkin;
        heart = kFetalDeathHeart;
        head = kFetalDeathHead;
    }

    // Only the last character is closed: the text keeps its inner stops.
    QString text = kFetusOpening + head + cord + spine + QStringLiteral("股骨长mm，") + heart + abdomen + placenta + fluid
        + cordNote;
    // Without a cord note the text ends in the comma of the fluid slot, and that comma becomes the
    // stop. A cord note's own final stop is simply replaced. The opening is never empty, so the
    // index is valid.
    text.replace(text.size() - 1, 1, detail::kFullStop);
    phrase.text = text;
    return phrase;
}

FindingsPhrase midLatePregnancyFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString head = QStringLiteral("颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，");
    QString lip;
    QString cord = QStringLiteral("无脐带绕颈，");
    QString spine = QStringLiteral("脊柱连续整齐，");
    QString femur = QStringLiteral("股骨长mm，");
    QString heart = QStringLiteral("四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，");
    QString abdomen = QStringLiteral("腹壁完整，肝脏、胃泡、肾、膀胱可见，");
    QString placenta = QStringLiteral("胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，");
    QString fluid = QStringLiteral("羊水深径mm，羊水指数mm，");
    QString cordNote = QStringLiteral("脐带可见2根脐动脉及1根脐静脉")
        + cdfi(type, QStringLiteral("，脐动脉血流S/D=。"), QStringLiteral("。"));

    if (ticked(codes, 'a'))
        cord = QStringLiteral("脐带绕颈圈，");
    if (ticked(codes, 'b')) {
        cordNote = QStringLiteral("脐带横切面呈“吕”字形，")
            + cdfi(type, QStringLiteral("CDFI仅见一条脐动脉一条脐静脉，脐动脉血流S/D=，"));
        phrase.ownFlow = true;
    }
    // Placenta position; a low-lying placenta keeps the default sentence,
    // which gives the distance of its lower edge from the internal os.
    if (ticked(codes, 'f'))
        placenta = QStringLiteral("胎盘位于子宫壁，厚mm，成熟度级，下缘紧靠子宫颈内口，未覆盖子宫颈内口，");
    // Codes f, g and h each assign the whole sentence, so the last one ticked in this order wins:
    // f with h gives only the h wording. Codes i, j and k then append to the winner, so they must
    // stay below.
    if (ticked(codes, 'g'))
        placenta = QStringLiteral("胎盘位于子宫壁，厚mm，成熟度级，胎盘部分实质回声覆盖子宫颈内口，");
    if (ticked(codes, 'h'))
        placenta = QStringLiteral("胎盘位于子宫下段，厚mm，成熟度级，胎盘实质回声完全覆盖子宫颈内口，");
    if (ticked(codes, 'i'))
        placenta += QStringLiteral("胎盘边缘呈环状/片/柱状突向羊膜腔，胎盘边缘突起处的内部回声与胎盘实质回声相似，");
    if (ticked(codes, 'j')) {
        placenta += QStringLiteral("胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，")
            + cdfi(type, QStringLiteral("内未见血流信号，")) + QStringLiteral("胎盘后间隙消失，胎盘附着处子宫肌层菲薄/消失，")
            + cdfi(type, QStringLiteral("血流信号丰富，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'k')) {
        placenta += kAbruptionPlacenta;
        fluid = kAbruptionFluid;
    }
    if (ticked(codes, 'l'))
        lip = QStringLiteral("面部冠状切面见唇弓回声中断，呈溃堤状，上唇结节回声消失，");
    if (ticked(codes, 'm'))
        head = QStringLiteral("颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室扩大，脑组织受压，脑室率>0.5，");
    if (ticked(codes, 'n'))
        head = QStringLiteral("颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室无扩张，两侧小脑半球分开，蚓部缺如，"
                              "颅后窝池明显增大，第四脑室增大，两者呈管状连通，");
    if (ticked(codes, 'o'))
        head = QStringLiteral("颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，头围mm，脑中线居中，"
                              "侧脑室未见扩张，");
    // Last of the head codes m to p, so it wins over them; only v and w can still replace it.
    if (ticked(codes, 'p'))
        head = kAnencephaly;
    if (ticked(codes, 'q')) {
        heart = kSingleVentricle + cdfi(type, QStringLiteral("CDFI只显示一条房室血流，"))
            + QStringLiteral("心率次/分，律齐，双侧胎肺呈均匀中等回声，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'r'))
        spine = kSpinaBifida;
    if (ticked(codes, 's'))
        abdomen = kGastroschisis;
    if (ticked(codes, 't'))
        abdomen += QStringLiteral("左上腹见两个相通的无回声区，大小分别为mmXmm、mmXmm，");
    if (ticked(codes, 'u'))
        abdomen += QStringLiteral("腹腔见肠袢扩张内径大于23mm，");
    if (ticked(codes, 'c'))
        abdomen += QStringLiteral("右肾窦分离mm，");
    if (ticked(codes, 'd'))
        abdomen += QStringLiteral("左肾窦分离mm，");
    // The circumference follows the codes that append to the abdomen. With s and t the slot reads:
    // open abdominal wall, two fluid areas, circumference. Only s replaces the normal abdomen; t,
    // u, c and d extend it.
    abdomen += QStringLiteral("腹围mm，");
    if (ticked(codes, 'v')) {
        femur = QStringLiteral("四肢长骨明显缩短，股骨长约mm，肱骨长约mm，胸围明显缩小，约mm，");
        abdomen.prepend(QStringLiteral("腹部明显膨隆，"));
        head = QStringLiteral("颅骨光环增大，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，");
    }
    if (ticked(codes, 'w')) {
        // Prepended, unlike in the early report where the skin sentence replaces the abdomen, so
        // the other abdominal findings and the circumference stay.
        abdomen.prepend(kFetalDeathSkin);
        cordNote = cdfi(type, QStringLiteral("脐带未探及血流信号。"), QStringLiteral("脐带可见2根脐动脉及1根脐静脉。"));
        fluid = kFetalDeathFluid;
        placenta = kFetalDeathPlacenta;
        heart = kFetalDeathHeart;
        head = kFetalDeathHead;
    }

    // No final character needs closing here, since the fixed last sentence brings its own full
    // stop.
    phrase.text = kFetusOpening + head + lip + cord + spine + femur + heart + abdomen + placenta + fluid + cordNote
        + QStringLiteral("受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。");
    return phrase;
}

} // namespace wolan::compose
