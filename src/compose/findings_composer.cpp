/*
 * Builds the findings text from an organ selection and a report type. One writer object walks the
 * boxes in a fixed order and passes over what is not ticked. An examined organ without disease
 * codes gets a fixed normal sentence, while one with codes gets the sentence from findingsPhrase.
 * Fetal wording is kept apart from the maternal wording until the end, where headings are added if
 * both exist. Along the way two shared flags record whether a general closing sentence about blood
 * flow is called for and whether some text has already spoken of flow, so the steps that set them
 * must run before that sentence is decided.
 */
#include "compose/findings_composer.h"

#include "compose/findings_phrase_support.h"
#include "compose/findings_phrases.h"

namespace wolan::compose {

namespace {

using detail::cdfi;

// These side words serve both as the side argument for the phrase builders and as text written
// straight into the report. The kidney texts also use the first two as search and replacement
// strings.
const QString kRight = QStringLiteral("右");
const QString kLeft = QStringLiteral("左");
const QString kBoth = QStringLiteral("双");
const QString kCrLf = QStringLiteral("\r\n");

// How a left/right pair is written around its builder's sentences.
struct PairTexts {
    // The "beside" and "alone" texts are separate fields because eyes and breasts word a normal
    // side differently when the other side is also reported.
    QString bothNormal;
    QString rightBeside; // the normal right side next to a diseased left side
    QString leftBeside;
    QString rightAlone; // the right side examined alone and normal
    QString leftAlone;
    // Left empty for eyes, kidneys and testes, where nothing is put in front of the builder's
    // sentence.
    QString rightPrefix; // written before a builder's sentence (breasts)
    QString leftPrefix;
    // Set for the eyes only. For the other pairs a normal side leaves the flow question to the
    // closing sentence.
    bool normalSpeaksOfFlow = false; // the normal texts carry their own CDFI clause
    bool equalCodesAsBoth = false; // testes: equal strings give one "双" sentence
};

// Normal leg vessels of one side or of both ("右侧", "左侧", "双侧").
QString normalLegVessels(const QString& sideWord)
{
    // Gives two lines, arteries first and veins second, each indented by four spaces and starting
    // with the side word. There is no line break at the end, so the caller separates this block
    // from its neighbours.
    return QStringLiteral("    ") + sideWord
        + QStringLiteral("股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，"
                         "血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n    ")
        + sideWord
        + QStringLiteral("股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，"
                         "血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，"
                         "瓦氏试验、远端肢体挤压试验未见异常反流。");
}

// Meant for one compose() per object: the texts and flags only accumulate and are not reset, so a
// second call would append everything again.
class FindingsWriter {
public:
    // The selection is held by reference and must outlive the writer.
    FindingsWriter(const Selection& selection, ReportType type) : m_selection(selection), m_type(type) { }

