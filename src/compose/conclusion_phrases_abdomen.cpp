// Conclusion phrases of the stomach, liver, gallbladder, pancreas, spleen,
// appendix and intestine.
#include "compose/conclusion_phrases.h"

#include "compose/conclusion_phrase_support.h"

namespace wolan::compose {

using detail::anyTicked;
using detail::finished;

// Adds one phrase to the join for each ticked lesion and lets finished turn the join into the
// result. The phrases follow the order of the calls here, not the order of the letters in codes,
// so moving a line moves its phrase in the report.
ConclusionPhrase stomachConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    // a to f keep the list's wording; the lesions from g on are worded as
    // what the image shows, with the likely diagnosis in brackets.
    for (char code = 'a'; code <= 'f'; ++code) {
        // The letter is wrapped in QLatin1Char so that it is looked up as a list code. A bare char
        // would promote to int and be taken as a list position, the way eyeConclusion calls the
        // same function.
        if (ticked(codes, code))
            join.add(diseaseText(Stomach, QLatin1Char(code)));
    }
    join.addIf(codes, 'g', QStringLiteral("胃溃疡声像"));
    join.addIf(codes, 'h', QStringLiteral("十二指肠溃疡声像"));
    join.addIf(codes, 'i', QStringLiteral("胃粘腊隆起样病变（胃息肉可能）"));
    join.addIf(codes, 'j', QStringLiteral("贲门部实质性肿块伴贲门狭窄（贲门癌可能）"));
    join.addIf(codes, 'k', QStringLiteral("胃壁实质性肿块（胃癌可能）"));
    join.addIf(codes, 'l', QStringLiteral("幽门管实质性肿块伴幽门梗阻（幽门癌可能）"));
    join.addIf(codes, 'm', QStringLiteral("粘膜下实质性占位（胃间质瘤可能）"));
    join.addIf(codes, 'n', QStringLiteral("贲门胃底静脉曲张"));
    return finished(join);
}

ConclusionPhrase liverConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    // The uneven form already names the fatty liver, so c is tested first and b is dropped beside
    // it: codes "bc" give the c phrase alone.
    if (ticked(codes, 'c'))
        join.add(QStringLiteral("非均匀性脂肪肝（脂肪肝中存在小范围相对正常肝组织）"));
    else if (ticked(codes, 'b'))
        join.add(QStringLiteral("脂肪肝"));
    join.addIf(codes, 't', QStringLiteral("肝硬化"));
    // A coarse parenchyma says nothing more once cirrhosis, fatty liver or
    // congestion explains it.
    if (!anyTicked(codes, "tbd"))
        join.addIf(codes, 's', QStringLiteral("肝实质回声弥漫性增粗（慢性肝病可能）"));
    join.addIf(codes, 'd', QStringLiteral("肝淤血"));
    join.addIf(codes, 'u', QStringLiteral("肝实质性占位（肝腺瘤可能）"));
    join.addIf(codes, 'v', QStringLiteral("肝实质性占位（肝细胞癌可能）"));
    join.addIf(codes, 'w', QStringLiteral("肝实质性占位（肝胆管癌可能）"));
    join.addIf(codes, 'x', QStringLiteral("肝实质性占位（肝转移癌可能）"));
    join.addIf(codes, 'a', QStringLiteral("肝增大"));
    join.addIf(codes, 'e', QStringLiteral("肝囊肿"));
    join.addIf(codes, 'f', QStringLiteral("肝实质性占位（肝血管瘤可能）"));
    join.addIf(codes, 'g', QStringLiteral("肝内钙化块"));
    join.addIf(codes, 'n', QStringLiteral("肝内低回声病灶（肝脓肿早期可能）"));
    join.addIf(codes, 'o', QStringLiteral("肝内混合回声病灶（肝脓肿不全液化可能）"));
    join.addIf(codes, 'p', QStringLiteral("肝内囊性病灶（肝脓肿完全液化可能性大）"));
    join.addIf(codes, 'q', QStringLiteral("肝内低回声病灶（肝炎性假瘤可能）"));
    join.addIf(codes, 'r', QStringLiteral("肝实质性占位（肝局灶性增生可能）"));
    join.addIf(codes, 'h', QStringLiteral("肝内胆管结石"));
    join.addIf(codes, 'i', QStringLiteral("左右肝管结石"));
    join.addIf(codes, 'j', QStringLiteral("肝外胆管结石"));
    join.addIf(codes, 'k', QStringLiteral("肝外胆管蛔虫"));
    // Dilatation is only worth a word when no stone, worm or tumour at the
    // ampulla already accounts for it.
    if (!anyTicked(codes, "jky"))
        join.addIf(codes, 'm', QStringLiteral("肝外胆管扩张（可见于部分正常老年人，不排除肝外胆管远端梗阻可能）"));
    // Besides adding its own phrase, y silences the dilatation above: codes "my" give just this
    // mass. Codes "hm" give both the stones and the dilatation, since h and i do not hold m back.
    join.addIf(codes, 'y', QStringLiteral("壶腹部实质性占位（壶腹部癌可能）"));
    // 肝内胆管扩张 (l) has no conclusion wording of its own.
    return finished(join);
}

