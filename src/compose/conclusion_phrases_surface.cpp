// Conclusion phrases of the body surface and the leg vessels.
#include "compose/conclusion_phrases.h"

#include "compose/conclusion_phrase_support.h"

namespace wolan::compose {

using detail::finished;

ConclusionPhrase bodySurfaceConclusion(const QString& codes)
{
    // In list order: one phrase per code, from "a" to "0".
    static constexpr const char* kPhrases[] = {
        "皮下椭圆形结节（考虑淋巴结反应性增生）",
        "皮下类圆形结节（考虑急性淋巴结炎）",
        "皮下椭圆形结节（考虑慢性淋巴结增生）",
        "皮下椭圆形结节（考虑淋巴结结核）",
        "皮下椭圆形结节（考虑霍奇金氏病）",
        "皮下椭圆形结节（考虑非霍奇金淋巴瘤）",
        "皮下形态不规整结节（考虑淋巴结转移癌）",
        "腘窝囊性占位（考虑腘窝囊肿）",
        "囊性占位（考虑滑膜囊肿/腱鞘囊肿）",
        "皮下实质性占位（考虑脂肪瘤）",
        "皮下实质性占位（考虑血管瘤）",
        "皮下实质性占位（考虑纤维瘤）",
        "皮下实质性占位（考虑弹力纤维瘤）",
        "皮下实质性占位（考虑神经纤维瘤）",
        "皮下实质性占位（考虑神经鞘瘤）",
        "皮下实质性占位（考虑皮脂腺囊肿）",
        "皮下实质性占位（考虑表皮样囊肿）",
        "皮下博动性囊性回声（考虑假性动脉瘤）",
        "皮下软组织肿胀回声不均（考虑皮下软组织炎性病变）",
        "皮下不规则弱回声区（考虑皮下软组织脓肿）",
        "皮下不均质低回声区（考虑皮下软组织血肿）",
        "皮下组织增厚（考虑淋巴水肿）",
        "乳头后方高回声组织（考虑男性乳腺增生）",
        "乳头后方低回声组织（考虑乳腺腺体早发育）",
        "腹股沟区囊实混合性肿物（考虑腹股沟斜疝）",
        "腹股沟区囊实混合性肿物（考虑腹股沟直疝）",
        "腹股沟区囊实混合性肿物（考虑股疝）",
    };
    // Guards the length but not the order. The index is the sole link between a phrase and its
    // code, so two swapped phrases would still compile and give both codes the wrong words.
    static_assert(std::size(kPhrases) == 27);
    PhraseJoin join = joinWithComma();
    // Positions count from 1 and the array from 0: h is position 8 and reads kPhrases[7], the
    // popliteal cyst. The walk follows the list, so the order of the letters in codes does not
    // matter.
    for (int position = 1; position <= int(std::size(kPhrases)); ++position) {
        if (codes.contains(diseaseCode(position)))
            join.add(QString::fromUtf8(kPhrases[position - 1]));
    }
    return finished(join);
}

ConclusionPhrase legVesselConclusion(const QString& codes, const QString& side)
{
    PhraseJoin join = joinWithComma();
    // Arteries first, then the thromboses, then the valve insufficiencies;
    // every phrase repeats the side.
    const auto add = [&](char code, const QString& words) {
        if (ticked(codes, code))
            join.add(side + words);
    };
    // With side 左 and codes "ha" the phrases are 左下肢动脉硬化闭塞症 and then 左下肢深静脉瓣功能不全, as the calls and
    // not the codes set the order.
    add('a', QStringLiteral("下肢动脉硬化闭塞症"));
    add('b', QStringLiteral("下肢血栓闭塞性脉管炎"));
    add('c', QStringLiteral("下肢急性动脉栓塞"));
    add('d', QStringLiteral("下肢真性动脉瘤"));
    add('e', QStringLiteral("下肢假性动脉瘤"));
    add('f', QStringLiteral("下肢夹层动脉瘤"));
    add('g', QStringLiteral("下肢动静脉瘘"));
    add('k', QStringLiteral("下肢深静脉血栓形成"));
    add('l', QStringLiteral("下肢血栓性静脉炎"));
    add('h', QStringLiteral("下肢深静脉瓣功能不全"));
    add('i', QStringLiteral("下肢穿静脉瓣功能不全"));
    add('j', QStringLiteral("下肢浅静脉瓣功能不全"));
    ConclusionPhrase phrase = finished(join);
    // Overwrites what finished decided, so a leg with nothing ticked also comes back as a success;
    // its text is then whatever finished makes of an empty join.
    phrase.success = true;
    return phrase;
}

} // namespace wolan::compose
