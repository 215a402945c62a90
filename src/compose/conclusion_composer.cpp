/*
 * Builds the conclusion text from the ticked organ boxes and their disease code strings. compose()
 * runs the organ methods in a fixed order; each writes a numbered line to m_lines, appends to
 * m_normalList, or sets a flag that a later step turns into text. closeNormalList() makes the
 * collected names and flags into the closing part, after which further lines and finished
 * sentences may still be added. assemble() finally joins lines, pregnancy text and closing part.
 * The state is never reset, so one writer serves one compose() call.
 */
#include "compose/conclusion_composer.h"

#include "compose/conclusion_phrases.h"

#include <functional>

namespace wolan::compose {

namespace {

// Side words handed to the phrase routines. kBoth is used when both sides carry equal code strings
// and share one phrase.
const QString kRight = QStringLiteral("右");
const QString kLeft = QStringLiteral("左");
const QString kBoth = QStringLiteral("双");

// Names of a left/right pair in the normal list: both normal, one side
// normal beside a diseased other side, one side ticked alone.
struct PairNames {
    QString bothNormal;
    QString rightBeside;
    QString leftBeside;
    // Kept apart from the beside names because the wording can differ: a normal right breast is
    // "右侧乳房" beside a diseased left one but "右乳房" when ticked alone.
    QString rightAlone;
    QString leftAlone;
};

// Phrase of one side of a pair, its side word already in front.
using SidePhrase = std::function<QString(const QString& codes, const QString& side)>;

class ConclusionWriter {
public:
    // Only a reference is kept, so the selection must outlive the writer.
    explicit ConclusionWriter(const Selection& selection) : m_selection(selection) { }

    // The call order is the order of the findings in the text, and some calls depend on it.
    // pelvicFluid() must follow uterus() and pregnancy(), which both set its flag.
    // closeNormalList() must follow every method that adds a bare organ name or sets a remark
    // flag, since a later name would land behind the full stop.
    QString compose()
    {
        heart();
        carotid();
        pairedOrgan(RightEye, LeftEye,
                    {QStringLiteral("双眼"), QStringLiteral("右眼"), QStringLiteral("左眼"), QStringLiteral("右眼"),
                     QStringLiteral("左眼")},
                    [](const QString& codes, const QString& side) { return eyeConclusion(codes, side).text; });
        plainOrgan(Thyroid, QStringLiteral("甲状腺"));
        // The breast routine takes no side word, so the lambda puts it in front; the eye and
        // testis routines receive it as an argument.
        pairedOrgan(RightBreast, LeftBreast,
                    {QStringLiteral("双侧乳房"), QStringLiteral("右侧乳房"), QStringLiteral("左侧乳房"),
                     QStringLiteral("右乳房"), QStringLiteral("左乳房")},
                    [](const QString& codes, const QString& side) { return side + breastConclusion(codes).text; });
        plainOrgan(Stomach, QStringLiteral("胃"));
        plainOrgan(Liver, QStringLiteral("肝"));
        shownOrgan(Gallbladder, QStringLiteral("胆"), m_gallbladderNotShown);
        shownOrgan(Pancreas, QStringLiteral("胰"), m_pancreasNotShown);
        shownOrgan(Spleen, QStringLiteral("脾"), m_spleenNotShown);
        kidneys();
        fillableOrgan(Bladder, QStringLiteral("膀胱"), m_bladderNotShown);
        fillableOrgan(Prostate, QStringLiteral("前列腺"), m_prostateNotShown);
        seminalVesicles();
        pairedOrgan(RightTestis, LeftTestis,
                    {QStringLiteral("双侧睾丸"), QStringLiteral("右睾丸"), QStringLiteral("左睾丸"),
                     QStringLiteral("右睾丸"), QStringLiteral("左睾丸")},
                    [](const QString& codes, const QString& side) { return testisConclusion(codes, side).text; });
        bowelOrgan(Appendix, m_appendixNormal);
        bowelOrgan(Intestine, m_intestineNormal);
        uterus();
        pregnancy();
        adnexa();
        pelvicFluid();
        // From here on m_normalList is closed. The methods below add only numbered lines or whole
        // sentences that bring their own full stop.
        closeNormalList();
        fluidBoxes();
        bodySurface();
        legVessels();
        // The ovulation sentence gets no number and stands at the very end, even when assemble()
        // returns nothing.
        return assemble() + ovulation();
    }

private:
    bool ticked(Box box) const { return m_selection.isTicked(box); }
    QString codes(Box box) const { return m_selection.codes(box); }
    // An empty code string means no findings, not that the organ was examined, so callers check
    // ticked() first.
    bool normal(Box box) const { return codes(box).isEmpty(); }