// n and o end the function before the join is built, so findings ticked beside them leave no
// trace. n is tested first: with "no" the result is the default phrase and not 胆囊未探及。
ConclusionPhrase gallbladderConclusion(const QString& codes)
{
    if (ticked(codes, 'n')) // not shown after a meal: the composer writes a remark instead
        return {};
    if (ticked(codes, 'o')) {
        ConclusionPhrase phrase;
        phrase.text = QStringLiteral("胆囊未探及。");
        phrase.success = true;
        return phrase;
    }
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("胆囊增大"));
    join.addIf(codes, 'b', QStringLiteral("胆囊壁水肿(见于右心衰、肝硬化、急性肝炎等)"));
    join.addIf(codes, 'j', QStringLiteral("胆囊息肉"));
    join.addIf(codes, 'k', QStringLiteral("胆囊壁增厚（胆囊腺肌增生症可能）"));
    join.addIf(codes, 'l', QStringLiteral("胆囊实质性占位（胆囊腺瘤可能）"));
    join.addIf(codes, 'm', QStringLiteral("胆囊实质性占位（胆囊癌可能）"));
    join.addIf(codes, 'i', QStringLiteral("胆囊壁胆固醇结晶"));
    join.addIf(codes, 'e', QStringLiteral("胆囊沉积物"));
    join.addIf(codes, 'f', QStringLiteral("胆囊结石"));
    join.addIf(codes, 'g', QStringLiteral("胆囊泥沙样结石"));
    join.addIf(codes, 'h', QStringLiteral("胆囊充满结石"));
    join.addIf(codes, 'c', QStringLiteral("急性胆囊炎"));
    join.addIf(codes, 'd', QStringLiteral("慢性胆囊炎"));
    return finished(join);
}

// d is taken out of the two loops because its wording is set here. The other findings take theirs
// from the pancreas list, so an edit of that list changes these conclusions too.
ConclusionPhrase pancreasConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    for (char code : {'a', 'b', 'c'})
        join.addIf(codes, code, diseaseText(Pancreas, QLatin1Char(code)));
    join.addIf(codes, 'd', QStringLiteral("胰腺低回声肿物（局限性胰腺炎可能）"));
    for (char code : {'e', 'f', 'g', 'h', 'i'})
        join.addIf(codes, code, diseaseText(Pancreas, QLatin1Char(code)));
    // Unlike the gallbladder and the spleen, the join is finished before the not-shown code is
    // looked at. With "bj" the text of b is kept and just success is cleared, so an empty text is
    // no test for "not shown".
    ConclusionPhrase phrase = finished(join);
    if (ticked(codes, 'j')) // not shown: the composer writes a remark instead
        phrase.success = false;
    return phrase;
}

ConclusionPhrase spleenConclusion(const QString& codes)
{
    if (ticked(codes, 'l')) // not shown: the composer writes a remark instead
        return {};
    if (ticked(codes, 'm')) {
        ConclusionPhrase phrase;
        phrase.text = QStringLiteral("脾未探及。");
        phrase.success = true;
        return phrase;
    }
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'c', QStringLiteral("脾钙化灶"));
    // These letters are consecutive and use the list wording unchanged; c stays outside the loop
    // because it is worded here.
    for (char code = 'd'; code <= 'k'; ++code)
        join.addIf(codes, code, diseaseText(Spleen, QLatin1Char(code)));
    join.addIf(codes, 'a', QStringLiteral("脾肿大"));
    join.addIf(codes, 'b', QStringLiteral("脾静脉扩张"));
    return finished(join);
}

ConclusionPhrase appendixConclusion(const QString& codes)
{
    // One phrase for the worst stage ticked; a faecalith (e) adds to it.
    struct Stage {
        char code;
        const char* plain;
        const char* withFaecalith;
    };
    // Each row holds two whole sentences, full stop included, because stage and faecalith are
    // worded together and no join is used. Codes "ce" give 阑尾区肿物伴强回声团——考虑坏疽性阑尾炎伴阑尾粪石。 The strings
    // stay plain UTF-8 literals so that the table can be constexpr.
    static constexpr Stage kStages[] = {
        {'a', "阑尾区腊肠样盲管——考虑单纯性阑尾炎。",
         "阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
        {'b', "阑尾区腊肠样肿物——考虑化脓性阑尾炎。",
         "阑尾区腊肠样肿物伴管腔强回声团——考虑化脓性阑尾炎伴阑尾粪石。"},
        {'c', "阑尾区肿物——考虑坏疽性阑尾炎。", "阑尾区肿物伴强回声团——考虑坏疽性阑尾炎伴阑尾粪石。"},
        {'d', "阑尾区混合回声包块——考虑阑尾周围脓肿。", "阑尾区混合回声包块——考虑阑尾周围脓肿伴阑尾粪石。"},
    };
    const bool faecalith = ticked(codes, 'e');
    ConclusionPhrase phrase;
    // Set before any code is looked at, so the result counts as a success even when nothing is
    // ticked and the text stays empty.
    phrase.success = true;
    for (const Stage& stage : kStages) {
        if (ticked(codes, stage.code)) {
            phrase.text = QString::fromUtf8(faecalith ? stage.withFaecalith : stage.plain);
            return phrase;
        }
    }
    // A faecalith with no stage ticked is worded as simple appendicitis with a faecalith. The
    // sentence repeats the withFaecalith text of stage a, so the two have to be changed together.
    if (faecalith)
        phrase.text = QStringLiteral("阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。");
    return phrase;
}

// No code holds another back here: codes "ad" name both the jejunal obstruction and the abdominal
// mass.
ConclusionPhrase intestineConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    join.addIf(codes, 'a', QStringLiteral("考虑空肠梗阻可能"));
    join.addIf(codes, 'b', QStringLiteral("考虑回肠梗可能"));
    join.addIf(codes, 'c', QStringLiteral("考虑结肠梗阻可能"));
    join.addIf(codes, 'd', QStringLiteral("腹部包块（考虑肠套叠可能）"));
    join.addIf(codes, 'e', QStringLiteral("腹部包块（结肠癌可能）"));
    join.addIf(codes, 'f', QStringLiteral("肠系膜间低回声结节（考虑肠系膜淋巴结肿大）"));
    return finished(join);
}

} // namespace wolan::compose
