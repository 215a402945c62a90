// Findings phrases of the stomach, liver, gallbladder, pancreas, spleen,
// appendix and intestine.
#include "compose/findings_phrases.h"

#include "compose/findings_phrase_support.h"

namespace wolan::compose {

using detail::anyOf;
using detail::cdfi;
using detail::clause;
using detail::clauseStop;
using detail::tidy;

// Builds organ sentences from slots that start with normal wording, which the ticked codes
// overwrite, extend or clear before the slots are joined in a fixed order; the appendix picks a
// whole sentence from a table instead. Tests run in source order, so a later assignment to a slot
// wins, and text added with += survives only if no later test assigns or clears that slot. Phrases
// that take a colour clause end without punctuation, because the clause brings its own. The
// gallbladder and appendix texts skip tidy, so their pieces must also supply the final full stop.
FindingsPhrase stomachFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString cardia = QStringLiteral("贲门形态规整，液体通过顺利，");
    QString retention = QStringLiteral("胃内未见潴留食物，");
    QString ptosis;
    QString wall = QStringLiteral("胃壁厚度正常，");
    QString mucosa = QStringLiteral("粘膜皱襞无明显增粗，");
    QString lesions;
    QString peristalsis = QStringLiteral("胃蠕动正常，");
    QString pylorus = QStringLiteral("幽门开放自然，");
    QString bulb = QStringLiteral("十二指肠球形态大小及内部回声未见异常。");