    // The counter rises before use, so the first phrase becomes "1、" + phrase + CR LF. An empty
    // phrase would still use up a number.
    void writeLine(const QString& phrase)
    {
        ++m_lineCount;
        m_lines += QString::number(m_lineCount) + QStringLiteral("、") + phrase + QStringLiteral("\r\n");
    }
    // Names are joined without a separator and closeNormalList() adds the shared ending: "心脏" and
    // then "胃" give "心脏胃未见明显异常声像".
    void name(const QString& organ) { m_normalList += organ; }

    void heart()
    {
        if (!ticked(Heart))
            return;
        // Set for a normal heart as well: assemble() drops the closing part unless something
        // counts as examined.
        m_examined = true;
        if (normal(Heart))
            name(QStringLiteral("心脏"));
        else
            writeLine(heartConclusion(codes(Heart)).text);
    }

    void carotid()
    {
        if (!ticked(Carotid))
            return;
        m_examined = true;
        if (normal(Carotid)) {
            name(QStringLiteral("双侧颈动脉"));
            return;
        }
        const ConclusionPhrase phrase = carotidConclusion(codes(Carotid));
        writeLine(phrase.text);
        // With findings on one side only, the other side is still listed as normal. An empty
        // normalSide adds nothing to the list.
        name(phrase.normalSide);
    }

    // Eyes, breasts and testes: equal strings on both sides make one
    // phrase for both, different ones a right and a left phrase on one line.
    void pairedOrgan(Box right, Box left, const PairNames& names, const SidePhrase& phrase)
    {
        const bool r = ticked(right);
        const bool l = ticked(left);
        if (!r && !l)
            return;
        // One ticked side is enough to count as examined, whether or not it has findings.
        m_examined = true;
        if (r && l) {
            if (normal(right) && normal(left)) {
                name(names.bothNormal);
            } else if (normal(left)) {
                // The result is split: the diseased side goes into a numbered line, the healthy
                // one into the closing list.
                writeLine(phrase(codes(right), kRight));
                name(names.leftBeside);
            } else if (normal(right)) {
                writeLine(phrase(codes(left), kLeft));
                name(names.rightBeside);
            } else if (codes(right) != codes(left)) {
                // Both phrases go through one writeLine() call so that they share a number. The
                // comparison is on the exact strings: "ab" and "ba" count as different and give a
                // right and a left phrase.
                writeLine(phrase(codes(right), kRight) + phrase(codes(left), kLeft));
            } else {
                writeLine(phrase(codes(right), kBoth));
            }
        } else if (r) {
            if (normal(right))
                name(names.rightAlone);
            else
                writeLine(phrase(codes(right), kRight));
        } else {
            if (normal(left))
                name(names.leftAlone);
            else
                writeLine(phrase(codes(left), kLeft));
        }
    }

    // An organ whose line is written whatever its routine reports.
    void plainOrgan(Box box, const QString& organName)
    {
        if (!ticked(box))
            return;
        m_examined = true;
        if (normal(box))
            name(organName);
        else
            writeLine(conclusionPhrase(box, codes(box)).text);
    }

    // Gallbladder, pancreas, spleen: when the organ was not shown the line
    // gives way to a remark in the closing part.
    void shownOrgan(Box box, const QString& organName, bool& notShown)
    {
        if (!ticked(box))
            return;
        // Set before the phrase is known, so an organ that was not shown counts as examined too.
        m_examined = true;
        if (normal(box)) {
            name(organName);
            return;
        }
        // The line is written only on success. Otherwise no number is used up and the flag makes
        // closeNormalList() add the organ's remark.
        const ConclusionPhrase phrase = conclusionPhrase(box, codes(box));
        if (phrase.success)
            writeLine(phrase.text);
        else
            notShown = true;
    }

