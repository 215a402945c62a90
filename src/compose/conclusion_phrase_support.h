#pragma once
// What the conclusion phrase routines of every body region share.
#include "compose/conclusion_phrases.h"
#include "compose/phrase_join.h"

namespace wolan::compose::detail {

// The joined phrases followed by "。"; success when anything was joined.
inline ConclusionPhrase finished(const PhraseJoin& join)
{
    ConclusionPhrase phrase;
    phrase.text = join.text() + QStringLiteral("。");
    phrase.success = !join.isEmpty();
    return phrase;
}

// Adds the items of the box's list whose codes are ticked, in list order,
// with the catalogue's own texts.
inline void addListItems(PhraseJoin& join, Box box, const QString& codes)
{
    for (int position = 1; position <= diseaseCount(box); ++position) {
        if (codes.contains(diseaseCode(position)))
            join.add(diseaseText(box, position));
    }
}

inline bool anyTicked(const QString& codes, const char* list)
{
    for (const char* code = list; *code; ++code) {
        if (ticked(codes, *code))
            return true;
    }
    return false;
}

} // namespace wolan::compose::detail