    if (ticked(codes, 'a'))
        ptosis = QStringLiteral("胃小弯位于脐下mm，胃下界位于脐下mm，");
    // Code b fills four slots at once, and later codes may take some of them back. With b and c,
    // for example, the wall, peristalsis and pylorus wording of b stays, but the mucosa wording is
    // that of c.
    if (ticked(codes, 'b')) {
        wall = QStringLiteral("胃部胃壁呈弥漫性、均匀性、对称性增厚，回声减低，");
        mucosa = QStringLiteral("粘膜明显水肿，皱襞肿胀，胃部胃腔相对变小，");
        peristalsis = QStringLiteral("胃壁蠕动减弱，");
        pylorus = QStringLiteral("幽门管关闭欠佳，");
    }
    if (ticked(codes, 'c'))
        mucosa = QStringLiteral("粘膜稍水肿，皱襞略肿胀，以胃小弯或胃窦部改变明显，");
    if (ticked(codes, 'd'))
        mucosa = QStringLiteral("粘膜层变薄，皱襞稀少，以胃体部或胃窦部改变明显，");
    // The last of the mucosa codes, so it wins over b, c and d. It also clears the wall slot,
    // including the thickened wall text that b may have put there, and its own phrase speaks of
    // the muscle layer instead.
    if (ticked(codes, 'e')) {
        mucosa = QStringLiteral("粘膜层增厚回声粗糙，可见粘膜呈绒球样中高回声团突入胃腔，肌层回声正常，");
        wall.clear();
    }
    if (ticked(codes, 'f'))
        bulb = QStringLiteral("十二指肠球部形态尚规则，面积变小，粘膜增厚水肿，未见明显溃疡灶，球部充盈有激惹征象。");
    // Tested after f although h follows g in the alphabet order of the codes: both assign the bulb
    // slot, and with f and h ticked the ulcer wording of h is the one that remains.
    if (ticked(codes, 'h'))
        bulb = QStringLiteral("十二指肠球部形态欠规则，面积偏小，其前壁可见mmXmm的附壁强回声斑，局部壁呈低回声增厚，"
                              "球壁粘膜皱襞略增粗。");
    if (ticked(codes, 'g'))
        lesions = QStringLiteral("胃局部胃壁呈低回声增厚，范围约mmXmm，粘膜面可见一mmXmm凹陷，表面附着少量不规则强回声斑，"
                                 "局部壁层次不清，病灶周边粘膜皱襞增粗，");
    if (ticked(codes, 'i'))
        lesions += QStringLiteral("胃部见一中/低回声小肿块，大小mmXmm，自粘膜面向胃腔内隆起，表面尚光滑，随蠕动而移动但不消失，");
    // The cardia carcinoma sentence keeps its colour Doppler words under
    // both report types and does not count as the organ's own flow.
    if (ticked(codes, 'j'))
        cardia = QStringLiteral("贲门管壁增厚形态失常层次不清，局部见一不均质低回声包块突向管腔，大小mmXmmXmm，管腔明显变窄，"
                                "液体通过缓慢或受阻，CDFI增厚管壁内见多条细条状彩色血流，");
    // Shared by k and l. Under B超报告 it shrinks to a single comma, which is why both lesion phrases
    // stop without punctuation: the join then reads on in either report type.
    const QString carcinomaClause = clause(type, QStringLiteral("，CDFI增厚胃壁内见多条细条状彩色血流，"));
    if (ticked(codes, 'k')) {
        lesions += QStringLiteral("胃壁局限性不规则增厚，最厚达mm，范围达mm，层次紊乱回声减低，其粘膜面见一mm深的火山口状凹陷，"
                                  "表面见强回声斑块附着，浆膜连续（或不连续，和周围组织粘连浸润）")
            + carcinomaClause;
        // Stiff peristalsis replaces both the normal wording and the weakened wording of b, so
        // this has to run after b.
        peristalsis = QStringLiteral("病灶胃壁蠕动僵硬，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'l')) {
        lesions += QStringLiteral("幽门管处胃壁不规则增厚，呈一mmXmmXmm包块，层次不清，粘膜破溃，表面高低不平，管腔明显变窄")
            + carcinomaClause;
        // The lesion phrase already describes the pyloric canal, so the sentence that the pylorus
        // opens naturally is removed; retained food replaces the normal retention wording for the
        // same finding.
        pylorus.clear();
        peristalsis = QStringLiteral("病灶胃壁蠕动僵硬，");
        retention = QStringLiteral("胃内见大量潴留食物，");
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'm')) {
        lesions += QStringLiteral("胃部胃壁粘膜下见一欠类圆形低回声实性团块，大小mmXmmXmm，边界清晰，局部粘膜完整"
                                  "//局部粘膜表面见一mm溃疡凹陷，周围胃壁层次清晰")
            + clause(type, QStringLiteral("，CDFI病灶内血流信号丰富，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'n')) {
        // Appended rather than assigned, so it follows whatever the cardia slot holds by now, be
        // it the normal wording or the sentence of j. Both end in a comma, so the text reads on.
        cardia += QStringLiteral("贲门胃底部粘膜下见多条管状无回声，管径约mm，部分扭曲成团，向胃腔内突起")
            + clause(type, QStringLiteral("，CDFI内见丰富的血流信号，PW为低速静脉频谱，"));
        phrase.ownFlow = true;
    }
    // Reached with an empty slot only when none of g, i, k, l and m is ticked. The check must stay
    // after all of them, or the statement that no mass or ulcer is seen would stand beside a
    // lesion.
    if (lesions.isEmpty())
        lesions = QStringLiteral("未见明显肿块和溃疡灶，");

    // The joining order is independent of the order of the tests above: ptosis is written after
    // the retention wording, and lesions before peristalsis, whichever codes filled them.
    phrase.text = tidy(QStringLiteral("胃饮水600ml扫查，") + cardia + retention + ptosis
                       + QStringLiteral("胃壁层次均匀清晰连续，") + wall + mucosa + lesions + peristalsis + pylorus + bulb);
    return phrase;
}

namespace {

struct CodedPhrase {
    char code;
    const char* phrase;
    const char* clause; // 彩超报告 wording; "。" under B超报告
};

// Shared by rows n, o and p, so a change here alters all three.
const char* const kAbscessClause = "，CDFI病灶周边血流丰富。";

// Liver masses appended to the parenchyma, in the order they are written.
const CodedPhrase kLiverMasses[] = {
    {'n', "肝叶实质内探及一不均质低回声区，大小mmXmmXmm，边缘模糊，后方回声无明显改变", kAbscessClause},
    {'o',
     "肝叶实质内探及一混合回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内部不规则无回声区内散在斑片状高回声",
     kAbscessClause},
    {'p', "肝叶实质内探及一无回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内壁不整，无回声区内漂浮点状低回声",
     kAbscessClause},
    {'q', "肝叶见一类圆形/不规则形欠均质低回声区，大小mmXmmXmm，边界欠/清晰，无包膜无声晕，后方回声无明显改变",
     "，CDFI：病灶内部及周边未见明显的血流信号。"},
    {'r', "肝叶见一形态欠规则高/低/等回声区，大小mmXmmXmm，边界清晰，无声晕，病灶中央可见星芒样发出细条索样高回声向周围放射状分布",
     "，CDFI：病灶中央有粗大动脉向四周放射，呈高速低阻动脉血流。"},
    {'u', "肝叶见一类圆形低/等/高回声区，大小mmXmmXmm，内部回声均匀细密，边界清晰有包膜，后方回声无改变",
     "，CDFI：病灶内见丰富点条状血流信号，其周边可见彩色血流环绕或分支进入病灶内，PW可探及持续低速静脉频谱及低速低阻动脉频谱。"},
    {'v', "肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边缘有低回声晕",
     "，CDFI团块周边见彩色血流环绕，内部血流信号丰富，呈高速高阻频谱。//，CDFI团块周边见彩色血流绕行，内部未见明显血流信号。"},
    {'w',
     "肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边界模糊，团块周围肝内胆管壁增厚向管腔隆起，"
     "病灶阻塞胆管致远端小胆管扩张",
     "，CDFI团块内部血流稀少。"},
    {'x', "肝叶实质内探及多个类圆形欠均质高/等/低回声团块，最大的mmXmmXmm，边界欠清有声晕呈靶环征，内部回声不均",
     "，CDFI团块周边见彩色血流绕行，内部未见明显血流信号。"},
};

} // namespace

// Settles the parenchyma's base wording first (s, c or b, d, t) and only then appends focal
// lesions to it. An assignment to parenchyma placed after those appends would erase them. The bile
// duct slots are decided separately, and several codes clear the intrahepatic sentence because it
// says that the tubular structures are not dilated.
FindingsPhrase liverFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString size = QStringLiteral("肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，");
    QString capsule = QStringLiteral("被膜光滑连续，");
    QString edge;
    QString parenchyma = QStringLiteral("实质回声均匀，");
    QString intrahepatic = QStringLiteral("肝内管状结构无扩张，");
    QString veins;
    QString ductLesions;
    QString extrahepatic;

    if (ticked(codes, 'a'))
        size = QStringLiteral("肝脏增大，左叶前后径mm，右叶最大斜径mm，");
    if (ticked(codes, 's'))
        parenchyma = QStringLiteral("实质回声弥漫性增粗，");
    // Code c takes precedence over b: with both ticked only this branch runs, so the blunt-edge
    // capsule wording of b is not used. Either branch overwrites the coarse parenchyma that s may
    // have set.
    if (ticked(codes, 'c')) {
        intrahepatic = QStringLiteral("肝内管状结构无扩张/不欠清晰，");
        parenchyma = QStringLiteral("实质回声细密增强，深部肝组织回声衰减，肝叶实质内见一欠规则均匀低回声区，范围mmXmm，"
                                    "边缘清晰无声晕，低回声区无血管绕行或中断现象。");
    } else if (ticked(codes, 'b')) {
        intrahepatic = QStringLiteral("肝内管状结构无扩张/不欠清晰，");
        parenchyma = QStringLiteral("实质回声细密增强，深部肝组织回声衰减。");
        capsule = QStringLiteral("被膜光滑，边缘稍钝，");
    }
    if (ticked(codes, 'd')) {
        veins = QStringLiteral("肝静脉增宽，内径mm,");
        intrahepatic.clear();
        parenchyma = QStringLiteral("实质回声减低均匀，");
    }
    // Runs after d and assigns the same vein and parenchyma slots, so with both ticked the veins
    // are written as thin and tortuous, not widened. The capsule is replaced as well, which also
    // overrides the wording of b.
    if (ticked(codes, 't')) {
        veins = QStringLiteral("肝静脉变细走行迂曲，");
        intrahepatic.clear();
        parenchyma = QStringLiteral("实质回声粗糙增强，");
        edge = QStringLiteral("肝缘钝，");
        capsule = QStringLiteral("表面不光滑呈波浪状，");
    }
    // From here on the lesions are added to the parenchyma slot, so several may be listed one
    // after another. With e and f under B超报告, each phrase ends in a full stop, and tidy later
    // turns it into a comma.
    if (ticked(codes, 'e')) {
        parenchyma += QStringLiteral("肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强")
            + clauseStop(type, QStringLiteral("，CDFI囊肿内无彩色血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'f')) {
        parenchyma += QStringLiteral("肝叶实质内探及一类圆形低中高回声团块，大小mmXmmXmm，内部回声欠均匀，边缘回声清晰略增强无声晕")
            + clauseStop(type, QStringLiteral("，CDFI病灶内部及周边未见血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'g'))
        parenchyma += QStringLiteral("肝叶实质内探及一强回声团伴声影，大小mmXmm，");
    if (ticked(codes, 'h'))
        parenchyma += QStringLiteral("肝叶探及沿肝内胆管走行方向分布的斑点样、串珠样、条带样强回声。");
    // A stone in the hepatic ducts already reports the ducts above it as dilated, so l adds its
    // own dilatation phrase only when i is not ticked.
    if (ticked(codes, 'i')) {
        ductLesions = QStringLiteral("左右肝管内探及一等/高回声团，其后方有声影，大小mmXmm，阻塞部位以上肝管扩张，");
        intrahepatic.clear();
    } else if (ticked(codes, 'l')) {
        ductLesions = QStringLiteral("肝内胆管树叉样扩张，");
        intrahepatic.clear();
    }
    if (ticked(codes, 'j')) {
        extrahepatic = QStringLiteral("肝外胆管管腔增宽，内径mm，内探及一等/高回声团伴声影，大小mmXmm。");
        intrahepatic.clear();
    }
    // Assigns, so with j and k both ticked only the sentence of k remains.
    if (ticked(codes, 'k')) {
        extrahepatic = QStringLiteral("肝外胆管内探及一条平行双线状强回声带，宽2—5mm，前端圆钝，有蠕动，近端胆管轻度扩张。");
        intrahepatic.clear();
    }
    // The unexplained widening of m gives way to j, k and y, which describe the extrahepatic duct
    // themselves. Codes "m" give this sentence, while "my" leave the slot empty here and y fills
    // it below.
    if (ticked(codes, 'm') && !anyOf(codes, "jky")) {
        extrahepatic = QStringLiteral("肝外胆管增宽，内径mm，远端因胃肠气体干扰未显示。");
        intrahepatic.clear();
    }
    // The table order, not the tick order, sets the order of the masses: codes "xn" write n first
    // and x second.
    for (const CodedPhrase& mass : kLiverMasses) {
        if (!ticked(codes, mass.code))
            continue;
        parenchyma += QString::fromUtf8(mass.phrase) + clauseStop(type, QString::fromUtf8(mass.clause));
        phrase.ownFlow = true;
        // The phrase of w reports dilated small ducts beyond the mass, which the normal
        // intrahepatic sentence would contradict.
        if (mass.code == 'w')
            intrahepatic.clear();
    }
    // Uses += so that the sentence of j or k is kept in front of it; with "jy" both the stone and
    // the mass at the duct's end are described.
    if (ticked(codes, 'y')) {
        extrahepatic += QStringLiteral("肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊")
            + clauseStop(type, QStringLiteral("，CDFI内部见点状血流信号。"));
        intrahepatic.clear();
        phrase.ownFlow = true;
    }
    // Must follow every code that can fill the slot, y included, so that the plain width is
    // written only when nothing else describes the duct.
    if (extrahepatic.isEmpty())
        extrahepatic = QStringLiteral("肝外胆管内径mm。");

    // Several slots end in a full stop although more text follows, such as the parenchyma of b.
    // Here tidy turns those stops into commas and leaves a single full stop at the end.
    phrase.text = tidy(size + capsule + edge + parenchyma + intrahepatic + veins + ductLesions
                       + QStringLiteral("门脉主干内径mm，") + extrahepatic);
    return phrase;
}

// Checks the two codes without a visible gallbladder first, n before o, and returns at once with
// ownFlow false, whatever else is ticked. Otherwise it fills four slots, where wall findings
// accumulate while the size, bile and lumen slots keep one wording at a time.
FindingsPhrase gallbladderFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // Not shown after a meal / not found: nothing else can be described.
    if (ticked(codes, 'n')) {
        phrase.text = QStringLiteral("餐后胆囊未显示。");
        return phrase;
    }
    if (ticked(codes, 'o')) {
        phrase.text = QStringLiteral("胆囊未探及示。");
        return phrase;
    }

    QString size = QStringLiteral("胆囊形态大小正常，");
    QString wall = QStringLiteral("壁薄光滑，");
    QString bile = QStringLiteral("胆汁透声性好，");
    QString lumen = QStringLiteral("囊腔内未见异常回声。");
    const QString enlarged = QStringLiteral("胆囊增大，长径mm，横径mm，");

    if (ticked(codes, 'a'))
        size = enlarged;
    if (ticked(codes, 'b'))
        wall = QStringLiteral("囊壁增厚呈双边影，厚mm，");
    // The wall of c replaces that of b, and its enlarged size equals that of a. If d is ticked
    // too, d then overrides wall and size, but the turbid bile of c stays.
    if (ticked(codes, 'c')) {
        wall = QStringLiteral("囊壁增厚呈双边影，回声粗乱，厚mm")
            + clause(type, QStringLiteral("，CDFI囊壁有短条状血流信号，"));
        bile = QStringLiteral("胆汁透声差充满细点状回声，");
        size = enlarged;
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'd')) {
        wall = QStringLiteral("囊壁增厚毛糙，厚mm，");
        size = QStringLiteral("胆囊较正常偏小，");
    }
    if (ticked(codes, 'e')) {
        lumen = QStringLiteral("胆囊内见结构松散的细小点状/絮状弱回声沉积于胆囊低位，所占范围mmXmm，后方无声影，"
                               "可随体位改变而移动或飘浮。");
        // Bile described as clear would contradict the sludge. It stays cleared even when f or g
        // replaces the lumen sentence below, since neither of them writes to the bile slot.
        bile.clear();
    }
    if (ticked(codes, 'f'))
        lumen = QStringLiteral("胆囊内见一等高回声团不伴声影，大小mmXmm，随体位移动。");
    if (ticked(codes, 'g'))
        lumen = QStringLiteral("胆囊内见少许/较多碎屑状、小颗粒状等/高回声位于胆囊低位，随体位移动，总大小mmXmm，"
                               "后方无明显/有声影。");
    // The wall wording ends in a comma at this point whichever code set it, so i, j and l can be
    // appended in turn without a separator.
    if (ticked(codes, 'i'))
        wall += QStringLiteral("胆囊壁内见一强回声斑伴慧尾征，大小mmXmm，不随体位改变而移动，");
    if (ticked(codes, 'j')) {
        wall += QStringLiteral("胆囊壁见一等回声团块向腔内突出，大小mmXmm，无声影，不随体位移动")
            + clause(type, QStringLiteral("，CDFI团块内无明显血流信号，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'l')) {
        wall += QStringLiteral("胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄")
            + clause(type, QStringLiteral("，CDFI：未见明显血流信号，"));
        phrase.ownFlow = true;
    }
    // A gallbladder full of stones hides its wall, bile and lumen.
    if (ticked(codes, 'h')) {
        // The position of this block matters: wall text from b, c, d, i, j and l is dropped here,
        // while k and m come later and are still written after the stone sentence.
        wall.clear();
        bile.clear();
        lumen.clear();
        size = QStringLiteral("胆囊窝正常无回声的胆囊腔消失，前方胆囊壁可见，囊壁后方见宽大弧形强回声伴声影。");
    }
    if (ticked(codes, 'k'))
        wall += QStringLiteral("囊壁弥漫性/局部/节段性增厚达mm，增厚的囊壁回声不均内见多个微小无回声区，"
                               "小囊腔内有斑点状高回声伴慧尾征，");
    if (ticked(codes, 'm')) {
        wall += QStringLiteral("胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm")
            + clause(type, QStringLiteral("，CDFI低回声团块内有血流信号，PW呈动脉频谱，Vmaxcm/s，RI，"));
        phrase.ownFlow = true;
    }

    // Full stops inside the text stay as they are. With h and k, for instance, the size sentence
    // ends in its own full stop, the wall text follows it and ends in a comma, and the check below
    // closes it as a second sentence.
    phrase.text = size + wall + bile + lumen;
    // Without the lumen sentence (full of stones) a wall finding would leave
    // the text on a comma; the sentence is closed instead.
    if (phrase.text.endsWith(detail::kComma))
        phrase.text.replace(phrase.text.size() - 1, 1, detail::kFullStop);
    return phrase;
}

// Returns at once for j, when gas hides the organ. Otherwise a, b, c, d and h each describe the
// whole gland, and the last one ticked in that order decides the slots; i, e, f and g then add
// single findings to the result.
FindingsPhrase pancreasFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    if (ticked(codes, 'j')) {
        phrase.text = QStringLiteral("胰腺因胃肠气干扰未显示。");
        return phrase;
    }
    QString size = QStringLiteral("胰腺形态大小正常，");
    QString outline = QStringLiteral("轮廓规整，");
    QString parenchyma = QStringLiteral("实质回声均匀，");
    QString duct = QStringLiteral("主胰管无扩张，");
    QString surroundings = QStringLiteral("胰周动静脉走行正常。");
    // Used by a, c, d and h. Code b writes its own wording because it reports a band around the
    // gland.
    const QString quietSurroundings = QStringLiteral("胰周未见异常回声。");

    if (ticked(codes, 'a')) {
        size = QStringLiteral("胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，");
        outline = QStringLiteral("边缘光滑清晰，");
        parenchyma = QStringLiteral("实质回声均匀减低，");
        surroundings = quietSurroundings;
    }
    if (ticked(codes, 'b')) {
        size = QStringLiteral("胰腺增大形态失常，胰头mm，胰体mm，胰尾mm，");
        outline = QStringLiteral("边缘模糊不规则，");
        parenchyma = QStringLiteral("实质回声不均，");
        duct = QStringLiteral("主胰管扩张，内径mm，");
        surroundings = QStringLiteral("胰周可见环绕胰腺的低/无回声带。");
    }
    if (ticked(codes, 'c')) {
        size = QStringLiteral("胰腺稍增大/大小正常/体积缩小，胰头mm，胰体mm，胰尾mm，");
        outline = QStringLiteral("形态疆硬，边缘欠清晰不规整，");
        parenchyma = QStringLiteral("实质回声增强/减低不均匀，");
        duct = QStringLiteral("主胰管扭曲扩张，内径mm，");
        surroundings = quietSurroundings;
    }
    // The size slot carries the echo and surface wording here, so the outline slot is emptied. The
    // mass goes into the parenchyma slot, which replaces the diffuse wording of a, b or c.
    if (ticked(codes, 'd')) {
        size = QStringLiteral("胰腺实质回声增粗，表面欠光滑，");
        outline.clear();
        parenchyma = QStringLiteral("胰部见一形态较规整较均质低回声肿块，大小mmXmmXmm，边缘不清，内见一斑点状钙化灶，"
                                    "肿块内有胰管贯穿，肿块后方回声增强/无衰减，");
        duct = QStringLiteral("主胰管无/轻度扩张，内径mm，");
        surroundings = quietSurroundings;
    }
    // The last code that assigns whole slots, so with d and h ticked the ill-defined mass of h
    // stands and that of d is gone.
    if (ticked(codes, 'h')) {
        size = QStringLiteral("胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，");
        outline.clear();
        parenchyma = QStringLiteral("胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，后方回声衰减")
            + clause(type, QStringLiteral("，CDFI内部可见少许点状血流信号，"));
        duct = QStringLiteral("主胰管扩张，内径mm，");
        surroundings = quietSurroundings;
        phrase.ownFlow = true;
    }
    // The additions start here, after the assignments, so they are kept beside any diffuse
    // finding. They appear by slot, not by test order: the duct stones of e are written after the
    // cysts of f and g.
    if (ticked(codes, 'i')) {
        parenchyma += QStringLiteral("胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑")
            + clause(type, QStringLiteral("，CDFI团块内血流信号丰富，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'e'))
        duct += QStringLiteral("胰管内见数个强回声团，");
    if (ticked(codes, 'f'))
        parenchyma += QStringLiteral("胰部实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，透声性好，");
    if (ticked(codes, 'g')) {
        parenchyma += QStringLiteral("胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声")
            + clause(type, QStringLiteral("，CDFI无回声区内无彩色血流，"));
        phrase.ownFlow = true;
    }

    phrase.text = tidy(size + outline + parenchyma + duct + surroundings);
    return phrase;
}

// Leaves early for l, then m, as nothing else can be said of a spleen that is not seen. Otherwise
// c, d, e and h collect in the parenchyma slot, g moves the whole description into the size slot,
// and i, j and k are applied last.
FindingsPhrase spleenFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    // Hidden by the lung / not found: nothing else can be described.
    if (ticked(codes, 'l')) {
        phrase.text = QStringLiteral("脾被肺下界掩盖未显示。");
        return phrase;
    }
    if (ticked(codes, 'm')) {
        phrase.text = QStringLiteral("脾未探及。");
        return phrase;
    }

    QString size = QStringLiteral("脾脏形态大小正常，厚径mm,长径mm，");
    QString parenchyma = QStringLiteral("实质回声均匀，");
    QString vein = QStringLiteral("脾门处脾静脉内径未见增宽。");
    QString extra;

    if (ticked(codes, 'a'))
        size = QStringLiteral("脾脏增大，厚径mm，长径mm，");
    // This wording ends in a bare blank. When it closes the text, tidy adds the full stop behind
    // "mm" and cuts nothing off, giving "脾门处脾静脉内径mm。".
    if (ticked(codes, 'b'))
        vein = QStringLiteral("脾门处脾静脉内径mm");
    if (ticked(codes, 'c'))
        parenchyma = QStringLiteral("实质回声均匀，") + QStringLiteral("脾实质内见一强回声团伴声影，大小mmXmm，");
    const QString noFlowClause = clause(type, QStringLiteral("，CDFI病灶内无血流信号，"));
    if (ticked(codes, 'd')) {
        parenchyma += QStringLiteral("脾实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强") + noFlowClause;
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'e')) {
        parenchyma += QStringLiteral("脾实质内见一类圆形高回声团块，大小mmXmmXmm，边界清晰") + noFlowClause;
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'h')) {
        parenchyma += QStringLiteral("脾实质内见一楔形低回声区，大小mmXmmXmm，底部宽朝向包膜，尖端指向脾门")
            + clause(type, QStringLiteral("，CDFI病灶内无血流信号，脾内树枝状血流到达病灶前中断，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'f')) {
        extra = QStringLiteral("脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑")
            + clauseStop(type, QStringLiteral("，CDFI见肿物血管与脾血管相通。"));
        phrase.ownFlow = true;
    }
    // No spleen lies in its usual place, so the slots describing one there are emptied, including
    // what c, d, e, f and h have written. Codes i, j and k run later and can still fill parenchyma
    // again.
    if (ticked(codes, 'g')) {
        size = QStringLiteral("脾区未探及脾，腹部发现一轮廓形状及内部回声与脾相似的肿块，大小mmXmmXmm，有类似脾门结构")
            + clauseStop(type, QStringLiteral("，CDFI血流分布与脾相似。"));
        extra.clear();
        vein.clear();
        parenchyma.clear();
        phrase.ownFlow = true;
    }
    // Codes i, j and k assign the parenchyma, so phrases collected from c, d, e and h are
    // replaced, and of these three the last one ticked wins. Only k also sets extra, which takes
    // the place of the accessory spleen sentence of f.
    if (ticked(codes, 'i')) {
        parenchyma = QStringLiteral("大部分实质回声均匀，包膜下见一梭形/不规则形低回声区，大小mmXmmXmm")
            + clause(type, QStringLiteral("，CDFI低回声区未见彩色血流信号，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'j')) {
        parenchyma = QStringLiteral("脾包膜完整，实质内见一不规则形/片状/线状高回声区，大小mmXmmXmm")
            + clause(type, QStringLiteral("，CDFI高回声区未见血流信号，"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'k')) {
        parenchyma = QStringLiteral("脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm")
            + clause(type, QStringLiteral("，CDFI回声不均区未见血流信号，"));
        extra = QStringLiteral("脾周可见无回声区。");
        phrase.ownFlow = true;
    }

    // The vein's width is a bare blank; a sentence after it needs a comma
    // between, or the blank would run into the next words.
    if (!vein.isEmpty() && !extra.isEmpty() && !vein.endsWith(detail::kFullStop))
        vein += detail::kComma;
    phrase.text = tidy(size + parenchyma + vein + extra);
    return phrase;
}

namespace {

// Appendix sentences without and with the faecolith words, in precedence
// order a, b, c, d.
struct AppendixCase {
    char code;
    // The two wordings are complete sentences, not a base and a suffix, because the stone words
    // sit at a different point in each row: at the end in a, but before the surrounding fluid in b
    // and c.
    const char* plain;
    const char* withFaecolith;
    const char* clause;
};

const AppendixCase kAppendixCases[] = {
    {'a',
     "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，"
     "纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声",
     "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，"
     "纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，管腔内另见一强回声团伴声影，大小mmXmm",
     "，CDFI管壁内有点条状血流信号，周边血流信号增多。"},
    {'b',
     "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，"
     "厚mm，管腔内呈弱回声散在点状回声，管壁周围见少许无回声区，周边见增厚的高回声脂肪组织聚集",
     "右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，"
     "厚mm，管腔内呈弱回声散在点状回声，管腔内另见一强回声团伴声影，大小mmXmm，管壁周围见少许无回声区，"
     "周边见增厚的高回声脂肪组织聚集",
     "，CDFI管壁及周边血流信号增多。"},
    {'c',
     "右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，"
     "厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管壁周围见不规则无回声区，"
     "周边见增厚的高回声脂肪组织聚集包裹",
     "右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，"
     "厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管腔内见一强回声团伴声影，大小mmXmm，"
     "管壁周围见不规则无回声区，周边见增厚的高回声脂肪组织聚集包裹",
     "，CDFI病灶周边血流信号增多。"},
    {'d',
     "右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，"
     "(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)弱回声区周边见增厚的高回声脂肪组织聚集包裹",
     "右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，"
     "(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)其内见一强回声团伴声影，大小mmXmm，"
     "弱回声区周边见增厚的高回声脂肪组织聚集包裹",
     "，CDFI病灶周边可见血流信号。"},
};

} // namespace

// Uses the first ticked row of the table and ignores the later ones, so codes "bd" give only the
// sentence of b. Code e selects that row's stone wording, or a sentence of its own when no row
// matches. With none of a to e ticked, the phrase stays empty.
FindingsPhrase appendixFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    const bool faecolith = ticked(codes, 'e');
    for (const AppendixCase& appendicitis : kAppendixCases) {
        if (!ticked(codes, appendicitis.code))
            continue;
        phrase.text = QString::fromUtf8(faecolith ? appendicitis.withFaecolith : appendicitis.plain)
            + clauseStop(type, QString::fromUtf8(appendicitis.clause));
        phrase.ownFlow = true;
        return phrase;
    }
    // Borrows the colour clause of row a by index, so that row has to remain the first in the
    // table.
    if (faecolith) {
        phrase.text = QStringLiteral("右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，"
                                     "管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，"
                                     "管腔内见一强回声团伴声影，大小mmXmm")
            + clauseStop(type, QString::fromUtf8(kAppendixCases[0].clause));
        phrase.ownFlow = true;
    }
    return phrase;
}

// Appends a sentence for each ticked code, so several findings can stand together. Only d, e and f
// set ownFlow, as the obstruction sentences of a, b and c have no colour clause.
FindingsPhrase intestineFindings(const QString& codes, ReportType type)
{
    FindingsPhrase phrase;
    QString text;
    // The three levels of obstruction differ only in their folds.
    const char* const folds[] = {"粘膜皱襞呈长鱼刺状，", "粘膜皱襞短而稀疏，", "扩张肠管呈较大的分节袋状，皱襞粗大呈火柴头状，"};
    for (int level = 0; level < 3; ++level) {
        // The level serves both as code and as index: 0 is 'a' with the first folds, 1 is 'b', 2
        // is 'c'. The entries of folds must keep that order.
        if (ticked(codes, char('a' + level)))
            text += QStringLiteral("腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，") + QString::fromUtf8(folds[level])
                + QStringLiteral("肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。");
    }
    if (ticked(codes, 'd')) {
        text += QStringLiteral("腹部探及一mmXmmXmm混合回声包块，纵切面呈套袖征，横切面呈同心圆征")
            + clauseStop(type, QStringLiteral("，CDFI包块内可见星点状血流信号。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'e')) {
        text += QStringLiteral("腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环")
            + clauseStop(type, QStringLiteral("，CDFI低回声内血流信号丰富。"));
        phrase.ownFlow = true;
    }
    if (ticked(codes, 'f')) {
        text += QStringLiteral("肠系膜区探及多个椭圆形低回声结节，最大的大小mmXmm，边界清楚，可见类似肾门样结构")
            + clauseStop(type,
                         QStringLiteral("，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号。"));
        phrase.ownFlow = true;
    }
    // An empty text stays empty instead of becoming a lone full stop. Otherwise the sentences
    // merge into one; the colour clause of f, which offers two alternatives around "//", also has
    // its inner full stop turned into a comma.
    phrase.text = tidy(text);
    return phrase;
}

} // namespace wolan::compose