    // Bladder and prostate: as shownOrgan, but an organ that was not shown
    // does not count as examined by itself.
    void fillableOrgan(Box box, const QString& organName, bool& notShown)
    {
        if (!ticked(box))
            return;
        if (normal(box)) {
            m_examined = true;
            name(organName);
            return;
        }
        const ConclusionPhrase phrase = conclusionPhrase(box, codes(box));
        if (phrase.success) {
            m_examined = true;
            writeLine(phrase.text);
        } else {
            // m_examined stays as it was here; the remark added later by closeNormalList() sets
            // it.
            notShown = true;
        }
    }

    // Pairs are handled as in pairedOrgan(), with the ureters tracked separately. The two ureter
    // flags collect which ureters still have to be named, and the block at the end names them
    // once. Example: a diseased right kidney with a normal ureter beside a normal left kidney
    // gives a line for the right and the list entry "左肾双输尿管"; if the right ureter has a finding,
    // the entry is "左肾左输尿管".
    void kidneys()
    {
        const bool r = ticked(RightKidney);
        const bool l = ticked(LeftKidney);
        if (!r && !l)
            return;
        m_examined = true;
        const QString rightCodes = codes(RightKidney);
        const QString leftCodes = codes(LeftKidney);
        bool rightUreter = false;
        bool leftUreter = false;
        if (r && l) {
            if (rightCodes.isEmpty() && leftCodes.isEmpty()) {
                // This name already includes both ureters, so the flags stay false; setting them
                // would name the ureters twice.
                name(QStringLiteral("双肾双输尿管"));
            } else if (leftCodes.isEmpty()) {
                const ConclusionPhrase phrase = kidneyConclusion(rightCodes, kRight);
                writeLine(phrase.text);
                rightUreter = phrase.ureterNormal;
                name(QStringLiteral("左肾"));
                // A kidney without codes has no ureter finding either, so its flag is set without
                // asking a phrase routine.
                leftUreter = true;
            } else if (rightCodes.isEmpty()) {
                const ConclusionPhrase phrase = kidneyConclusion(leftCodes, kLeft);
                writeLine(phrase.text);
                leftUreter = phrase.ureterNormal;
                name(QStringLiteral("右肾"));
                rightUreter = true;
            } else if (rightCodes != leftCodes) {
                const ConclusionPhrase right = kidneyConclusion(rightCodes, kRight);
                const ConclusionPhrase left = kidneyConclusion(leftCodes, kLeft);
                writeLine(right.text + left.text);
                rightUreter = right.ureterNormal;
                leftUreter = left.ureterNormal;
            } else {
                // A single run with "双" describes both kidneys, so its ureter result holds for
                // both sides.
                const ConclusionPhrase both = kidneyConclusion(rightCodes, kBoth);
                writeLine(both.text);
                rightUreter = both.ureterNormal;
                leftUreter = both.ureterNormal;
            }
        } else if (r) {
            if (rightCodes.isEmpty()) {
                // As in the pair case, the ureter is part of the name and the flag stays false.
                name(QStringLiteral("右肾右输尿管"));
            } else {
                const ConclusionPhrase phrase = kidneyConclusion(rightCodes, kRight);
                writeLine(phrase.text);
                rightUreter = phrase.ureterNormal;
            }
        } else {
            if (leftCodes.isEmpty()) {
                name(QStringLiteral("左肾左输尿管"));
            } else {
                const ConclusionPhrase phrase = kidneyConclusion(leftCodes, kLeft);
                writeLine(phrase.text);
                leftUreter = phrase.ureterNormal;
            }
        }
        // Ureters without findings beside a diseased kidney are named apart.
        if (rightUreter && leftUreter)
            name(QStringLiteral("双输尿管"));
        else if (rightUreter)
            name(QStringLiteral("右输尿管"));
        else if (leftUreter)
            name(QStringLiteral("左输尿管"));
    }

    void seminalVesicles()
    {
        if (!ticked(SeminalVesicles))
            return;
        m_examined = true;
        if (normal(SeminalVesicles)) {
            name(QStringLiteral("双侧精囊"));
            return;
        }
        const ConclusionPhrase phrase = seminalVesicleConclusion(codes(SeminalVesicles));
        writeLine(phrase.text);
        // As in carotid(), the side without findings joins the list, and an empty string changes
        // nothing.
        name(phrase.normalSide);
    }

