// Conclusion phrases of the stomach, liver, gallbladder, pancreas, spleen,
// appendix and intestine.
#include "phrase_case.h"

namespace wolan::compose::test {
namespace {

// Wordings follow the box's own list, not the order of the ticks: "hg" still gives the stomach
// ulcer (g) before the duodenal ulcer. The long row ticks 14 codes backwards, yet its text splits
// into 16 pieces at 伴, because the cardia and pylorus wordings each hold a 伴 of their own. The
// joining word can therefore not be used to count findings.
TEST(StomachConclusion, ListTextsThenLesionWordings)
{
    const PhraseCase rows[] = {
        {.box = Stomach, .codes = "a", .text = "胃下垂。"},
        {.box = Stomach, .codes = "hg", .text = "胃溃疡声像伴十二指肠溃疡声像。"},
        {.box = Stomach, .codes = "nmlkjihgfedcba",
         .text = "胃下垂伴急性糜烂性胃炎伴慢性浅表性胃炎伴慢性萎缩性胃炎伴慢性肥厚性胃炎伴十二指肠球炎伴胃溃疡声像"
                 "伴十二指肠溃疡声像伴胃粘腊隆起样病变（胃息肉可能）伴贲门部实质性肿块伴贲门狭窄（贲门癌可能）"
                 "伴胃壁实质性肿块（胃癌可能）伴幽门管实质性肿块伴幽门梗阻（幽门癌可能）"
                 "伴粘膜下实质性占位（胃间质瘤可能）伴贲门胃底静脉曲张。"},
    };
    checkPhraseTable(rows);
}

// The uneven form c replaces plain fatty liver b, so "cb" names fat once. In "bts" the chronic
// disease code s adds nothing beside the more specific findings.
TEST(LiverConclusion, FattyLiverForms)
{
    const PhraseCase rows[] = {
        {.box = Liver, .codes = "b", .text = "脂肪肝。"},
        {.box = Liver, .codes = "cb", .text = "非均匀性脂肪肝（脂肪肝中存在小范围相对正常肝组织）。"},
        {.box = Liver, .codes = "bts", .text = "脂肪肝伴肝硬化。"},
    };
    checkPhraseTable(rows);
}

// Code s is a fallback wording: cirrhosis (t) or congestion (d) takes its place, while an
// unrelated finding such as the cyst in "se" leaves it standing. The uneven fatty liver c does not
// suppress it either, so "sc" names both.
TEST(LiverConclusion, ChronicLiverDiseaseOnlyWithoutCirrhosisFatOrCongestion)
{
    const PhraseCase rows[] = {
        {.box = Liver, .codes = "s", .text = "肝实质回声弥漫性增粗（慢性肝病可能）。"},
        {.box = Liver, .codes = "st", .text = "肝硬化。"},
        {.box = Liver, .codes = "sd", .text = "肝淤血。"},
        {.box = Liver, .codes = "sc",
         .text = "非均匀性脂肪肝（脂肪肝中存在小范围相对正常肝组织）伴肝实质回声弥漫性增粗（慢性肝病可能）。"},
        {.box = Liver, .codes = "se", .text = "肝实质回声弥漫性增粗（慢性肝病可能）伴肝囊肿。"},
    };
    checkPhraseTable(rows);
}

// A dilated duct (m) is worded only while nothing ticked explains it. A stone (j) or worm (k) in
// the extrahepatic duct, or an ampullary mass (y), drops the phrase. Stones inside the liver (h)
// lie above that duct, so "mh" keeps both.
TEST(LiverConclusion, BileDuctDilatationOnlyWithoutAnObstructingCause)
{
    const PhraseCase rows[] = {
        {.box = Liver, .codes = "m", .text = "肝外胆管扩张（可见于部分正常老年人，不排除肝外胆管远端梗阻可能）。"},
        {.box = Liver, .codes = "mj", .text = "肝外胆管结石。"},
        {.box = Liver, .codes = "mk", .text = "肝外胆管蛔虫。"},
        {.box = Liver, .codes = "my", .text = "壶腹部实质性占位（壶腹部癌可能）。"},
        {.box = Liver, .codes = "mh", .text = "肝内胆管结石伴肝外胆管扩张（可见于部分正常老年人，不排除肝外胆管远端梗阻可能）。"},
    };
    checkPhraseTable(rows);
}

// With no wording behind l, the text shrinks to the closing full stop and the result counts as
// failed. Beside another finding, l just leaves no trace.
TEST(LiverConclusion, IntrahepaticDuctDilatationHasNoPhrase)
{
    const PhraseCase rows[] = {
        {.box = Liver, .codes = "l", .text = "。", .success = false},
        {.box = Liver, .codes = "la", .text = "肝增大。"},
    };
    checkPhraseTable(rows);
}

// The order is by group, not by letter: b, t and d lead, four tumour wordings come before
// enlargement (a), and the duct findings close with y. The 21 codes give 21 wordings. Codes c, l,
// m and s are left out because they would replace another wording or add none here.
TEST(LiverConclusion, GroupsInTheirFixedOrder)
{
    const PhraseCase rows[] = {
        {.box = Liver, .codes = "ytxwvuaefgnopqrhijkdb",
         .text = "脂肪肝伴肝硬化伴肝淤血伴肝实质性占位（肝腺瘤可能）伴肝实质性占位（肝细胞癌可能）"
                 "伴肝实质性占位（肝胆管癌可能）伴肝实质性占位（肝转移癌可能）伴肝增大伴肝囊肿"
                 "伴肝实质性占位（肝血管瘤可能）伴肝内钙化块伴肝内低回声病灶（肝脓肿早期可能）"
                 "伴肝内混合回声病灶（肝脓肿不全液化可能）伴肝内囊性病灶（肝脓肿完全液化可能性大）"
                 "伴肝内低回声病灶（肝炎性假瘤可能）伴肝实质性占位（肝局灶性增生可能）伴肝内胆管结石"
                 "伴左右肝管结石伴肝外胆管结石伴肝外胆管蛔虫伴壶腹部实质性占位（壶腹部癌可能）。"},
    };
    checkPhraseTable(rows);
}

// List order is not alphabetical here either: d and f are early letters, but their two wordings
// stand ninth and last of the thirteen. The wall oedema wording uses ASCII brackets while the
// others use full-width ones, so keep the strings exactly as they are.
TEST(GallbladderConclusion, Phrases)
{
    const PhraseCase rows[] = {
        {.box = Gallbladder, .codes = "fd", .text = "胆囊结石伴慢性胆囊炎。"},
        {.box = Gallbladder, .codes = "mlkjihgfedcba",
         .text = "胆囊增大伴胆囊壁水肿(见于右心衰、肝硬化、急性肝炎等)伴胆囊息肉伴胆囊壁增厚（胆囊腺肌增生症可能）"
                 "伴胆囊实质性占位（胆囊腺瘤可能）伴胆囊实质性占位（胆囊癌可能）伴胆囊壁胆固醇结晶伴胆囊沉积物"
                 "伴胆囊结石伴胆囊泥沙样结石伴胆囊充满结石伴急性胆囊炎伴慢性胆囊炎。"},
    };
    checkPhraseTable(rows);
}

// Code o replaces the findings with one sentence and still succeeds. Code n clears the text
// altogether, without even a full stop, fails the result, and wins when both are ticked.
TEST(GallbladderConclusion, NotShownAndNotFound)
{
    const PhraseCase rows[] = {
        {.box = Gallbladder, .codes = "fo", .text = "胆囊未探及。"},
        {.box = Gallbladder, .codes = "o", .text = "胆囊未探及。"},
        {.box = Gallbladder, .codes = "nf", .text = "", .success = false},
        {.box = Gallbladder, .codes = "no", .text = "", .success = false},
    };
    checkPhraseTable(rows);
}

// Here the not-shown code j only fails the result: "ja" keeps the wording of a, and "j" alone
// leaves the bare full stop. The gallbladder's n, in contrast, empties the text.
TEST(PancreasConclusion, PhrasesAndNotShown)
{
    const PhraseCase rows[] = {
        {.box = Pancreas, .codes = "ihgfedcba",
         .text = "水肿型胰腺炎伴坏死型胰腺炎伴慢性胰腺炎伴胰腺低回声肿物（局限性胰腺炎可能）伴胰腺结石伴胰腺真性囊肿"
                 "伴胰腺假性囊肿伴胰腺癌伴胰岛素瘤。"},
        {.box = Pancreas, .codes = "d", .text = "胰腺低回声肿物（局限性胰腺炎可能）。"},
        {.box = Pancreas, .codes = "j", .text = "。", .success = false},
        {.box = Pancreas, .codes = "ja", .text = "水肿型胰腺炎。", .success = false},
    };
    checkPhraseTable(rows);
}

// Calcification (c) is worded before enlargement (a), so "ac" comes out reversed. Code l empties
// the text and fails, also when m is ticked; m by itself replaces the findings with a sentence.
TEST(SpleenConclusion, PhrasesNotShownAndNotFound)
{
    const PhraseCase rows[] = {
        {.box = Spleen, .codes = "ba", .text = "脾肿大伴脾静脉扩张。"},
        {.box = Spleen, .codes = "ac", .text = "脾钙化灶伴脾肿大。"},
        {.box = Spleen, .codes = "kjihgfedc",
         .text = "脾钙化灶伴脾囊肿伴脾实质性占位伴副脾伴异位脾伴脾梗死伴包膜下脾破裂伴中央型脾破裂伴真性脾破裂。"},
        {.box = Spleen, .codes = "al", .text = "", .success = false},
        {.box = Spleen, .codes = "ml", .text = "", .success = false},
        {.box = Spleen, .codes = "am", .text = "脾未探及。"},
    };
    checkPhraseTable(rows);
}

// One stage is chosen, the first of a, b, c and d that is ticked: "dcb" gives b. A faecalith (e)
// without a stage is read as "ae". For a to c it changes both halves of the sentence, the echo
// description and the diagnosis; for d it is added to the diagnosis only.
TEST(AppendixConclusion, FirstStageWithOrWithoutFaecalith)
{
    const PhraseCase rows[] = {
        {.box = Appendix, .codes = "a", .text = "阑尾区腊肠样盲管——考虑单纯性阑尾炎。"},
        {.box = Appendix, .codes = "ae", .text = "阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
        {.box = Appendix, .codes = "b", .text = "阑尾区腊肠样肿物——考虑化脓性阑尾炎。"},
        {.box = Appendix, .codes = "be", .text = "阑尾区腊肠样肿物伴管腔强回声团——考虑化脓性阑尾炎伴阑尾粪石。"},
        {.box = Appendix, .codes = "c", .text = "阑尾区肿物——考虑坏疽性阑尾炎。"},
        {.box = Appendix, .codes = "ce", .text = "阑尾区肿物伴强回声团——考虑坏疽性阑尾炎伴阑尾粪石。"},
        {.box = Appendix, .codes = "d", .text = "阑尾区混合回声包块——考虑阑尾周围脓肿。"},
        {.box = Appendix, .codes = "de", .text = "阑尾区混合回声包块——考虑阑尾周围脓肿伴阑尾粪石。"},
        {.box = Appendix, .codes = "e", .text = "阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
        {.box = Appendix, .codes = "dcb", .text = "阑尾区腊肠样肿物——考虑化脓性阑尾炎。"},
        {.box = Appendix, .codes = "edcba", .text = "阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
    };
    checkPhraseTable(rows);
}

// Each wording keeps its own 考虑 when joined, so the word repeats within one sentence instead of
// being merged.
TEST(IntestineConclusion, PhrasesJoinedWithBan)
{
    const PhraseCase rows[] = {
        {.box = Intestine, .codes = "f", .text = "肠系膜间低回声结节（考虑肠系膜淋巴结肿大）。"},
        {.box = Intestine, .codes = "fedcba",
         .text = "考虑空肠梗阻可能伴考虑回肠梗可能伴考虑结肠梗阻可能伴腹部包块（考虑肠套叠可能）"
                 "伴腹部包块（结肠癌可能）伴肠系膜间低回声结节（考虑肠系膜淋巴结肿大）。"},
    };
    checkPhraseTable(rows);
}

} // namespace
} // namespace wolan::compose::test