    // The call order is the order of the text. closingSentence() has to come after the steps that
    // set m_summaryEligible or m_ownFlow, and before fluids, body surface and leg vessels, because
    // its "上述脏器" refers to the organs written above it.
    QString compose()
    {
        fetus();
        heart();
        carotid();
        eyes();
        organ(Thyroid,
              QStringLiteral("甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，"
                             "未见占位性病变。"));
        breasts();
        organ(Stomach,
              QStringLiteral("胃饮水600ml扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，"
                             "胃壁厚度正常，粘膜皱襞无明显增粗，未见明显肿块和溃疡灶，胃小弯高于脐，胃蠕动正常，"
                             "幽门开放自然，十二指肠球形态大小及内部回声未见异常。"));
        organ(Liver,
              QStringLiteral("肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，"
                             "肝内管状结构无扩张，门脉主干内径mm，肝外胆管内径mm。"));
        organ(Gallbladder, QStringLiteral("胆囊形态大小正常，壁薄光滑，胆汁透声性好，囊腔内未见异常回声。"));
        notShownOrgan(Pancreas,
                      QStringLiteral("胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。"),
                      QStringLiteral("胰腺因胃肠气干扰未显示。"));
        organ(Spleen,
              QStringLiteral("脾脏形态大小正常，厚径mm,长径mm，实质回声均匀，脾门处脾静脉内径未见增宽。"));
        kidneys();
        notShownOrgan(Bladder, QStringLiteral("膀胱充盈，壁光滑连续，腔内未见异常回声。"),
                      QStringLiteral("膀胱无尿未显示。"));
        organ(Prostate, QStringLiteral("前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常。"));
        organ(SeminalVesicles,
              QStringLiteral("精囊位于前列腺基底部后外侧膀胱后方，呈梭形低回声囊样结构，大小正常，囊壁光滑完整。"));
        testes();
        appendix();
        organ(Intestine, QStringLiteral("肠区扫查未见明显异常声像。"));
        organ(Uterus,
              QStringLiteral("子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，宫腔线居中，内膜厚mm。"));
        earlyPregnancy();
        adnexaAndOvulation();
        closingSentence();
        fluids();
        bodySurface();
        legVessels();
        return result();
    }

private:
    bool ticked(Box box) const { return m_selection.isTicked(box); }
    QString codes(Box box) const { return m_selection.codes(box); }
    // Looks at the codes only and does not tell whether the box was examined, so callers test
    // ticked() first.
    bool normal(Box box) const { return codes(box).isEmpty(); }
    FindingsPhrase phrase(Box box, const QString& side = QString()) const
    {
        return findingsPhrase(box, codes(box), m_type, side);
    }

    void append(const QString& text) { m_maternal += text; }
    // Appends the builder's sentence and takes over its own-flow mark.
    void appendPhrase(const FindingsPhrase& built)
    {
        // The flow mark is sticky: once one sentence has set it, later sentences without flow
        // wording cannot clear it.
        append(built.text);
        m_ownFlow = m_ownFlow || built.ownFlow;
    }

    void fetus()
    {
        // The two pregnancy boxes exclude each other here. If both are ticked, 早中孕 is written and
        // 中晚孕 is ignored.
        if (ticked(EarlyMidPregnancy)) {
            m_fetal = normal(EarlyMidPregnancy)
                ? QStringLiteral("宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，"
                                 "股骨长mm，可见胎心博动及胎动，心率次/分，律齐，胎盘0级附着于壁，厚mm，羊水深径mm。")
                : phrase(EarlyMidPregnancy).text;
            m_hasFetus = true;
        } else if (ticked(MidLatePregnancy)) {
            if (normal(MidLatePregnancy)) {
                m_fetal = QStringLiteral("宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，"
                                         "侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，"
                                         "四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，"
                                         "肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，"
                                         "下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉")
                    + cdfi(m_type, QStringLiteral("，脐动脉血流S/D=。"), QStringLiteral("。"))
                    + QStringLiteral("受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。");
                // The mark is shared with the maternal text. With a normal 中晚孕 and a normal liver,
                // for example, the liver makes the closing sentence eligible but this mark keeps
                // it out.
                m_ownFlow = true;
            } else {
                m_fetal = phrase(MidLatePregnancy).text;
            }
            m_hasFetus = true;
        }
    }

    void heart()
    {
        if (!ticked(Heart))
            return;
        if (normal(Heart)) {
            // The normal sentence runs straight on into the next organ, whereas a heart with
            // findings is followed by a blank line.
            append(QStringLiteral("心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，"
                                  "心包腔未见异常")
                   + cdfi(m_type, QStringLiteral("，CDFI各瓣口未探及异常血流信号。"), QStringLiteral("。")));
            m_ownFlow = true;
        } else {
            const FindingsPhrase built = phrase(Heart);
            append(built.text + QStringLiteral("\r\n\r\n"));
            m_ownFlow = m_ownFlow || built.ownFlow;
        }
        // m_summaryEligible is left alone, so a heart examined by itself gets no closing sentence.
        m_hasMaternal = true;
    }

