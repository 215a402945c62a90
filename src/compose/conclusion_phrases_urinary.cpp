// Conclusion phrases of the kidneys, bladder, prostate, seminal vesicles and
// testes.
#include "compose/conclusion_phrases.h"

#include "compose/conclusion_phrase_support.h"

namespace wolan::compose {

using detail::finished;

namespace {

// The three degrees of hydronephrosis: mild (d), moderate (e), severe (f).
struct Hydronephrosis {
    char code;
    const char* words; // after the side word
};
constexpr Hydronephrosis kHydronephrosis[] = {
    {'d', "肾轻度积液"},
    {'e', "肾中度积液"},
    {'f', "肾重度积液"},
};

// Tells kidneyConclusion what the one phrase already covers, so that it neither repeats the kidney
// stone nor reports an affected ureter as normal.
struct KidneyObstruction {
    QString phrase; // empty: nothing ticked of hydronephrosis or ureter
    bool ureterInvolved = false;
    bool stoneNamed = false;
};

// Hydronephrosis and the ureter give one phrase together, naming the likely
// cause of the hydronephrosis when one is ticked.
KidneyObstruction kidneyObstruction(const QString& codes, const QString& s)
{
    // Causes are tried by rank: a ureter stone, then a dilated ureter, then a kidney stone, then
    // hydronephrosis alone. The first match returns at once. With "cdg" the dilated ureter is
    // named as the cause, and g is left for kidneyConclusion to add.
    KidneyObstruction result;
    const bool ureterStone = ticked(codes, 'a') || ticked(codes, 'b');
    for (const Hydronephrosis& degree : kHydronephrosis) {
        if (ticked(codes, degree.code) && ureterStone) {
            // b goes before a when both are ticked. The side is written before each half: side 左
            // with codes "be" gives 左输尿管末端结石伴左肾中度积液.
            const QString stone = ticked(codes, 'b') ? QStringLiteral("输尿管末端结石伴") : QStringLiteral("输尿管段结石伴");
            result.phrase = s + stone + s + QString::fromUtf8(degree.words);
            result.ureterInvolved = true;
            return result;
        }
    }
    for (const Hydronephrosis& degree : kHydronephrosis) {
        if (ticked(codes, degree.code) && ticked(codes, 'c')) {
            result.phrase = s + QStringLiteral("输尿管近段扩张伴") + s + QString::fromUtf8(degree.words)
                + QStringLiteral("(考虑") + s + QStringLiteral("输尿管远段结石可能)");
            result.ureterInvolved = true;
            return result;
        }
    }
    for (const Hydronephrosis& degree : kHydronephrosis) {
        if (ticked(codes, degree.code) && ticked(codes, 'g')) {
            result.phrase = s + QStringLiteral("肾结石伴") + s + QString::fromUtf8(degree.words);
            // With a degree ticked, a, b and c would have returned from the loops above, so
            // ureterInvolved rightly stays false here. Codes "dg" give 左肾结石伴左肾轻度积液 for side 左, and
            // this flag keeps g from being added a second time.
            result.stoneNamed = true;
            return result;
        }
    }
    for (const Hydronephrosis& degree : kHydronephrosis) {
        if (ticked(codes, degree.code)) {
            result.phrase = s + QString::fromUtf8(degree.words);
            return result;
        }
    }
    if (ticked(codes, 'b'))
        result.phrase = s + QStringLiteral("输尿管膀胱壁内段结石");
    else if (ticked(codes, 'a'))
        result.phrase = s + QStringLiteral("输尿管段结石");
    else if (ticked(codes, 'c'))
        result.phrase = s + QStringLiteral("输尿管段扩张");
    // No degree is ticked at this point, so a phrase can only have come from a, b or c, and a
    // non-empty one means that the ureter is involved.
    result.ureterInvolved = !result.phrase.isEmpty();
    return result;
}

} // namespace

ConclusionPhrase kidneyConclusion(const QString& codes, const QString& side)
{
    PhraseJoin join = joinWithBan();
    const auto add = [&](char code, const QString& words) {
        if (ticked(codes, code))
            join.add(side + words);
    };
    add('u', QStringLiteral("肾重复肾"));
    add('w', QStringLiteral("肾小"));
    add('v', QStringLiteral("肾急性肾衰竭可能"));
    add('h', QStringLiteral("肾囊肿"));
    add('i', QStringLiteral("肾盂旁囊肿"));
    add('j', QStringLiteral("肾多囊肾"));
    add('m', QStringLiteral("肾髓质海绵肾"));

    const KidneyObstruction obstruction = kidneyObstruction(codes, side);
    if (!obstruction.phrase.isEmpty())
        join.add(obstruction.phrase);

    add('k', QStringLiteral("肾皮质内钙化灶"));
    add('l', QStringLiteral("肾钙乳症"));
    // The stone is left out just when the obstruction phrase has named it. Codes "adg" give the
    // ureter stone with hydronephrosis and, further on, the kidney stone as a phrase of its own.
    if (!obstruction.stoneNamed)
        add('g', QStringLiteral("肾结石"));
    add('n', QStringLiteral("肾实质性占位（肾错构瘤可能）"));
    add('o', QStringLiteral("肾实质性占位（肾细胞癌可能）"));
    add('p', QStringLiteral("肾实质性占位（肾盂癌）"));
    add('q', QStringLiteral("肾结核"));
    add('r', QStringLiteral("肾挫伤"));
    add('s', QStringLiteral("肾部分裂伤"));
    add('t', QStringLiteral("肾全层裂伤"));

    const bool notFound = ticked(codes, 'x');
    // Runs after the last finding, so that a kidney that was not found leaves just this phrase.
    // Placed earlier, the findings added later would stand beside it.
    if (notFound)
        join.replaceAll(side + QStringLiteral("肾未探及"));

    ConclusionPhrase phrase = finished(join);
    // x clears the flag even when a, b and c are not ticked. Hydronephrosis or a kidney stone
    // without a ureter code leaves it set.
    phrase.ureterNormal = !obstruction.ureterInvolved && !notFound;
    return phrase;
}

ConclusionPhrase bladderConclusion(const QString& codes)
{
    if (ticked(codes, 'j')) // not shown: the composer writes a remark instead
        return {};
    PhraseJoin join = joinWithBan();
    // The calls are not in letter order: c comes before b, and f is last.
    join.addIf(codes, 'a', QStringLiteral("膀胱高度充盈"));
    join.addIf(codes, 'c', QStringLiteral("输尿管末端囊肿"));
    join.addIf(codes, 'b', QStringLiteral("膀胱结石"));
    join.addIf(codes, 'd', QStringLiteral("膀胱憩室"));
    join.addIf(codes, 'e', QStringLiteral("膀胱血凝块"));
    join.addIf(codes, 'g', QStringLiteral("膀胱颈肥厚"));
    join.addIf(codes, 'h', QStringLiteral("腺性膀胱炎"));
    join.addIf(codes, 'i', QStringLiteral("膀胱癌"));
    join.addIf(codes, 'f', QStringLiteral("膀胱小梁形成"));
    return finished(join);
}

ConclusionPhrase prostateConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("急性前列腺炎"));
    join.addIf(codes, 'b', QStringLiteral("慢性前列腺炎可能"));
    join.addIf(codes, 'c', QStringLiteral("前列腺度良性增生")); // the doctor writes the degree before "度"
    join.addIf(codes, 'g', QStringLiteral("前列腺囊肿"));
    join.addIf(codes, 'h', QStringLiteral("前列腺癌"));
    join.addIf(codes, 'd', QStringLiteral("前列腺钙化灶"));
    join.addIf(codes, 'e', QStringLiteral("前列腺内外腺间结石"));
    join.addIf(codes, 'f', QStringLiteral("尿道前列腺部结石"));
    // The text is finished first and kept when i clears success, as for the pancreas, so "ci"
    // still carries the hyperplasia wording.
    ConclusionPhrase phrase = finished(join);
    if (ticked(codes, 'i')) // not shown: the composer writes a remark instead
        phrase.success = false;
    return phrase;
}