    // Appendix and intestine: a normal one gets a remark of its own instead
    // of a name in the list.
    void bowelOrgan(Box box, bool& normalMark)
    {
        if (!ticked(box))
            return;
        if (normal(box)) {
            // m_examined is not touched here; the remark in closeNormalList() sets it.
            normalMark = true;
            return;
        }
        const ConclusionPhrase phrase = conclusionPhrase(box, codes(box));
        // An unsuccessful phrase leaves no trace: no line, no remark, and m_examined unchanged.
        if (phrase.success) {
            m_examined = true;
            writeLine(phrase.text);
        }
    }

    void uterus()
    {
        if (!ticked(Uterus))
            return;
        m_examined = true;
        const QString uterusCodes = codes(Uterus);
        if (uterusCodes.isEmpty()) {
            name(QStringLiteral("子宫"));
        } else if (uterusCodes == QStringLiteral("x")) {
            // Pelvic fluid alone leaves a normal uterus; the fluid gets its own line.
            name(QStringLiteral("子宫"));
            // Applies only when "x" is the whole string. With further codes the phrase routine
            // runs and reports the fluid through its pelvicFluid flag.
            m_pelvicFluid = true;
        } else {
            const ConclusionPhrase phrase = uterusConclusion(uterusCodes);
            writeLine(phrase.text);
            m_pelvicFluid = m_pelvicFluid || phrase.pelvicFluid;
        }
    }

    // The early stages without findings become the leading pregnancy text,
    // unless pelvic fluid is their only finding (it gets its own line).
    void earlyStage(Box box, const QString& pregnancyText, QChar fluidCode)
    {
        const QString stageCodes = codes(box);
        if (stageCodes.isEmpty() || stageCodes == QString(fluidCode)) {
            // m_examined is left alone, so a pregnancy with nothing else ticked comes out as its
            // bare text without a number.
            m_earlyPregnancy = true;
            m_earlyText = pregnancyText;
            // The OR keeps a flag that uterus() has already set.
            m_pelvicFluid = m_pelvicFluid || !stageCodes.isEmpty();
            return;
        }
        // With other findings the stage is an ordinary numbered line, and m_earlyPregnancy stays
        // false so that no leading text is added.
        m_examined = true;
        const ConclusionPhrase phrase = conclusionPhrase(box, stageCodes);
        writeLine(phrase.text);
        m_pelvicFluid = m_pelvicFluid || phrase.pelvicFluid;
    }

    void fetalStage(Box box, const QString& pregnancyText)
    {
        if (normal(box)) {
            // As in earlyStage(), the text is only stored, for assemble() to place. A stage with
            // findings becomes a numbered line and leaves m_fetal false.
            m_fetal = true;
            m_fetalText = pregnancyText;
            return;
        }
        m_examined = true;
        writeLine(conclusionPhrase(box, codes(box)).text);
    }

    // At most one of m_earlyPregnancy and m_fetal gets set, which lets assemble() treat them as
    // alternatives.
    void pregnancy()
    {
        // Only the first ticked stage counts.
        if (ticked(VeryEarlyPregnancy))
            earlyStage(VeryEarlyPregnancy, QStringLiteral("宫内早早孕。"), QLatin1Char('k'));
        else if (ticked(EarlyPregnancy))
            earlyStage(EarlyPregnancy, QStringLiteral("宫内早孕。"), QLatin1Char('i'));
        else if (ticked(EarlyMidPregnancy))
            fetalStage(EarlyMidPregnancy, QStringLiteral("单活胎头位中孕（相当于孕周天）。"));
        else if (ticked(MidLatePregnancy))
            fetalStage(MidLatePregnancy, QStringLiteral("单活胎头位中晚孕。"));
    }

    // One run of the adnexa routine; a run that does not succeed marks the
    // side as not shown clearly.
    ConclusionPhrase runAdnexa(const QString& adnexaCodes, bool& unclear)
    {
        // The flag is only ever raised, never cleared, so it can be passed in without resetting
        // it.
        ConclusionPhrase phrase = adnexaConclusion(adnexaCodes);
        if (!phrase.success)
            unclear = true;
        return phrase;
    }