    void carotid()
    {
        if (!ticked(Carotid))
            return;
        if (normal(Carotid)) {
            append(QStringLiteral("双侧颈总动脉、颈内动脉及颈外动脉和椎动脉走行正常，管腔内径测值正常，管壁光滑，内中膜不厚，"
                                  "管腔内未见明显异常回声")
                   + cdfi(m_type,
                          QStringLiteral("。CDFI双侧颈动脉、椎动脉彩色血流充盈良好，频谱形态正常，血流速度、阻力指数、"
                                         "搏动指数等在正常范围。"),
                          QStringLiteral("。"))
                   + kCrLf);
            // Like the heart, the carotid arteries never make the closing sentence eligible, but a
            // normal result suppresses it for the other organs.
            m_ownFlow = true;
        } else {
            appendPhrase(phrase(Carotid));
        }
        m_hasMaternal = true;
    }

    // Eyes, breasts, kidneys and testes: a pair with both sides examined
    // writes both, in the words of its PairTexts.
    void pair(Box right, Box left, const PairTexts& texts)
    {
        // From here there are three cases: both sides examined, right only, left only. A side that
        // was not examined is not mentioned at all, not even as normal.
        const bool r = ticked(right);
        const bool l = ticked(left);
        if (!r && !l)
            return;
        bool normalWritten = false;
        // Builds one diseased side and merges its flow mark. Two calls may stand in one expression
        // although their evaluation order is not fixed, because the mark is only ever or-ed in and
        // the text order comes from the concatenation.
        auto sidePhrase = [&](Box box, const QString& side, const QString& prefix) {
            const FindingsPhrase built = phrase(box, side);
            m_ownFlow = m_ownFlow || built.ownFlow;
            return prefix + built.text;
        };
        if (r && l) {
            if (normal(right) && normal(left)) {
                append(texts.bothNormal);
                normalWritten = true;
            } else if (normal(left)) {
                append(sidePhrase(right, kRight, texts.rightPrefix) + texts.leftBeside);
                normalWritten = true;
            } else if (normal(right)) {
                append(texts.rightBeside + sidePhrase(left, kLeft, texts.leftPrefix));
                normalWritten = true;
            } else if (texts.equalCodesAsBoth && codes(right) == codes(left)) {
                // Equal strings need only one builder call, with "双" as the side word and no
                // prefix. If both testes hold "a", one sentence covers them; with "a" and "b" the
                // next branch writes two. The strings are compared as they stand, character by
                // character.
                append(sidePhrase(right, kBoth, QString()));
            } else {
                append(sidePhrase(right, kRight, texts.rightPrefix) + sidePhrase(left, kLeft, texts.leftPrefix));
            }
        } else if (r) {
            if (normal(right)) {
                append(texts.rightAlone);
                normalWritten = true;
            } else {
                append(sidePhrase(right, kRight, texts.rightPrefix));
            }
        } else {
            if (normal(left)) {
                append(texts.leftAlone);
                normalWritten = true;
            } else {
                append(sidePhrase(left, kLeft, texts.leftPrefix));
            }
        }
        // Needed because fixed normal texts carry no flow mark of their own, unlike builder
        // sentences. One normal eye beside a diseased one is enough to set it.
        if (normalWritten && texts.normalSpeaksOfFlow)
            m_ownFlow = true;
        m_summaryEligible = true;
        m_hasMaternal = true;
    }

    void eyes()
    {
        const QString flow = cdfi(m_type, QStringLiteral("，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"), QStringLiteral("。"));
        const QString rest = QStringLiteral("大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰");
        PairTexts texts;
        texts.bothNormal = QStringLiteral("双眼") + rest + flow;
        texts.rightBeside = QStringLiteral("右眼") + rest + flow;
        texts.leftBeside = QStringLiteral("左眼") + rest + flow;
        // Written out in full because the single-eye wording repeats the side word before "层次清晰",
        // so it cannot be put together from the shared remainder.
        texts.rightAlone = QStringLiteral("右眼大小形态及结构正常，右眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰")
            + flow;
        texts.leftAlone = QStringLiteral("左眼大小形态及结构正常，左眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰")
            + flow;
        texts.normalSpeaksOfFlow = true;
        pair(RightEye, LeftEye, texts);
    }

