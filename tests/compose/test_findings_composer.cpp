// The findings composer: the order of the organs, the normal descriptions,
// the joining of paired organs, the closing CDFI sentence, the fluid and
// leg-vessel sections and the fetal and maternal assembly.
#include "compose/findings_composer.h"
#include "compose/findings_phrases.h"

#include "conclusion_case.h"
#include "findings_case.h"

namespace wolan::compose::test {
namespace {

// The rows expect this sentence under kColour only. It follows the ordinary organs but goes before
// pleural effusion, ascites and body surface, so text added after those three must not be placed
// ahead of it.
const std::string kClosing = "CDFI：上述脏器未探及异常血流信号。";
// Measurements are left as a bare "mm" with no number in front. The sentence has no CDFI words, so
// it is the same under both report types and a normal liver calls for kClosing in a colour report.
const std::string kLiver =
    "肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝内管状结构无扩张，门脉主干内径mm，肝外胆管内径mm。";
const std::string kGallbladder = "胆囊形态大小正常，壁薄光滑，胆汁透声性好，囊腔内未见异常回声。";
const std::string kPancreas = "胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。";
const std::string kSpleen = "脾脏形态大小正常，厚径mm,长径mm，实质回声均匀，脾门处脾静脉内径未见增宽。";
const std::string kStomach =
    "胃饮水600ml扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，"
    "未见明显肿块和溃疡灶，胃小弯高于脐，胃蠕动正常，幽门开放自然，十二指肠球形态大小及内部回声未见异常。";
const std::string kThyroid = "甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，未见占位性病变。";
const std::string kBladder = "膀胱充盈，壁光滑连续，腔内未见异常回声。";
const std::string kProstate = "前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常。";
const std::string kVesicles = "精囊位于前列腺基底部后外侧膀胱后方，呈梭形低回声囊样结构，大小正常，囊壁光滑完整。";
const std::string kAppendix = "右下腹扫查未见典型阑尾肿大声像，肠管未见扩张，肠蠕动可。";
const std::string kIntestine = "肠区扫查未见明显异常声像。";
// Equal, character for character, to the opening, shape, wall and cavity slots of the uterus tests
// in test_findings_gynaecology.cpp, joined and closed with a full stop. A wording change there has
// to be made here as well.
const std::string kUterus = "子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，宫腔线居中，内膜厚mm。";
// Not the text that the coded phrases start from: those add a clause about the uterine wall and
// word the sac differently. The normal and the coded wording therefore have to be kept up
// separately.
const std::string kVeryEarly = "子宫增大，大小mmXmmXmm，宫内见一mmXmmXmm囊状暗区，囊壁厚呈高回声，其内未见胎芽及卵黄囊。";
// Here too the normal text lacks the uterine wall clause that the coded early pregnancy phrases
// put between the uterus size and the sac.
const std::string kEarly =
    "子宫增大，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。";
const std::string kOvulation = "双侧卵巢可见大小不等的卵泡回声，右侧卵巢最大卵泡mmXmm，左侧卵巢最大卵泡mmXmm。";
const std::string kPleural =
    "胸腔/肺底/肋膈角探及片状无回声区，范围mmXmmXmm，内部透声好。标记穿刺点进针深度不宜超过皮下mm。";
const std::string kAscites =
    "腹部探及片状无回声区，范围mmXmmXmm，内部透声好，可见肠管飘浮其间。标记穿刺点进针深度不宜超过皮下mm。";
// Left without final punctuation because the ending depends on the report type: a comma and a CDFI
// clause under kColour, a plain full stop under kBMode.
const std::string kHeartText =
    "心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，心包腔未见异常";
// Open-ended like the heart text. A normal carotid description is also followed by a line break,
// even when nothing comes after it.
const std::string kCarotidText =
    "双侧颈总动脉、颈内动脉及颈外动脉和椎动脉走行正常，管腔内径测值正常，管壁光滑，内中膜不厚，管腔内未见明显异常回声";
// Starts with the full stop that ends kCarotidText, so the two are joined with nothing between
// them. kEyeFlow, by contrast, continues its sentence with a comma.
const std::string kCarotidFlow =
    "。CDFI双侧颈动脉、椎动脉彩色血流充盈良好，频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。";
// Holds no side word, so 双眼, 右眼 or 左眼 can go in front. It does not fit an eye examined alone,
// because that sentence names the side a second time before 层次清晰; those rows spell the text out.
const std::string kEyeRest = "大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰";
const std::string kEyeFlow = "，CDFI眼球壁无血流信号，视网膜中央动静脉可见。";
// Takes 右侧 or 左侧 in front when both breasts are ticked, but only 右 or 左 when one is examined
// alone. The joined form for two normal breasts begins 双乳, not 双乳房, and is therefore written out
// in its row.
const std::string kBreast =
    "乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。";
// The side is named twice, for the kidney and for the ureter, so each side has a whole sentence of
// its own instead of a shared text with a prefix.
const std::string kRightKidney =
    "右肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。右输尿管无扩张。";
const std::string kLeftKidney =
    "左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。左输尿管无扩张。";
// Used with 右侧, 左侧 or 双侧 in front. The coded testis text says 细密均匀 where this one says 细密，分布均匀, so
// the two cannot share a constant.
const std::string kTestis =
    "睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。";
// Has no flow words, so it serves both report types, and a normal organ of the mother after it
// still gets the closing sentence in a colour report.
const std::string kEarlyMidFetus =
    "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，股骨长mm，可见胎心博动及胎动，"
    "心率次/分，律齐，胎盘0级附着于壁，厚mm，羊水深径mm。";
// Stops after the cord vessels without punctuation, because the colour text goes on with the S/D
// ratio while the B-mode text ends the sentence there.
const std::string kMidLateFetusBody =
    "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，"
    "脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，"
    "腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉";
const std::string kFetalLimits = "受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。";
// The S/D clause means that the normal fetal text itself speaks of flow. That is why the row with
// the liver expects no kClosing, unlike the early-mid row.
const std::string kMidLateColour = kMidLateFetusBody + "，脐动脉血流S/D=。" + kFetalLimits;
const std::string kMidLateB = kMidLateFetusBody + "。" + kFetalLimits;

// Gives two lines, arteries then veins, each indented by four spaces and starting with the side
// word; legs("双侧") names 双侧 on both. There is a line break between them but none at the end, so
// callers add their own separator. The CDFI words stay in B-mode reports too.
std::string legs(const std::string& side)
{
    return "    " + side
        + "股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，"
          "CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n    "
        + side
        + "股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，"
          "探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";
}

// A builder's sentence, as the phrase tables check it.
std::string built(Box box, const char* codes, ReportType type, const char* side = "")
{
    // Expected text comes from the same builder that the composer rows rely on, so these rows
    // check order, joining and punctuation, while the builder's wording is checked by the phrase
    // tables. Only the text is taken: the own-flow and bilateral marks are dropped, and each row
    // has to spell out their effect on kClosing and the side words.
    return findingsPhrase(box, QString::fromUtf8(codes), type, QString::fromUtf8(side)).text.toStdString();
}

struct FindingsComposerCase {
    const char* what;
    // Order matters in two ways. Organs are often listed against their report order to show that
    // it has no influence, while the letters inside one code string keep their order, which the
    // testis rows depend on.
    std::vector<Tick> ticks;
    ReportType type;
    // The complete report text, line breaks included. An empty string means that nothing at all
    // may be written, not even the closing sentence.
    std::string findings;
};

// Takes a span so that each test can pass a local array of its own length. The check does not
// abort, so one failing row does not hide the rows after it.
void checkComposer(std::span<const FindingsComposerCase> rows)
{
    for (const FindingsComposerCase& row : rows) {
        // The report type is part of the trace because several rows share one description, such as
        // "liver and gallbladder", and differ only in kColour or kBMode.
        SCOPED_TRACE(std::string(row.what) + " " + typeName(row.type));
        const QString text = composeFindings(selectionOf(row.ticks), row.type);
        // An exact comparison: a missing \r, a lost space of the indent or an ASCII comma in place
        // of the full-width one fails the row.
        EXPECT_EQ(text.toStdString(), row.findings) << "got: " << text.toStdString();
    }
}

// Two conditions must hold in a colour report: an organ that calls for the sentence was described,
// and no ordinary organ's text speaks of flow itself. One such text is enough to suppress it:
// liver e with a normal spleen ends on kSpleen, while liver g, which has no flow clause, is
// followed by kClosing.
TEST(FindingsComposer, ClosingSentenceOnlyWhereNoOrganSpeaksOfFlow)
{
    // An organ that could not be shown is neutral. Pancreas j alone gets no closing sentence, yet
    // beside a normal liver the sentence is written as usual. The same holds for bladder j alone.
    // Uterus y differs: its sentence replaces adnexa and ovulation but still takes kClosing.
    const FindingsComposerCase rows[] = {
        {"nothing examined", {}, kColour, ""},
        {"nothing examined", {}, kBMode, ""},
        {"appendix alone does not call for it", {{Appendix}}, kColour, kAppendix},
        {"liver and gallbladder", {{Gallbladder}, {Liver}}, kColour, kLiver + kGallbladder + kClosing},
        {"liver and gallbladder", {{Gallbladder}, {Liver}}, kBMode, kLiver + kGallbladder},
        {"the normal heart speaks of flow", {{Liver}, {Heart}}, kColour,
         kHeartText + "，CDFI各瓣口未探及异常血流信号。" + kLiver},
        {"the normal heart speaks of flow", {{Liver}, {Heart}}, kBMode, kHeartText + "。" + kLiver},
        {"pancreas not shown, alone", {{Pancreas, "j"}}, kColour, "胰腺因胃肠气干扰未显示。"},
        {"pancreas not shown beside the liver", {{Pancreas, "j"}, {Liver}}, kColour,
         kLiver + "胰腺因胃肠气干扰未显示。" + kClosing},
        {"pancreas with a finding", {{Pancreas, "e"}}, kColour, built(Pancreas, "e", kColour) + kClosing},
        {"bladder not shown, alone", {{Bladder, "j"}}, kColour, "膀胱无尿未显示。"},
        {"normal bladder", {{Bladder}}, kColour, kBladder + kClosing},
        {"a lesion with its own clause", {{Liver, "e"}, {Spleen}}, kColour, built(Liver, "e", kColour) + kSpleen},
        // The mark does not depend on the report type.
        {"a lesion with its own clause", {{Liver, "e"}, {Spleen}}, kBMode, built(Liver, "e", kBMode) + kSpleen},
        {"a code without a clause", {{Liver, "g"}}, kColour, built(Liver, "g", kColour) + kClosing},
        {"the appendix with codes speaks of flow", {{Appendix, "a"}, {Liver}}, kColour,
         kLiver + built(Appendix, "a", kColour)},
        {"the normal carotid speaks of flow", {{Carotid}, {Thyroid}}, kColour, kCarotidText + kCarotidFlow + "\r\n" + kThyroid},
        {"the normal carotid", {{Carotid}}, kBMode, kCarotidText + "。\r\n"},
        {"the fluids come after the closing sentence", {{Ascites}, {PleuralEffusion}, {Stomach}}, kColour,
         kStomach + kClosing + kPleural + kAscites},
        {"fluids alone", {{Ascites}}, kColour, kAscites},
        {"body surface after the closing sentence", {{BodySurface, "a"}, {Liver}}, kColour,
         kLiver + kClosing + built(BodySurface, "a", kColour)},
        {"normal body surface", {{BodySurface}}, kColour,
         "肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位，CDFI未见异常血流信号。"},
        {"normal body surface", {{BodySurface}}, kBMode, "肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位。"},
        {"uterus not assessable", {{Uterus, "y"}, {RightAdnexa}, {Ovulation}}, kColour,
         "膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。" + kClosing},
    };
    checkComposer(rows);
}

// The sequence comes from the composer, not from the ticks: the first row ticks eleven organs in
// mixed order and expects them from thyroid to intestine.
TEST(FindingsComposer, OrgansInTheirFixedOrderWithNormalDescriptions)
{
    // Separators belong to particular texts. Heart builder text is followed by two line breaks, a
    // normal heart by none; a normal carotid ends with one, and nothing is added after carotid
    // builder text. Ovulation alone does not call for kClosing, but it does not stop the uterus
    // from doing so.
    const FindingsComposerCase rows[] = {
        {"abdomen ticked backwards",
         {{Intestine}, {Appendix}, {SeminalVesicles}, {Prostate}, {Bladder}, {Spleen}, {Pancreas}, {Gallbladder}, {Liver}, {Stomach},
          {Thyroid}},
         kBMode,
         kThyroid + kStomach + kLiver + kGallbladder + kPancreas + kSpleen + kBladder + kProstate + kVesicles + kAppendix + kIntestine},
        {"heart builder text is followed by a blank line", {{Carotid}, {Heart, "a"}}, kBMode,
         built(Heart, "a", kBMode) + "\r\n\r\n" + kCarotidText + "。\r\n"},
        {"carotid builder text", {{Carotid, "c"}, {Liver}}, kColour, built(Carotid, "c", kColour) + kLiver},
        {"uterus then ovulation", {{Ovulation}, {Uterus}}, kColour, kUterus + kOvulation + kClosing},
        {"ovulation alone", {{Ovulation}}, kColour, kOvulation},
        {"very early pregnancy wins over early", {{EarlyPregnancy}, {VeryEarlyPregnancy}}, kColour, kVeryEarly + kClosing},
        {"early pregnancy", {{EarlyPregnancy}}, kBMode, kEarly},
        {"early pregnancy with codes", {{EarlyPregnancy, "m"}}, kColour, built(EarlyPregnancy, "m", kColour)},
        // The organ boxes normally exclude this; the composer writes both.
        {"uterus and a pregnancy stage", {{VeryEarlyPregnancy}, {Uterus}}, kBMode, kUterus + kVeryEarly},
    };
    checkComposer(rows);
}

// Two normal sides merge into one sentence with 双; as soon as one side has codes, each side gets
// its own, right before left. Equal codes merge only for the testes here: b and b give one 双侧
// sentence, whereas eyes with a and a, or kidneys with g and g, stay two.
TEST(FindingsComposer, PairedOrgansJoinedSideBySide)
{
    // The B-mode counterpart of kEyeFlow: it closes kEyeRest where the colour report would add the
    // CDFI clause.
    const std::string eyeB = "。";
    // Side words reach the text in two ways. Eye, kidney and testis builders are given the side as
    // an argument, while breast builder text has none, so 右侧 or 左侧 is put in front of it. Mixing
    // the two would drop the side or name it twice.
    const FindingsComposerCase rows[] = {
        {"eyes both normal", {{RightEye}, {LeftEye}}, kColour, "双眼" + kEyeRest + kEyeFlow},
        {"eyes both normal", {{RightEye}, {LeftEye}}, kBMode, "双眼" + kEyeRest + eyeB},
        {"right eye diseased", {{RightEye, "a"}, {LeftEye}}, kColour, built(RightEye, "a", kColour, "右") + "左眼" + kEyeRest + kEyeFlow},
        {"left eye diseased", {{RightEye}, {LeftEye, "d"}}, kBMode, "右眼" + kEyeRest + eyeB + built(LeftEye, "d", kBMode, "左")},
        {"both eyes diseased", {{RightEye, "a"}, {LeftEye, "a"}}, kBMode,
         built(RightEye, "a", kBMode, "右") + built(LeftEye, "a", kBMode, "左")},
        {"right eye alone", {{RightEye}}, kColour,
         "右眼大小形态及结构正常，右眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰" + kEyeFlow},
        {"left eye alone", {{LeftEye}}, kBMode, "左眼大小形态及结构正常，左眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰。"},
        {"left eye alone diseased", {{LeftEye, "l"}}, kColour, built(LeftEye, "l", kColour, "左")},

        {"breasts both normal", {{LeftBreast}, {RightBreast}}, kColour,
         "双乳形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。" + kClosing},
        {"right breast diseased", {{RightBreast, "e"}, {LeftBreast}}, kColour, "右侧" + built(RightBreast, "e", kColour) + "左侧" + kBreast},
        {"left breast diseased", {{RightBreast}, {LeftBreast, "a"}}, kColour,
         "右侧" + kBreast + "左侧" + built(LeftBreast, "a", kColour) + kClosing},
        {"both breasts diseased", {{RightBreast, "a"}, {LeftBreast, "d"}}, kColour,
         "右侧" + built(RightBreast, "a", kColour) + "左侧" + built(LeftBreast, "d", kColour) + kClosing},
        {"right breast alone", {{RightBreast}}, kBMode, "右" + kBreast},
        {"left breast alone", {{LeftBreast}}, kBMode, "左" + kBreast},
        {"left breast alone diseased", {{LeftBreast, "i"}}, kBMode, "左侧" + built(LeftBreast, "i", kBMode)},

        {"kidneys both normal", {{RightKidney}, {LeftKidney}}, kColour,
         "双肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。双输尿管无扩张。" + kClosing},
        {"right kidney diseased", {{RightKidney, "g"}, {LeftKidney}}, kColour,
         built(RightKidney, "g", kColour, "右") + kLeftKidney + kClosing},
        {"left kidney diseased", {{RightKidney}, {LeftKidney, "h"}}, kColour, kRightKidney + built(LeftKidney, "h", kColour, "左")},
        {"both kidneys diseased", {{RightKidney, "g"}, {LeftKidney, "g"}}, kBMode,
         built(RightKidney, "g", kBMode, "右") + built(LeftKidney, "g", kBMode, "左")},
        {"left kidney alone", {{LeftKidney}}, kBMode, kLeftKidney},
        {"right kidney alone", {{RightKidney}}, kBMode, kRightKidney},

        {"testes both normal", {{RightTestis}, {LeftTestis}}, kBMode, "双侧" + kTestis},
        {"equal testis codes: one sentence with 双", {{RightTestis, "b"}, {LeftTestis, "b"}}, kColour,
         "双侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，"
         "鞘膜腔内见无回声区，最宽达mm。"
             + kClosing},
        // Strings are compared as texts: the tick order counts.
        {"testis codes in another order", {{RightTestis, "be"}, {LeftTestis, "eb"}}, kBMode,
         built(RightTestis, "be", kBMode, "右") + built(LeftTestis, "eb", kBMode, "左")},
        {"right testis diseased", {{RightTestis, "b"}, {LeftTestis}}, kBMode, built(RightTestis, "b", kBMode, "右") + "左侧" + kTestis},
        {"left testis diseased", {{RightTestis}, {LeftTestis, "b"}}, kBMode, "右侧" + kTestis + built(LeftTestis, "b", kBMode, "左")},
        {"left testis alone", {{LeftTestis}}, kBMode, "左侧" + kTestis},
        {"right testis alone diseased", {{RightTestis, "e"}}, kColour, built(RightTestis, "e", kColour, "右")},
    };
    checkComposer(rows);
}

// A bilateral sentence already names both ovaries, so it takes no side word, is written first and
// makes a normal sentence for the other side needless. With a on the right and c on the left, the
// text is the sentence for c, then 右 and the sentence for a.
TEST(FindingsComposer, AdnexaWithTheirSideWordsUnlessBilateral)
{
    // Written out beside a one-sided finding on the other side. When both sides are normal they
    // merge into a single 双侧 sentence.
    const std::string rightNormal = "右侧附件区未见明显异常回声。";
    const std::string leftNormal = "左侧附件区未见明显异常回声。";
    // Equal bilateral codes give one sentence, not two: c with c yields the text for c once.
    // Different ones are both kept, the left first: c on the right with d on the left yields d,
    // then c. The closing sentence follows the builder's mark, so left m gets it and left d does
    // not.
    const FindingsComposerCase rows[] = {
        {"both normal", {{RightAdnexa}, {LeftAdnexa}}, kColour, "双侧附件区未见明显异常回声。" + kClosing},
        {"right diseased", {{RightAdnexa, "a"}, {LeftAdnexa}}, kBMode, "右" + built(RightAdnexa, "a", kBMode) + leftNormal},
        {"right bilateral", {{RightAdnexa, "c"}, {LeftAdnexa}}, kBMode, built(RightAdnexa, "c", kBMode)},
        {"left diseased", {{RightAdnexa}, {LeftAdnexa, "m"}}, kColour,
         rightNormal + "左" + built(LeftAdnexa, "m", kColour) + kClosing},
        {"left bilateral", {{RightAdnexa}, {LeftAdnexa, "d"}}, kColour, built(LeftAdnexa, "d", kColour)},
        {"both diseased", {{RightAdnexa, "a"}, {LeftAdnexa, "e"}}, kBMode,
         "右" + built(RightAdnexa, "a", kBMode) + "左" + built(LeftAdnexa, "e", kBMode)},
        {"both diseased, the left bilateral", {{RightAdnexa, "c"}, {LeftAdnexa, "c"}}, kBMode, built(LeftAdnexa, "c", kBMode)},
        {"both diseased, the left bilateral, the right's own finding kept", {{RightAdnexa, "a"}, {LeftAdnexa, "c"}}, kBMode,
         built(LeftAdnexa, "c", kBMode) + "右" + built(RightAdnexa, "a", kBMode)},
        {"both diseased, both bilateral with different diseases", {{RightAdnexa, "c"}, {LeftAdnexa, "d"}}, kBMode,
         built(LeftAdnexa, "d", kBMode) + built(RightAdnexa, "c", kBMode)},
        // A bilateral right sentence takes no side word.
        {"both diseased, only the right bilateral", {{RightAdnexa, "c"}, {LeftAdnexa, "a"}}, kBMode,
         built(RightAdnexa, "c", kBMode) + "左" + built(LeftAdnexa, "a", kBMode)},
        {"right alone normal", {{RightAdnexa}}, kBMode, rightNormal},
        {"left alone normal", {{LeftAdnexa}}, kColour, leftNormal + kClosing},
        {"right alone diseased", {{RightAdnexa, "o"}}, kBMode, "右" + built(RightAdnexa, "o", kBMode)},
        {"left alone bilateral", {{LeftAdnexa, "c"}}, kBMode, built(LeftAdnexa, "c", kBMode)},
        {"not assessable, no own flow", {{LeftAdnexa, "p"}}, kColour, "左附件显示不清。" + kClosing},
        {"uterus y also drops ovulation", {{Uterus, "y"}, {LeftAdnexa, "a"}, {Ovulation}}, kBMode,
         "膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。"},
        {"adnexa then ovulation then closing", {{Ovulation}, {LeftAdnexa}, {RightAdnexa}}, kColour,
         "双侧附件区未见明显异常回声。" + kOvulation + kClosing},
    };
    checkComposer(rows);
}

// The leg section separates itself from earlier text with one line break and adds none when it
// comes first. Between a right and a left description there is one break as well, whichever of the
// two has codes.
TEST(FindingsComposer, LegVesselsOnTheirOwnLines)
{
    // No colour row here ends with kClosing, as the leg texts describe flow themselves. Builder
    // text is joined like normal text, without the four spaces being added by the composer.
    const FindingsComposerCase rows[] = {
        {"right leg alone starts with its four spaces", {{RightLegVessels}}, kColour, legs("右侧")},
        {"left leg alone", {{LeftLegVessels}}, kBMode, legs("左侧")},
        {"both normal", {{LeftLegVessels}, {RightLegVessels}}, kColour, legs("双侧")},
        {"after other text a line break first", {{RightLegVessels}, {LeftLegVessels}, {Liver}}, kBMode,
         kLiver + "\r\n" + legs("双侧")},
        {"right diseased", {{RightLegVessels, "a"}, {LeftLegVessels}}, kBMode,
         built(RightLegVessels, "a", kBMode, "右") + "\r\n" + legs("左侧")},
        {"left diseased", {{RightLegVessels}, {LeftLegVessels, "k"}}, kColour,
         legs("右侧") + "\r\n" + built(LeftLegVessels, "k", kColour, "左")},
        {"both diseased", {{RightLegVessels, "h"}, {LeftLegVessels, "k"}}, kBMode,
         built(RightLegVessels, "h", kBMode, "右") + "\r\n" + built(LeftLegVessels, "k", kBMode, "左")},
        {"left alone diseased after the body surface", {{LeftLegVessels, "g"}, {BodySurface}}, kBMode,
         "肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位。\r\n" + built(LeftLegVessels, "g", kBMode, "左")},
    };
    checkComposer(rows);
}

// Headings appear only when the mother has something to report as well, and a fluid or a leg
// vessel is enough for that. The fetus then comes first, whatever the tick order, with a blank
// line before 母体.
TEST(FindingsComposer, FetusAndMotherSections)
{
    // The leg section follows the 母体 heading directly: the heading already ends in a line break,
    // so the extra one used after other text is left out. With codes on the fetus, kClosing
    // depends on the mother's organs alone.
    const FindingsComposerCase rows[] = {
        {"mid-late alone: the fetal text without headings", {{MidLatePregnancy}}, kColour, kMidLateColour},
        {"mid-late alone", {{MidLatePregnancy}}, kBMode, kMidLateB},
        {"mid-late with the liver: no closing sentence", {{Liver}, {MidLatePregnancy}}, kColour,
         "胎儿：\r\n" + kMidLateColour + "\r\n\r\n母体：\r\n" + kLiver},
        {"early-mid with the liver: the closing sentence is written", {{Liver}, {EarlyMidPregnancy}}, kColour,
         "胎儿：\r\n" + kEarlyMidFetus + "\r\n\r\n母体：\r\n" + kLiver + kClosing},
        {"early-mid wins over mid-late", {{MidLatePregnancy}, {EarlyMidPregnancy}}, kBMode, kEarlyMidFetus},
        // The fetal builders' own-flow marks are not used.
        {"early-mid with codes", {{EarlyMidPregnancy, "b"}, {Gallbladder}}, kColour,
         "胎儿：\r\n" + built(EarlyMidPregnancy, "b", kColour) + "\r\n\r\n母体：\r\n" + kGallbladder + kClosing},
        {"mid-late with codes", {{MidLatePregnancy, "q"}, {Gallbladder}}, kColour,
         "胎儿：\r\n" + built(MidLatePregnancy, "q", kColour) + "\r\n\r\n母体：\r\n" + kGallbladder + kClosing},
        {"mid-late with a fluid only", {{MidLatePregnancy, "a"}, {Ascites}}, kBMode,
         "胎儿：\r\n" + built(MidLatePregnancy, "a", kBMode) + "\r\n\r\n母体：\r\n" + kAscites},
        {"fetus with the legs", {{MidLatePregnancy}, {RightLegVessels}}, kBMode,
         "胎儿：\r\n" + kMidLateB + "\r\n\r\n母体：\r\n" + legs("右侧")},
    };
    checkComposer(rows);
}

TEST(FindingsComposer, OnlyExaminedOrgansCount)
{
    // Diseases ticked in the open disease box of an unticked organ are not
    // part of the findings, and an unticked uterus with y keeps the adnexa.
    Selection selection;
    selection.setTicked(Liver, true);
    // Asserted, because a refused code would leave the gallbladder empty, and the test would then
    // pass without having tried an unticked organ that has a disease.
    ASSERT_TRUE(selection.addCode(Gallbladder, QLatin1Char('f')));
    // The strongest code to leave on an unticked uterus: on a ticked one, y replaces the adnexa
    // text altogether.
    ASSERT_TRUE(selection.addCode(Uterus, QLatin1Char('y')));
    selection.setTicked(RightAdnexa, true);
    EXPECT_EQ(composeFindings(selection, kBMode).toStdString(), kLiver + "右侧附件区未见明显异常回声。");
}

// Guards against text that depends on an earlier call or on an unstable order, by composing one
// const selection repeatedly.
TEST(FindingsComposer, SameSelectionSameText)
{
    const Selection selection = selectionOf({{MidLatePregnancy, "b"}, {Liver, "e"}, {RightKidney, "g"}, {LeftLegVessels}});
    EXPECT_EQ(composeFindings(selection, kColour), composeFindings(selection, kColour));
    // The leg text is the same under both report types, so the difference has to come from the
    // other ticked organs.
    EXPECT_NE(composeFindings(selection, kColour), composeFindings(selection, kBMode));
}

} // namespace
} // namespace wolan::compose::test
