/*
 * Keeps the per-organ code strings and derives state and colour from them. Flags and strings are
 * stored independently, so codes may sit on an unticked box, which reads as Pending.
 */
#include "compose/selection.h"

namespace wolan::compose {

bool Selection::hasCode(Box box, QChar code) const
{
    return codes(box).contains(code);
}

bool Selection::addCode(Box box, QChar code)
{
    // The index test comes first, as m_codes has no slot for the boxes after the organs.
    if (!hasOrganIndex(box) || listPosition(box, code) == 0 || hasCode(box, code))
        return false;
    m_codes[box].append(code);
    return true;
}

void Selection::removeCode(Box box, QChar code)
{
    if (hasOrganIndex(box))
        m_codes[box].remove(code);
}

void Selection::clearOrgan(Box box)
{
    if (hasOrganIndex(box))
        m_codes[box].clear();
}

OrganState Selection::state(Box box) const
{
    if (isTicked(box))
        return hasCodes(box) ? OrganState::Abnormal : OrganState::Normal;
    return hasCodes(box) ? OrganState::Pending : OrganState::NotExamined;
}

quint32 Selection::captionColour(Box box) const
{
    // An indexed organ ticked as normal therefore stays black.
    const bool blue = hasOrganIndex(box) ? hasCodes(box) : isTicked(box);
    return blue ? kCaptionBlue : kCaptionBlack;
}

void Selection::reset()
{
    m_flags.fill(false);
    for (QString& codes : m_codes)
        codes.clear();
}

} // namespace wolan::compose
