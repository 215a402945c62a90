/*
 * Looks up organ boxes and their diseases in the fixed table behind boxEntry, turning its UTF-8
 * texts into QStrings. Searches by caption, control name or partner walk the boxes in order, while
 * lookups for a given box index the table directly and so need a valid Box. Codes and list
 * positions convert through one alphabet string, with position 0 or a null QChar standing for no
 * match.
 */
#include "compose/catalogue.h"

#include "compose/catalogue_data.h"

namespace wolan::compose {

using detail::boxEntry;

namespace {

// Letters, digits, the 17 signs, then ten Greek letters: 63 codes.
const QString& alphabet()
{
    static const QString codes = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyz0123456789~!@#$%^&*-=_+<>/\\αβγδεζηθλμ");
    return codes;
}

} // namespace

bool isBox(int value)
{
    return value >= kFirstBox && value <= kLastBox;
}

bool hasOrganIndex(int value)
{
    return value >= kFirstBox && value <= kLastOrgan;
}

bool hasDiseaseList(int value)
{
    // isBox has to come first, since boxEntry does not check its index.
    return isBox(value) && !boxEntry(Box(value)).diseases.empty();
}

QList<Box> allBoxes()
{
    QList<Box> boxes;
    for (int b = kFirstBox; b <= kLastBox; ++b)
        boxes.append(Box(b));
    return boxes;
}

QString caption(Box box)
{
    return QString::fromUtf8(boxEntry(box).caption);
}

QString sharedControlName(Box box)
{
    return QString::fromUtf8(boxEntry(box).control);
}

QString controlName(Box box, Layout layout)
{
    return prefixedName(layout, sharedControlName(box));
}

std::optional<Box> boxByCaption(const QString& text)
{
    for (Box box : allBoxes()) {
        if (caption(box) == text)
            return box;
    }
    return std::nullopt;
}

std::optional<Box> boxByControlName(const QString& name)
{
    for (Box box : allBoxes()) {
        if (controlName(box, Layout::Small) == name || controlName(box, Layout::Large) == name)
            return box;
    }
    return std::nullopt;
}

Side sideOf(Box box)
{
    return boxEntry(box).side;
}

Pair pairOf(Box box)
{
    return boxEntry(box).pair;
}

std::optional<Box> partnerOf(Box box)
{
    const Pair pair = pairOf(box);
    if (pair == Pair::None)
        return std::nullopt;
    for (Box other : allBoxes()) {
        // Each pair value marks exactly two rows, so the first other match is the partner.
        if (other != box && pairOf(other) == pair)
            return other;
    }
    return std::nullopt;
}

QStringList diseaseList(Box box)
{
    QStringList items;
    for (const char* item : boxEntry(box).diseases)
        items.append(QString::fromUtf8(item));
    return items;
}

int diseaseCount(Box box)
{
    return int(boxEntry(box).diseases.size());
}

QString diseaseText(Box box, int position)
{
    if (position < 1 || position > diseaseCount(box))
        return {};
    return QString::fromUtf8(boxEntry(box).diseases[size_t(position - 1)]);
}

QString diseaseText(Box box, QChar code)
{
    return diseaseText(box, listPosition(box, code));
}

QString codeAlphabet()
{
    return alphabet();
}

QChar diseaseCode(int position)
{
    if (position < 1 || position > kCodeAlphabetSize)
        return {};
    return alphabet().at(position - 1);
}

int codePosition(QChar code)
{
    if (code.isNull())
        return 0;
    // indexOf gives -1 for an unknown character, which becomes 0; 'a' gives 1 and '0' gives 27.
    return int(alphabet().indexOf(code)) + 1;
}

int listPosition(Box box, QChar code)
{
    const int position = codePosition(code);
    // The eye list has 13 items, so 'm' gives 13 while 'n', position 14, gives 0. An unknown code
    // is already 0 and passes through.
    return position <= diseaseCount(box) ? position : 0;
}

} // namespace wolan::compose
