#pragma once
// The organ selection of one examination, in memory only: a flag per organ
// box (ticked = examined) and a disease code string per organ index (the
// codes of the ticked diseases, in tick order). The composers read nothing
// else; the box widgets of both layouts show it.
#include "compose/catalogue.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace wolan::compose {

// Caption colours in the 0x00BBGGRR form.
constexpr quint32 kCaptionBlack = 0x000000;
constexpr quint32 kCaptionBlue = 0xFF0000;

// An indexed organ's box tick, flag, code string and colour always form one
// of these.
enum class OrganState {
    NotExamined, // unticked, no diseases
    Normal, // ticked, no diseases
    Abnormal, // ticked, diseases
    Pending, // unticked, diseases ticked in the open disease box
};

class Selection {
public:
    // Organ flags, one per box. The box's tick follows the flag.
    bool isTicked(Box box) const { return m_flags[box]; }
    void setTicked(Box box, bool ticked) { m_flags[box] = ticked; }

    // Disease code strings. Boxes without a disease list (测排卵, the fluid
    // boxes) always have an empty string.
    QString codes(Box box) const { return hasOrganIndex(box) ? m_codes[box] : QString(); }
    bool hasCodes(Box box) const { return !codes(box).isEmpty(); }
    bool hasCode(Box box, QChar code) const;
    // Appends the code unless it is already there. False, changing nothing,
    // when the code is not in the organ's list or already present.
    bool addCode(Box box, QChar code);
    // Removes every occurrence of the code.
    void removeCode(Box box, QChar code);
    void clearOrgan(Box box);

    // Examined without diseases / examined with diseases. A string on an
    // unticked box counts as neither.
    bool isNormal(Box box) const { return isTicked(box) && !hasCodes(box); }
    bool isDiseased(Box box) const { return isTicked(box) && hasCodes(box); }
    OrganState state(Box box) const;

    // Caption colour: indexed organs are blue while they have diseases, the
    // fluid boxes while they are ticked.
    quint32 captionColour(Box box) const;

    // The organ whose list the disease box shows (0 before the first opening).
    int currentOrgan() const { return m_currentOrgan; }
    void setCurrentOrgan(int organ) { m_currentOrgan = organ; }

    // Every string empty, every flag 0; the current organ is kept.
    void reset();

private:
    std::array<bool, kLastBox + 1> m_flags{};
    std::array<QString, kLastOrgan + 1> m_codes{};
    int m_currentOrgan = 0;
};

} // namespace wolan::compose