    void breasts()
    {
        const QString normalBreast = QStringLiteral("乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，"
                                                    "乳头下导管不宽，未见明确囊、实性占位。");
        PairTexts texts;
        texts.bothNormal = QStringLiteral("双乳形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，"
                                          "未见明确囊、实性占位。");
        texts.rightPrefix = QStringLiteral("右侧");
        texts.leftPrefix = QStringLiteral("左侧");
        // A normal breast is "右侧乳房" next to a diseased one but "右乳房" when examined alone, hence
        // the two different side words in front of the same sentence.
        texts.rightBeside = texts.rightPrefix + normalBreast;
        texts.leftBeside = texts.leftPrefix + normalBreast;
        texts.rightAlone = kRight + normalBreast;
        texts.leftAlone = kLeft + normalBreast;
        pair(RightBreast, LeftBreast, texts);
    }

    void kidneys()
    {
        const QString rightNormal = QStringLiteral("右肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，"
                                                   "肾窦未见分离。右输尿管无扩张。");
        PairTexts texts;
        texts.bothNormal = QStringLiteral("双肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。"
                                          "双输尿管无扩张。");
        texts.rightBeside = texts.rightAlone = rightNormal;
        // The replacement changes every "右" in a copy of the right text, here both the kidney's
        // and the ureter's. A "右" added to that text in any other sense would be flipped too.
        texts.leftBeside = texts.leftAlone = QString(rightNormal).replace(kRight, kLeft);
        pair(RightKidney, LeftKidney, texts);
    }

    void testes()
    {
        const QString normalTestis = QStringLiteral("睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，"
                                                    "附睾头大小形态正常，内未见明显占位性回声。");
        PairTexts texts;
        texts.bothNormal = QStringLiteral("双侧") + normalTestis;
        texts.rightBeside = texts.rightAlone = QStringLiteral("右侧") + normalTestis;
        texts.leftBeside = texts.leftAlone = QStringLiteral("左侧") + normalTestis;
        // With this set, identical findings on both sides are reported once.
        texts.equalCodesAsBoth = true;
        pair(RightTestis, LeftTestis, texts);
    }

    // An organ that counts for the closing sentence whenever it is examined.
    void organ(Box box, const QString& normalText)
    {
        if (!ticked(box))
            return;
        if (normal(box))
            append(normalText);
        else
            appendPhrase(phrase(box));
        m_summaryEligible = true;
        m_hasMaternal = true;
    }

    // Pancreas and bladder: an organ that was not shown says nothing about
    // flow, so it does not call for the closing sentence.
    void notShownOrgan(Box box, const QString& normalText, const QString& notShownText)
    {
        if (!ticked(box))
            return;
        if (normal(box)) {
            append(normalText);
            m_summaryEligible = true;
        } else {
            const FindingsPhrase built = phrase(box);
            appendPhrase(built);
            // The only sign that the organ was not shown is that the builder's text equals the
            // literal passed in by compose(). The two wordings must stay identical to the
            // character; if only one is edited, an organ that was not shown would start to call
            // for the closing sentence.
            if (built.text != notShownText)
                m_summaryEligible = true;
        }
        m_hasMaternal = true;
    }

    // The appendix alone does not call for the closing sentence.
    void appendix()
    {
        if (!ticked(Appendix))
            return;
        if (normal(Appendix))
            append(QStringLiteral("右下腹扫查未见典型阑尾肿大声像，肠管未见扩张，肠蠕动可。"));
        else
            appendPhrase(phrase(Appendix));
        // Although it does not make the closing sentence eligible, an appendix phrase that speaks
        // of flow still suppresses it through appendPhrase().
        m_hasMaternal = true;
    }