    // One side diseased: a bilateral disease is written for both adnexa;
    // otherwise the side's line, and the other side (when ticked) is named.
    void oneDiseasedAdnexa(const QString& sideName, const QString& adnexaCodes, bool& unclear,
                           const QString& otherName)
    {
        const ConclusionPhrase phrase = runAdnexa(adnexaCodes, unclear);
        // A side that was not shown clearly has no disease to report for
        // both sides: it gets its remark like any unclear side.
        if (phrase.success && phrase.bilateral) {
            // Returns before the other side is named: the line speaks for both adnexa, and listing
            // one of them as normal would contradict it.
            writeLine(QStringLiteral("双附件") + phrase.text);
            return;
        }
        if (phrase.success)
            writeLine(sideName + phrase.text);
        // Empty when the other side was not ticked, so nothing is said about it. The name is added
        // even if the diseased side was unclear: with only the adnexa ticked and the right one
        // unclear, the closing part reads "左附件未见明显异常声像，右附件显示不清。".
        if (!otherName.isEmpty())
            name(otherName);
    }

    // Pairs the sides like pairedOrgan(), but a side can also be unclear, and one side's disease
    // can stand for both.
    void adnexa()
    {
        // "子宫附件显示不清" leaves nothing to say about the adnexa.
        if (codes(Uterus).contains(QLatin1Char('y'), Qt::CaseInsensitive))
            return;
        const bool r = ticked(RightAdnexa);
        const bool l = ticked(LeftAdnexa);
        if (!r && !l)
            return;
        m_examined = true;
        const QString rightCodes = codes(RightAdnexa);
        const QString leftCodes = codes(LeftAdnexa);
        const QString right = QStringLiteral("右附件");
        const QString left = QStringLiteral("左附件");
        if (r && l) {
            if (rightCodes.isEmpty() && leftCodes.isEmpty()) {
                name(QStringLiteral("双侧附件"));
            } else if (leftCodes.isEmpty()) {
                oneDiseasedAdnexa(right, rightCodes, m_rightAdnexaUnclear, left);
            } else if (rightCodes.isEmpty()) {
                oneDiseasedAdnexa(left, leftCodes, m_leftAdnexaUnclear, right);
            } else if (rightCodes != leftCodes) {
                // Both sides run before anything is written, because the wording depends on both
                // results. If both are unclear no line is written, and the two flags become the
                // single remark "双附件显示不清".
                const ConclusionPhrase rightPhrase = runAdnexa(rightCodes, m_rightAdnexaUnclear);
                const ConclusionPhrase leftPhrase = runAdnexa(leftCodes, m_leftAdnexaUnclear);
                // Both shown: each side keeps its own findings, also when one
                // of them is a disease reported for both sides; a "双附件"
                // line would credit one side's findings to the other.
                if (!m_rightAdnexaUnclear && !m_leftAdnexaUnclear)
                    writeLine(right + rightPhrase.text + left + leftPhrase.text);
                else if (!m_rightAdnexaUnclear)
                    writeLine(right + rightPhrase.text);
                else if (!m_leftAdnexaUnclear)
                    writeLine(left + leftPhrase.text);
            } else {
                // Called directly rather than through runAdnexa(), because one failed run has to
                // mark both sides.
                const ConclusionPhrase phrase = adnexaConclusion(rightCodes);
                if (phrase.success) {
                    writeLine(QStringLiteral("双附件") + phrase.text);
                } else {
                    m_rightAdnexaUnclear = true;
                    m_leftAdnexaUnclear = true;
                }
            }
        } else if (r) {
            if (rightCodes.isEmpty())
                name(right);
            else
                oneDiseasedAdnexa(right, rightCodes, m_rightAdnexaUnclear, QString());
        } else {
            if (leftCodes.isEmpty())
                name(left);
            else
                oneDiseasedAdnexa(left, leftCodes, m_leftAdnexaUnclear, QString());
        }
    }

    void pelvicFluid()
    {
        if (!m_pelvicFluid)
            return;
        // Also lets an early pregnancy whose only finding is fluid take the numbered path in
        // assemble().
        m_examined = true;
        // Written once, however many boxes reported the fluid.
        writeLine(QStringLiteral("子宫直肠窝积液。"));
    }

