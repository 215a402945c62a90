// Conclusion phrases of the heart, the carotid arteries, the eyes, the
// thyroid and the breasts.
#include "compose/conclusion_phrases.h"

#include "compose/conclusion_phrase_support.h"

namespace wolan::compose {

namespace {

using detail::addListItems;
using detail::anyTicked;
using detail::finished;

// One carotid finding: a right code and a left code with the wording for
// both sides, the right only and the left only.
struct CarotidFinding {
    char right;
    char left;
    const char* both; // nullptr: no both-sides form, the right form wins
    const char* rightOnly;
    const char* leftOnly;
    // Set in one row, the narrow vertebral arteries. Its text brings its own leading comma, which
    // the other texts in the table do not.
    const char* bothLater = nullptr; // when the later form is worded apart
};

// The rows stand in report order, which is not letter order: q and r come between f/m and g/n. A
// new row also needs its letters in the two anyTicked strings of carotidConclusion.
constexpr CarotidFinding kCarotidFindings[] = {
    {'a', 'h', "双侧颈动脉内中膜增厚", "右颈动脉内中膜增厚", "左颈动脉内中膜增厚"},
    {'b', 'i', "双侧颈动脉内膜粗糙", "右颈动脉内膜粗糙", "左颈动脉内膜粗糙"},
    {'c', 'j', "双侧颈总动脉附壁斑块", "右颈总动脉附壁斑块", "左颈总动脉附壁斑块"},
    {'d', 'k', "双侧颈内动脉附壁斑块", "右颈内动脉附壁斑块", "左颈内动脉附壁斑块"},
    {'e', 'l', "双侧颈外动脉附壁斑块", "右颈外动脉附壁斑块", "左颈外动脉附壁斑块"},
    {'f', 'm', "双椎动脉发育细小", "右椎动脉发育细小", "左椎动脉发育细小", "，双侧椎动脉发育细小"},
    {'q', 'r', nullptr, "右锁骨下动脉盗血", "左锁骨下动脉盗血"},
    {'g', 'n', "双侧椎动脉走行扭曲", "右椎动脉走行扭曲", "左椎动脉走行扭曲"},
    {'o', 'p', "双侧椎动脉附壁斑块", "右椎动脉附壁斑块", "左椎动脉附壁斑块"},
};

} // namespace

// Code a alone yields a text; without it the phrase is returned as constructed.
ConclusionPhrase heartConclusion(const QString& codes)
{
    ConclusionPhrase phrase;
    if (ticked(codes, 'a')) {
        phrase.text = QStringLiteral("心。");
        phrase.success = true;
    }
    return phrase;
}

ConclusionPhrase carotidConclusion(const QString& codes)
{
    PhraseJoin join = joinWithComma();
    for (const CarotidFinding& finding : kCarotidFindings) {
        const bool right = ticked(codes, finding.right);
        const bool left = ticked(codes, finding.left);
        // The test of finding.both sends a pair without a both-sides text on to the right branch,
        // so "qr" gives 右锁骨下动脉盗血. Without it an empty phrase would be added instead.
        if (right && left && finding.both) {
            const QString both = QString::fromUtf8(finding.both);
            if (finding.bothLater)
                join.add(both, QString::fromUtf8(finding.bothLater));
            else
                join.add(both);
        } else if (right) {
            join.add(QString::fromUtf8(finding.rightOnly));
        } else if (left) {
            join.add(QString::fromUtf8(finding.leftOnly));
        }
    }
    // The two strings below repeat the right and the left letters of the table and must be kept in
    // step with it. A side is normal when none of its letters is ticked: "cj" names no side, "j"
    // names the right. The right is tested first, and at most one side is named.
    ConclusionPhrase phrase = finished(join);
    if (!anyTicked(codes, "abcdefgoq"))
        phrase.normalSide = QStringLiteral("右侧颈动脉");
    else if (!anyTicked(codes, "hijklmnpr"))
        phrase.normalSide = QStringLiteral("左侧颈动脉");
    return phrase;
}

ConclusionPhrase eyeConclusion(const QString& codes, const QString& side)
{
    PhraseJoin join = joinWithBan();
    // The RightEye list serves whichever eye is reported; side makes the difference later. Walking
    // the positions keeps the phrases in list order, and f and g are worded here instead of by the
    // list.
    for (int position = 1; position <= diseaseCount(RightEye); ++position) {
        const QChar code = diseaseCode(position);
        if (!codes.contains(code))
            continue;
        if (code == QLatin1Char('f'))
            join.add(QStringLiteral("部分性玻璃体后脱离"));
        else if (code == QLatin1Char('g'))
            join.add(QStringLiteral("完全性玻璃体后脱离"));
        else
            join.add(diseaseText(RightEye, position));
    }
    ConclusionPhrase phrase = finished(join);
    // The side goes once before the whole join: with side 右 and codes "fg" the text starts
    // 右眼部分性玻璃体后脱离 and the second phrase has no side. It is also put before an empty join, so the
    // text is not empty even then.
    phrase.text = side + QStringLiteral("眼") + phrase.text;
    return phrase;
}

// No wording is set here: the phrases come from the thyroid list, and that is the place to change
// them.
ConclusionPhrase thyroidConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    addListItems(join, Thyroid, codes);
    return finished(join);
}

ConclusionPhrase breastConclusion(const QString& codes)
{
    PhraseJoin join = joinWithBan();
    // One hyperplasia phrase at most, the most specific one.
    if (ticked(codes, 'c'))
        join.add(QStringLiteral("乳腺硬化腺病型增生"));
    else if (ticked(codes, 'b'))
        join.add(QStringLiteral("乳腺纤维腺病型增生"));
    else if (ticked(codes, 'a'))
        join.add(QStringLiteral("乳腺小叶增生"));
    // Outside the chain above, so it can stand beside the phrase chosen there: "abd" gives
    // 乳腺纤维腺病型增生 and 乳腺囊性增生.
    join.addIf(codes, 'd', QStringLiteral("乳腺囊性增生"));
    join.addIf(codes, 'e', QStringLiteral("乳腺低回声实性结节（BI-RADS分类3类）"));
    join.addIf(codes, 'f', QStringLiteral("乳腺炎"));
    join.addIf(codes, 'g', QStringLiteral("浆细胞乳腺炎"));
    join.addIf(codes, 'h', QStringLiteral("乳腺脓肿"));
    join.addIf(codes, 'j', QStringLiteral("乳腺积乳囊肿"));
    join.addIf(codes, 'i', QStringLiteral("乳腺囊肿"));
    join.addIf(codes, 'k', QStringLiteral("乳腺实性占位（考虑乳腺纤维腺瘤可能）"));
    join.addIf(codes, 'l', QStringLiteral("乳腺实性占位（考虑乳腺癌可能）"));
    join.addIf(codes, 'm', QStringLiteral("乳腺实性占位（考虑乳腺淋巴瘤可能）"));
    return finished(join);
}

} // namespace wolan::compose