    void earlyPregnancy()
    {
        // 早早孕 wins if both boxes are ticked. These early stages go through organ(), so they land
        // in the maternal text and never bring up the "胎儿" heading.
        if (ticked(VeryEarlyPregnancy))
            organ(VeryEarlyPregnancy,
                  QStringLiteral("子宫增大，大小mmXmmXmm，宫内见一mmXmmXmm囊状暗区，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"));
        else if (ticked(EarlyPregnancy))
            organ(EarlyPregnancy,
                  QStringLiteral("子宫增大，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，"
                                 "顶臀长mm（相当于孕周天），可见胎心搏动。"));
    }

    // The adnexa builder writes no side word; a sentence about both ovaries
    // takes none.
    QString sided(const QString& side, const FindingsPhrase& built) const
    {
        // Example: for the right side a one-sided finding becomes "右" plus the text, while a
        // bilateral one is returned unchanged.
        return built.bilateral ? built.text : side + built.text;
    }

    // Both sides diseased and the left's disease is about both ovaries: its
    // sentence leads, and the right's own finding follows instead of being
    // dropped (the same text twice is written once).
    QString leftBilateralWithRight(const FindingsPhrase& left, const FindingsPhrase& right) const
    {
        // The right text can be empty when its builder produced nothing. Stopping here avoids a
        // stray "右" with no finding behind it.
        if (right.text.isEmpty() || right.text == left.text)
            return left.text;
        return left.text + sided(kRight, right);
    }

    void adnexaAndOvulation()
    {
        // A uterus and adnexa that could not be assessed (子宫附件显示不清)
        // leave nothing to say about the adnexa or the follicles.
        if (ticked(Uterus) && m_selection.hasCode(Uterus, QLatin1Char('y')))
            return;
        // The early return above also skips the follicle sentence, so it must stay ahead of both
        // the adnexa and the ovulation parts.
        const bool r = ticked(RightAdnexa);
        const bool l = ticked(LeftAdnexa);
        const QString rightNormal = QStringLiteral("右侧附件区未见明显异常回声。");
        const QString leftNormal = QStringLiteral("左侧附件区未见明显异常回声。");
        if (r || l) {
            FindingsPhrase right;
            FindingsPhrase left;
            if (r && !normal(RightAdnexa))
                right = phrase(RightAdnexa);
            if (l && !normal(LeftAdnexa))
                left = phrase(LeftAdnexa);
            m_ownFlow = m_ownFlow || right.ownFlow || left.ownFlow;
            if (r && l) {
                // When one side is normal and the other side's finding is bilateral, the normal
                // sentence is dropped, since it would contradict a statement about both ovaries.
                // In the last branch the left is known to be one-sided, so it always takes "左",
                // and only the right still needs sided().
                if (normal(RightAdnexa) && normal(LeftAdnexa))
                    append(QStringLiteral("双侧附件区未见明显异常回声。"));
                else if (normal(LeftAdnexa))
                    append(right.bilateral ? right.text : kRight + right.text + leftNormal);
                else if (normal(RightAdnexa))
                    append(left.bilateral ? left.text : rightNormal + kLeft + left.text);
                else if (left.bilateral)
                    append(leftBilateralWithRight(left, right));
                else
                    append(sided(kRight, right) + kLeft + left.text);
            } else if (r) {
                append(normal(RightAdnexa) ? rightNormal : sided(kRight, right));
            } else {
                append(normal(LeftAdnexa) ? leftNormal : sided(kLeft, left));
            }
            m_summaryEligible = true;
            m_hasMaternal = true;
        }
        // Follicle measurements alone leave m_summaryEligible unset and so do not bring in the
        // closing sentence.
        if (ticked(Ovulation)) {
            append(QStringLiteral("双侧卵巢可见大小不等的卵泡回声，右侧卵巢最大卵泡mmXmm，左侧卵巢最大卵泡mmXmm。"));
            m_hasMaternal = true;
        }
    }