    // Closes the list of normal organs and adds the remarks for organs not
    // shown, the normal appendix and intestine and unclear adnexa.
    void closeNormalList()
    {
        // Must come before the remarks: this ending belongs to the organ names alone, while the
        // remarks are complete statements.
        if (m_examined && !m_normalList.isEmpty())
            m_normalList += QStringLiteral("未见明显异常声像");

        // Emptiness is checked at each remark, so only text that opens the closing part uses the
        // form without a comma. A gallbladder not shown gives "餐后胆囊未显示。" alone, but
        // "心脏未见明显异常声像，餐后胆囊未显示。" after a normal heart.
        const auto remark = [this](bool mark, const QString& first, const QString& second) {
            if (!mark)
                return;
            m_examined = true;
            m_normalList += m_normalList.isEmpty() ? first : second;
        };
        remark(m_gallbladderNotShown, QStringLiteral("餐后胆囊未显示"), QStringLiteral("，餐后胆囊未显示"));
        remark(m_pancreasNotShown, QStringLiteral("胰腺因胃肠气干扰未显示"), QStringLiteral("，胰腺因胃肠气干扰未显示"));
        remark(m_spleenNotShown, QStringLiteral("脾因肺下界掩盖未显示"), QStringLiteral("，脾因肺下界掩盖未显示"));
        remark(m_bladderNotShown, QStringLiteral("膀胱无尿未显示"), QStringLiteral("，膀胱无尿未显示"));
        remark(m_prostateNotShown, QStringLiteral("前列腺未显示"), QStringLiteral("，前列腺未显示"));
        remark(m_appendixNormal, QStringLiteral("右下腹未见典型阑尾肿大声像"),
               QStringLiteral("，右下腹未见典型阑尾肿大声像"));
        // The two forms differ in more than the comma (未见 and 未发现), so one cannot be derived from
        // the other.
        remark(m_intestineNormal, QStringLiteral("肠区扫查未见明显异常声像"),
               QStringLiteral("，肠区扫查未发现明显异常声像"));
        // The three conditions exclude each other, so unclear adnexa give one remark, for both
        // sides or for one.
        remark(m_rightAdnexaUnclear && m_leftAdnexaUnclear, QStringLiteral("双附件显示不清"),
               QStringLiteral("，双附件显示不清"));
        remark(m_rightAdnexaUnclear && !m_leftAdnexaUnclear, QStringLiteral("右附件显示不清"),
               QStringLiteral("，右附件显示不清"));
        remark(!m_rightAdnexaUnclear && m_leftAdnexaUnclear, QStringLiteral("左附件显示不清"),
               QStringLiteral("，左附件显示不清"));

        if (m_examined && !m_normalList.isEmpty())
            m_normalList += QStringLiteral("。");
    }

    // Runs after the list is closed, yet its lines still precede the closing part because m_lines
    // is a separate string.
    void fluidBoxes()
    {
        if (ticked(PleuralEffusion)) {
            m_examined = true;
            writeLine(QStringLiteral("胸腔积液。"));
        }
        if (ticked(Ascites)) {
            m_examined = true;
            writeLine(QStringLiteral("腹腔积液。"));
        }
    }

    void bodySurface()
    {
        if (!ticked(BodySurface))
            return;
        m_examined = true;
        if (normal(BodySurface)) {
            // Appended behind the full stop of the closed list, hence a whole sentence rather than
            // name().
            m_normalList += QStringLiteral("体表肿胀处扫查未见明显异常声像。");
            return;
        }
        const ConclusionPhrase phrase = bodySurfaceConclusion(codes(BodySurface));
        if (phrase.success)
            writeLine(phrase.text);
    }

    // Line for one diseased leg beside a healthy or unticked one. Without success nothing is
    // written and no number is used.
    void legLine(Box box, const QString& side)
    {
        const ConclusionPhrase phrase = legVesselConclusion(codes(box), side);
        if (phrase.success)
            writeLine(phrase.text);
    }