ConclusionPhrase seminalVesicleConclusion(const QString& codes)
{
    struct Finding {
        char right;
        char left;
        const char* both;
        const char* rightOnly;
        const char* leftOnly;
    };
    static constexpr Finding kFindings[] = {
        {'f', 'm', "双侧精囊发育不良", "右精囊发育不良", "左精囊发育不良"},
        {'a', 'h', "双侧精囊急性精囊炎", "右侧精囊急性精囊炎", "左侧精囊急性精囊炎"},
        {'b', 'i', "双侧精囊慢性精囊炎", "右侧精囊慢性精囊炎", "左侧精囊慢性精囊炎"},
        {'c', 'j', "双侧精囊结石", "右精囊结石", "左精囊结石"},
        {'d', 'k', "双侧精囊囊肿", "右精囊囊肿", "左精囊囊肿"},
        {'e', 'l', "双侧精囊实性占位（考虑精囊肿瘤）", "右精囊实性占位（考虑精囊肿瘤）",
         "左精囊实性占位（考虑精囊肿瘤）"},
    };
    // g and n mark a side as not found and mask its findings in the loop: "bin" gives 右侧精囊慢性精囊炎
    // and 左精囊未探及, not the inflammation of both sides.
    const bool rightMissing = ticked(codes, 'g');
    const bool leftMissing = ticked(codes, 'n');
    PhraseJoin join = joinWithComma();
    for (const Finding& finding : kFindings) {
        // A side that was not found has no findings, whatever else is ticked
        // for it; the other side's finding is still reported on its own.
        const bool right = ticked(codes, finding.right) && !rightMissing;
        const bool left = ticked(codes, finding.left) && !leftMissing;
        if (right && left)
            join.add(QString::fromUtf8(finding.both));
        else if (right)
            join.add(QString::fromUtf8(finding.rightOnly));
        else if (left)
            join.add(QString::fromUtf8(finding.leftOnly));
    }
    if (rightMissing && leftMissing)
        join.add(QStringLiteral("双侧精囊未探及"));
    else if (rightMissing)
        join.add(QStringLiteral("右精囊未探及"));
    else if (leftMissing)
        join.add(QStringLiteral("左精囊未探及"));

    ConclusionPhrase phrase = finished(join);
    // g and n belong in these strings although they have no table row; otherwise a side that was
    // not found could be called normal. Codes "g" name 左侧精囊. The right is tested first, and at
    // most one side is named.
    if (!detail::anyTicked(codes, "abcdefg"))
        phrase.normalSide = QStringLiteral("右侧精囊");
    else if (!detail::anyTicked(codes, "hijklmn"))
        phrase.normalSide = QStringLiteral("左侧精囊");
    return phrase;
}

ConclusionPhrase testisConclusion(const QString& codes, const QString& side)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("睾丸炎"));
    join.addIf(codes, 'c', QStringLiteral("睾丸扭转"));
    join.addIf(codes, 'd', QStringLiteral("附睾炎"));
    join.addIf(codes, 'b', QStringLiteral("睾丸鞘膜积液"));
    join.addIf(codes, 'e', QStringLiteral("精索静脉曲张"));
    ConclusionPhrase phrase = finished(join);
    // One side word covers the whole join, in contrast to the kidney, where each phrase repeats
    // it. It is put before an empty join as well.
    phrase.text = side + phrase.text;
    return phrase;
}

} // namespace wolan::compose
