// The search rules over single rows: the scope spinner, the refusals, the
// field texts of the scope "关键字", the name and doctor tests (letter case
// counts) and the keyword test in its three scopes with the 男/女 rules, and
// its letter case folding beyond the ordinary letters.
#include "search/search_fixture.h"
#include "search/search_rules.h"

using namespace wolan;
using namespace wolan::search;
using namespace wolan::test;

namespace {

// The three scopes form a ring that can be stepped through in either direction, so each step past
// an end has to come out at the other end.
TEST(SearchScope, SpinnerStepsTurnTheCaption)
{
    EXPECT_EQ(scopeCaption(Scope::AllItems), QStringLiteral("关键字"));
    EXPECT_EQ(scopeAfterStep(Scope::AllItems, 1), Scope::Findings);
    EXPECT_EQ(scopeAfterStep(Scope::Findings, 1), Scope::Conclusion);
    EXPECT_EQ(scopeAfterStep(Scope::Conclusion, 1), Scope::AllItems);
    // Stepping back from the first scope wraps to the last. A bare remainder would not do this,
    // because -1 % 3 is -1 in C++.
    EXPECT_EQ(scopeAfterStep(Scope::AllItems, -1), Scope::Conclusion);
    EXPECT_EQ(scopeAfterStep(Scope::Conclusion, -1), Scope::Findings);
    EXPECT_EQ(scopeAfterStep(Scope::Findings, -1), Scope::AllItems);
    // Steps larger than one go round the ring: four steps over three scopes equal one step, 4 mod
    // 3 = 1, which leads to Findings.
    EXPECT_EQ(scopeAfterStep(Scope::AllItems, 4), Scope::Findings);
    EXPECT_EQ(scopeFromCaption(QStringLiteral("描述")), Scope::Findings);
    // A caption without a scope gives Scope::Other instead of falling back to a real one;
    // NameDoctorsAndKeywordRules shows what a search does with it.
    EXPECT_EQ(scopeFromCaption(QStringLiteral("备注")), Scope::Other);
    EXPECT_EQ(scopeHintName(Scope::Conclusion), QStringLiteral("诊断内容"));
}

// One table row: the box texts as typed, the scope, and the expected verdict. The five texts share
// one type and are filled by position, so two swapped entries still compile. searchInputFromBoxes
// and in() take them in this same order.
struct InputCase {
    const char* what;
    QString name, referrer, examiner, keyword, exclusion;
    Scope scope;
    Refusal expected;
};

// An exclusion overlaps when an entered text contains it. With keyword 囊肿 and exclusion 囊, a row
// holding the keyword necessarily holds the exclusion too, so the search could find nothing and is
// refused beforehand.
TEST(SearchInput, RefusalsForNothingAndForOverlaps)
{
    const Scope all = Scope::AllItems, conclusion = Scope::Conclusion;
    // Name and doctors count for the overlap under AllItems, where they are among the searched
    // texts: excluding 三 would reject each row named 张三. Under Conclusion those fields are not
    // searched, so the same entries give None. The overlap compares letters exactly, so CDFI does
    // not contain cdfi.
    const QList<InputCase> cases = {
        {"all empty", {}, {}, {}, {}, {}, all, Refusal::NothingEntered},
        {"only blanks", QStringLiteral(" 　"), QStringLiteral(" "), {}, QStringLiteral("　"), {}, all, Refusal::NothingEntered},
        {"name only", QStringLiteral("张三"), {}, {}, {}, {}, all, Refusal::None},
        {"exclusion only", {}, {}, {}, {}, QStringLiteral("女"), all, Refusal::None},
        {"keyword contains exclusion", {}, {}, {}, QStringLiteral("囊肿"), QStringLiteral("囊"), all, Refusal::ExclusionOverlaps},
        {"same in scope 诊断", {}, {}, {}, QStringLiteral("囊肿"), QStringLiteral("囊"), conclusion, Refusal::ExclusionOverlaps},
        {"name contains exclusion", QStringLiteral("张三"), {}, {}, {}, QStringLiteral("三"), all, Refusal::ExclusionOverlaps},
        {"referrer contains exclusion", {}, QStringLiteral("李医生"), {}, {}, QStringLiteral("医"), all, Refusal::ExclusionOverlaps},
        {"examiner contains exclusion", {}, {}, QStringLiteral("王医生"), {}, QStringLiteral("王"), all, Refusal::ExclusionOverlaps},
        {"name overlap outside 关键字", QStringLiteral("张三"), {}, {}, {}, QStringLiteral("三"), conclusion, Refusal::None},
        {"overlap is case-sensitive", {}, {}, {}, QStringLiteral("CDFI"), QStringLiteral("cdfi"), all, Refusal::None},
        {"blanks removed first", {}, {}, {}, QStringLiteral("囊 肿"), QStringLiteral(" 囊肿　"), all, Refusal::ExclusionOverlaps},
    };
    for (const InputCase& c : cases) {
        const SearchInput input = searchInputFromBoxes(c.name, c.referrer, c.examiner, c.keyword, c.exclusion, c.scope);
        EXPECT_EQ(checkInput(input), c.expected) << c.what;
    }
}

TEST(SearchFields, AllItemsAsText)
{
    TableRow row = patientRow();
    // The three coded fields get different numbers, 2, 1 and 3, so that two of them swapped in the
    // result would show. They appear as bare digits, not as words, which is why 男 and 女 need rules
    // of their own in the keyword test.
    row.exam.sex = 2;
    row.exam.ageUnit = 1;
    row.exam.addressKind = 3;
    // The lists are compared element by element, so the order of the fields is fixed here as well
    // as their texts.
    EXPECT_EQ(allItemTexts(row),
              (QStringList{QStringLiteral("10—张三"), QStringLiteral("张三"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("35"), QStringLiteral("3"), QStringLiteral("北京路8号"), QStringLiteral("内科"),
                           QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑。"), QStringLiteral("肝胆未见明显异常"),
                           QStringLiteral("复查"), QStringLiteral("李医生"), QStringLiteral("王医生"),
                           QStringLiteral("2015年3月10日9时5分")}));
}

// The time is written from the hour down to the last part that is not zero, and left out when
// hour, minute and second are all zero.
TEST(SearchFields, DateTimeText)
{
    struct Case {
        ExamTime time;
        QString text;
    };
    // Numbers carry no leading zeros. 9:00:00 stops after the hour as 9时, whereas 0:00:07 needs
    // its seconds and so keeps the zeros before them: 0时0分7秒. Midnight therefore reads like a date
    // without a time, and an unset time gives no text.
    const QList<Case> cases = {
        {{2015, 3, 10, 0, 0, 0}, QStringLiteral("2015年3月10日")},
        {{2015, 3, 10, 9, 5, 0}, QStringLiteral("2015年3月10日9时5分")},
        {{2015, 3, 10, 9, 0, 0}, QStringLiteral("2015年3月10日9时")},
        {{2015, 12, 1, 0, 0, 7}, QStringLiteral("2015年12月1日0时0分7秒")},
        {{2015, 12, 1, 23, 0, 7}, QStringLiteral("2015年12月1日23时0分7秒")},
        {{2015, 12, 1, 0, 30, 0}, QStringLiteral("2015年12月1日0时30分")},
        {{}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateTimeText(c.time), c.text);
    // The stored form pads its numbers and the text does not: 01-05T08:07:06 becomes 1月5日8时7分6秒.
    EXPECT_EQ(dateTimeText(ExamTime::fromStored(QStringLiteral("2023-01-05T08:07:06"))), QStringLiteral("2023年1月5日8时7分6秒"));
    EXPECT_FALSE(ExamTime::fromStored(QString()).valid);
    // One bad character makes the whole time invalid; the month 1x is not read as 1.
    EXPECT_FALSE(ExamTime::fromStored(QStringLiteral("2023-1x-05T08:07:06")).valid);
}

// The change is applied to a fresh patient row before matching, so a case states just what differs
// from that row and cannot influence the next one.
struct MatchCase {
    const char* what;
    SearchInput input;
    std::function<void(TableRow&)> change;
    bool matches;
};

// Builds a SearchInput directly, without searchInputFromBoxes, so the texts reach the matching
// exactly as written in the tables.
SearchInput in(QString name, QString referrer, QString examiner, QString keyword, QString exclusion,
               Scope scope = Scope::AllItems)
{
    return {name, referrer, examiner, keyword, exclusion, scope};
}

TEST(SearchMatch, NameDoctorsAndKeywordRules)
{
    const auto same = [](TableRow&) {};
    // Sex is stored as a number, 2 for female; the word 女 does not enter the row's texts through
    // it.
    const auto female = [](TableRow& r) { r.exam.sex = 2; };
    // Chinese names have no letter case, so a Latin name is needed to show that li does not find
    // Li Ming while Li does.
    const auto latinName = [](TableRow& r) { r.exam.name = QStringLiteral("Li Ming"); };
    const Scope all = Scope::AllItems, conclusion = Scope::Conclusion, findings = Scope::Findings;
    // Stands for a box left empty, which sets no condition on the row.
    const QString none;
    // Under AllItems, 男 and 女 are met by the patient's sex or by the character in a field: a
    // female row with the remark 男方陪同 still answers to 男. As exclusions they reject on the same
    // two grounds, so 女儿陪同 rejects a male row. In the narrower scopes they are plain text.
    // Scope::Other fails a row once a keyword is given, but lets the name test decide without one.
    const QList<MatchCase> cases = {
        {"name contained", in(QStringLiteral("张"), none, none, none, none), same, true},
        {"name not contained", in(QStringLiteral("李"), none, none, none, none), same, false},
        {"name case counts", in(QStringLiteral("li"), none, none, none, none), latinName, false},
        {"name same case", in(QStringLiteral("Li"), none, none, none, none), latinName, true},
        {"referrer", in(none, QStringLiteral("李医"), none, none, none), same, true},
        {"referrer other", in(none, QStringLiteral("王"), none, none, none), same, false},
        {"examiner", in(none, none, QStringLiteral("王医生"), none, none), same, true},
        {"every test must hold", in(QStringLiteral("张三"), none, QStringLiteral("赵"), none, none), same, false},
        {"keyword in findings", in(none, none, none, QStringLiteral("胆囊壁"), none), same, true},
        {"keyword in date text", in(none, none, none, QStringLiteral("3月10日9时"), none), same, true},
        {"keyword as sex number", in(none, none, none, QStringLiteral("1"), none), [](TableRow& r) { r.exam.age = QStringLiteral("30"); r.exam.address = QStringLiteral("x"); r.exam.time = {}; }, true},
        {"keyword nowhere", in(none, none, none, QStringLiteral("甲状腺"), none), same, false},
        {"keyword ignores case", in(none, none, none, QStringLiteral("cdfi"), none), [](TableRow& r) { r.exam.remark = QStringLiteral("CDFI未见异常"); }, true},
        {"男 keyword, male", in(none, none, none, QStringLiteral("男"), none), same, true},
        {"男 keyword, female without 男", in(none, none, none, QStringLiteral("男"), none), female, false},
        {"男 keyword, female with 男 in a field", in(none, none, none, QStringLiteral("男"), none), [](TableRow& r) { r.exam.sex = 2; r.exam.remark = QStringLiteral("男方陪同"); }, true},
        {"女 keyword, female, exclusion absent", in(none, none, none, QStringLiteral("女"), QStringLiteral("甲")), female, true},
        {"女 keyword, female, exclusion present", in(none, none, none, QStringLiteral("女"), QStringLiteral("肝")), female, false},
        {"女 exclusion alone, female", in(none, none, none, none, QStringLiteral("女")), female, false},
        {"女 exclusion alone, male without 女", in(none, none, none, none, QStringLiteral("女")), same, true},
        {"女 exclusion alone, male with 女 in a field", in(none, none, none, none, QStringLiteral("女")), [](TableRow& r) { r.exam.remark = QStringLiteral("女儿陪同"); }, false},
        {"男 exclusion with keyword, male", in(none, none, none, QStringLiteral("肝"), QStringLiteral("男")), same, false},
        {"keyword and exclusion", in(none, none, none, QStringLiteral("肝"), QStringLiteral("结石")), same, true},
        {"keyword and exclusion present", in(none, none, none, QStringLiteral("肝"), QStringLiteral("胆囊")), same, false},
        {"exclusion ignores case", in(none, none, none, none, QStringLiteral("abc")), [](TableRow& r) { r.exam.remark = QStringLiteral("ABC"); }, false},
        {"scope 诊断, keyword there", in(none, none, none, QStringLiteral("未见"), none, conclusion), same, true},
        {"scope 诊断, keyword only in findings", in(none, none, none, QStringLiteral("胆囊壁"), none, conclusion), same, false},
        {"scope 诊断, exclusion only", in(none, none, none, none, QStringLiteral("异常"), conclusion), same, false},
        {"scope 诊断, exclusion elsewhere", in(none, none, none, none, QStringLiteral("胆囊壁"), conclusion), same, true},
        {"scope 诊断, 男 is plain text", in(none, none, none, QStringLiteral("男"), none, conclusion), same, false},
        {"scope 描述, keyword there", in(none, none, none, QStringLiteral("胆囊壁"), none, findings), same, true},
        {"scope 描述, keyword and exclusion", in(none, none, none, QStringLiteral("肝脏"), QStringLiteral("光滑"), findings), same, false},
        {"other scope fails", in(none, none, none, QStringLiteral("肝"), none, Scope::Other), same, false},
        {"other scope without keyword", in(QStringLiteral("张"), none, none, none, none, Scope::Other), same, true},
        {"year row by its item name", in(none, none, none, QStringLiteral("2015年"), none),
         [](TableRow& r) { r = TableRow(); r.itemName = QStringLiteral("2015年"); r.parentIndex = -1; r.image = 4; }, true},
    };
    for (const MatchCase& c : cases) {
        // The row is built anew in each pass because change() alters it.
        TableRow row = patientRow();
        c.change(row);
        EXPECT_EQ(rowMatches(c.input, row), c.matches) << c.what;
    }
}

// The keyword test ignores letter case for every character that has a case
// partner, whatever its Unicode category; a keyword without any such
// character is compared as it stands.
TEST(SearchMatch, KeywordFoldsEveryCharacterWithACasePartner)
{
    struct Case {
        const char* what;
        QString keyword, exclusion, conclusion;
        bool matches;
    };
    const QString none;
    // Roman numerals and circled letters have case partners although Unicode does not class them
    // as letters, so folding limited to letters would miss them. U+10400 and U+10428 are surrogate
    // pairs and have to be folded as whole characters. Case folding does not join 结 with the
    // traditional form in 結節, nor a full-width digit with an ASCII one.
    const QList<Case> cases = {
        {"Roman numeral, upper finds lower", QStringLiteral("Ⅱ级"), none, QStringLiteral("TI-RADS ⅱ级"), true},
        {"Roman numeral, lower finds upper", QStringLiteral("ⅱ级"), none, QStringLiteral("TI-RADS Ⅱ级"), true},
        {"Roman numeral Ⅻ", QStringLiteral("ⅻ"), none, QStringLiteral("Ⅻ"), true},
        {"another numeral is no match", QStringLiteral("Ⅱ级"), none, QStringLiteral("ⅲ级"), false},
        {"circled letter, upper finds lower", QStringLiteral("Ⓐ型"), none, QStringLiteral("ⓐ型"), true},
        {"circled letter, lower finds upper", QStringLiteral("ⓐ"), none, QStringLiteral("Ⓐ型"), true},
        {"Greek", QStringLiteral("Δ"), none, QStringLiteral("δ波"), true},
        {"Cyrillic", QStringLiteral("Д"), none, QStringLiteral("д"), true},
        {"full-width Latin", QStringLiteral("ＣＤＦＩ"), none, QStringLiteral("ｃｄｆｉ"), true},
        {"letter outside the basic plane", QStringLiteral("\U00010400"), none, QStringLiteral("\U00010428"), true},
        {"letter outside the basic plane, other letter", QStringLiteral("\U00010400"), none, QStringLiteral("\U00010429"), false},
        {"Chinese as typed", QStringLiteral("结节"), none, QStringLiteral("甲状腺结节"), true},
        {"Chinese, other form", QStringLiteral("结节"), none, QStringLiteral("甲状腺結節"), false},
        {"full-width digit is not an ASCII digit", QStringLiteral("２"), none, QStringLiteral("2级"), false},
        {"exclusion folds the numeral too", QStringLiteral("结节"), QStringLiteral("ⅱ级"), QStringLiteral("结节Ⅱ级"), false},
        {"exclusion of another numeral", QStringLiteral("结节"), QStringLiteral("ⅱ级"), QStringLiteral("结节Ⅲ级"), true},
    };
    for (const Case& c : cases) {
        TableRow row = patientRow();
        row.exam.conclusion = c.conclusion;
        // Both scopes must give the same answer, since the conclusion is also one of the texts of
        // AllItems. This needs a patient row whose other fields contain none of the keywords or
        // exclusions in the table.
        for (Scope scope : {Scope::Conclusion, Scope::AllItems})
            EXPECT_EQ(keywordTestPasses(in({}, {}, {}, c.keyword, c.exclusion, scope), row), c.matches)
                << c.what << (scope == Scope::Conclusion ? " (诊断)" : " (关键字)");
    }

    // Every character with a folded form finds it and is found by it.
    TableRow row = patientRow();
    // Counts the characters really tested, because the loop skips most code points silently.
    int pairs = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        // Characters that fold to themselves have no partner to test. A pair with one side inside
        // the basic plane and the other outside is left out too, as its two strings would differ
        // in length.
        if (folded == c || QChar::requiresSurrogates(c) != QChar::requiresSurrogates(folded))
            continue;
        // Each string holds one character, which takes two UTF-16 units above U+FFFF.
        const QString original = QString::fromUcs4(&c, 1), fold = QString::fromUcs4(&folded, 1);
        row.exam.conclusion = fold;
        EXPECT_TRUE(keywordTestPasses(in({}, {}, {}, original, {}, Scope::Conclusion), row)) << unsigned(c);
        row.exam.conclusion = original;
        // The reverse direction: the folded form as keyword has to find the original. Several
        // characters may share one folded form, as K and the Kelvin sign U+212A both fold to k,
        // and each is tested on its own.
        EXPECT_TRUE(keywordTestPasses(in({}, {}, {}, fold, {}, Scope::Conclusion), row)) << unsigned(folded);
        ++pairs;
    }
    // Without this floor the test would pass with nothing checked if toCaseFolded returned its
    // argument unchanged throughout.
    EXPECT_GT(pairs, 1000);
}

} // namespace