    void closingSentence()
    {
        // Example: a normal liver and spleen set the first flag only, so the sentence is
        // requested. Adding a normal heart sets m_ownFlow and the sentence is left out for all of
        // them.
        if (m_summaryEligible && !m_ownFlow)
            append(cdfi(m_type, QStringLiteral("CDFI：上述脏器未探及异常血流信号。")));
    }

    void fluids()
    {
        // The fluid boxes carry no codes, so being ticked is all that counts and the text is
        // fixed.
        if (ticked(PleuralEffusion)) {
            append(QStringLiteral("胸腔/肺底/肋膈角探及片状无回声区，范围mmXmmXmm，内部透声好。标记穿刺点进针深度不宜超过皮下mm。"));
            m_hasMaternal = true;
        }
        if (ticked(Ascites)) {
            append(QStringLiteral("腹部探及片状无回声区，范围mmXmmXmm，内部透声好，可见肠管飘浮其间。"
                                  "标记穿刺点进针深度不宜超过皮下mm。"));
            m_hasMaternal = true;
        }
    }

    // Written after the closing sentence, so its own flow mark no longer
    // matters.
    void bodySurface()
    {
        if (!ticked(BodySurface))
            return;
        if (normal(BodySurface))
            append(QStringLiteral("肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位")
                   + cdfi(m_type, QStringLiteral("，CDFI未见异常血流信号。"), QStringLiteral("。")));
        else
            append(phrase(BodySurface).text);
        m_hasMaternal = true;
    }

    void legVessels()
    {
        const bool r = ticked(RightLegVessels);
        const bool l = ticked(LeftLegVessels);
        if (!r && !l)
            return;
        // Both sides are prepared first, but when both are normal these two texts are discarded
        // for a single "双侧" block. If at least one side has findings, each side keeps its own text
        // with a line break between them.
        const QString right = r ? (normal(RightLegVessels) ? normalLegVessels(QStringLiteral("右侧"))
                                                            : phrase(RightLegVessels, kRight).text)
                                : QString();
        const QString left = l ? (normal(LeftLegVessels) ? normalLegVessels(QStringLiteral("左侧"))
                                                         : phrase(LeftLegVessels, kLeft).text)
                               : QString();
        QString text;
        if (r && l && normal(RightLegVessels) && normal(LeftLegVessels))
            text = normalLegVessels(QStringLiteral("双侧"));
        else if (r && l)
            text = right + kCrLf + left;
        else
            text = r ? right : left;
        // The lines stand apart from the text before them.
        if (!m_maternal.isEmpty())
            m_maternal += kCrLf;
        append(text);
        m_hasMaternal = true;
    }

    QString result() const
    {
        // Decided by the flags, not by whether the texts are empty. Headings appear only when both
        // parts exist; a single part is returned bare, and a selection with nothing ticked gives
        // an empty string.
        if (m_hasFetus && m_hasMaternal)
            return QStringLiteral("胎儿：\r\n") + m_fetal + QStringLiteral("\r\n\r\n母体：\r\n") + m_maternal;
        if (m_hasMaternal)
            return m_maternal;
        if (m_hasFetus)
            return m_fetal;
        return QString();
    }

    const Selection& m_selection;
    const ReportType m_type;
    QString m_fetal;
    bool m_hasFetus = false;
    QString m_maternal;
    bool m_hasMaternal = false;
    // Set by organs whose flow the closing sentence may speak for. It has no effect once m_ownFlow
    // is set.
    bool m_summaryEligible = false;
    bool m_ownFlow = false;
};

} // namespace

QString composeFindings(const Selection& selection, ReportType type)
{
    // A fresh writer for each call keeps texts and flags from carrying over between reports.
    return FindingsWriter(selection, type).compose();
}

} // namespace wolan::compose