    void legVessels()
    {
        const bool r = ticked(RightLegVessels);
        const bool l = ticked(LeftLegVessels);
        if (!r && !l)
            return;
        m_examined = true;
        const QString rightNormal = QStringLiteral("右下肢血管扫查未见明显异常声像。");
        const QString leftNormal = QStringLiteral("左下肢血管扫查未见明显异常声像。");
        if (r && l) {
            if (normal(RightLegVessels) && normal(LeftLegVessels)) {
                m_normalList += QStringLiteral("双下肢血管扫查未见明显异常声像。");
            } else if (normal(LeftLegVessels)) {
                // The healthy leg's sentence goes to the closing part and the diseased leg to the
                // numbered lines, so the order of these two statements does not affect the text.
                m_normalList += leftNormal;
                legLine(RightLegVessels, kRight);
            } else if (normal(RightLegVessels)) {
                m_normalList += rightNormal;
                legLine(LeftLegVessels, kLeft);
            } else {
                // Equal strings are not merged: each leg keeps its side word.
                writeLine(legVesselConclusion(codes(RightLegVessels), kRight).text
                          + legVesselConclusion(codes(LeftLegVessels), kLeft).text);
            }
        } else if (r) {
            if (normal(RightLegVessels))
                m_normalList += rightNormal;
            else
                legLine(RightLegVessels, kRight);
        } else {
            if (normal(LeftLegVessels))
                m_normalList += leftNormal;
            else
                legLine(LeftLegVessels, kLeft);
        }
    }

    // The numbered lines, then the closing part: the pregnancy text, if any,
    // leads it, and it takes the next number when lines precede it.
    QString assemble()
    {
        // Advances the counter as a side effect, so it must run only in the branch that really
        // numbers the closing part; the conditional expressions below ensure that.
        const auto nextNumber = [this] {
            ++m_lineCount;
            return QString::number(m_lineCount) + QStringLiteral("、");
        };
        // The fetal text leads and the mother's organs follow behind "母体", for example
        // "单活胎头位中晚孕。母体心脏未见明显异常声像。".
        if (m_fetal && m_examined) {
            QString closing = m_fetalText;
            if (!m_normalList.isEmpty())
                closing += QStringLiteral("母体") + m_normalList;
            return m_lineCount == 0 ? closing : m_lines + nextNumber() + closing;
        }
        // No pregnancy text: a closing part alone stays unnumbered, while after one finding it
        // becomes "2、心脏未见明显异常声像。". With lines but no closing part, the text ends with the CR LF of
        // the last line.
        if (!m_earlyPregnancy && !m_fetal && m_examined) {
            if (m_lineCount == 0)
                return m_normalList;
            if (m_normalList.isEmpty())
                return m_lines;
            return m_lines + nextNumber() + m_normalList;
        }
        // Reached only when nothing was examined, so there are no lines or list to add.
        if (m_fetal)
            return m_fetalText;
        // Same numbering as the fetal case, but the list follows the pregnancy text without "母体".
        if (m_earlyPregnancy && m_examined)
            return m_lineCount == 0 ? m_earlyText + m_normalList : m_lines + nextNumber() + m_earlyText + m_normalList;
        if (m_earlyPregnancy)
            return m_earlyText;
        // Neither an examined organ nor a pregnancy, for example when only the ovulation box is
        // ticked.
        return {};
    }

    QString ovulation() const
    {
        // Code w in the uterus string, in either case, suppresses the sentence.
        if (ticked(Ovulation) && !codes(Uterus).contains(QLatin1Char('w'), Qt::CaseInsensitive))
            return QStringLiteral("侧卵巢见发展/优势/成熟卵泡。");
        return {};
    }

    const Selection& m_selection;
    QString m_lines;
    // Last number given out; assemble() also counts the closing part.
    int m_lineCount = 0;
    // Holds bare organ names until closeNormalList(), finished sentences afterwards.
    QString m_normalList;
    // True once there is something to report besides a pregnancy text; assemble() chooses its
    // branch by it.
    bool m_examined = false;
    // These flags, down to the unclear adnexa, are raised by the organ methods and turned into
    // remarks by closeNormalList().
    bool m_gallbladderNotShown = false;
    bool m_pancreasNotShown = false;
    bool m_spleenNotShown = false;
    bool m_bladderNotShown = false;
    bool m_prostateNotShown = false;
    bool m_appendixNormal = false;
    bool m_intestineNormal = false;
    bool m_rightAdnexaUnclear = false;
    bool m_leftAdnexaUnclear = false;
    bool m_pelvicFluid = false;
    bool m_earlyPregnancy = false;
    QString m_earlyText;
    bool m_fetal = false;
    QString m_fetalText;
};

} // namespace

QString composeConclusion(const Selection& selection)
{
    // A fresh writer for each call, so no numbering or flags carry over from an earlier
    // conclusion.
    return ConclusionWriter(selection).compose();
}

} // namespace wolan::compose
