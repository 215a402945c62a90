#pragma once
// The organ and disease catalogue of the quick template: every organ box,
// its caption, its control's name, its disease list and its side. The
// catalogue is fixed data built into the program; the selection state that
// refers to it lives in selection.h. Where the boxes stand on the window is
// the window's own table (app/organ_geometry.h).
#include "window/window_layout.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wolan::compose {

// Every organ box of the quick template. The values 1 to 32 are the organ
// indexes (the selection table's slots); the two fluid boxes follow them and
// carry a flag only, never a disease list.
enum Box : int {
    RightEye = 1,
    LeftEye,
    Carotid,
    Thyroid,
    RightBreast,
    LeftBreast,
    Heart,
    Liver,
    Gallbladder,
    Pancreas,
    Spleen,
    RightKidney,
    LeftKidney,
    Bladder,
    Prostate,
    SeminalVesicles,
    RightTestis,
    LeftTestis,
    Stomach,
    Intestine,
    Appendix,
    Uterus,
    RightAdnexa,
    LeftAdnexa,
    Ovulation, // 测排卵: organ index without a disease list
    VeryEarlyPregnancy, // 早早孕
    EarlyPregnancy, // 早孕
    EarlyMidPregnancy, // 早中孕
    MidLatePregnancy, // 中晚孕
    RightLegVessels,
    LeftLegVessels,
    BodySurface,
    PleuralEffusion, // 胸腔积液
    Ascites, // 腹腔积液
};

constexpr int kFirstBox = RightEye;
constexpr int kLastOrgan = BodySurface; // highest organ index
constexpr int kLastBox = Ascites;
constexpr int kBoxCount = kLastBox;

// Which side of a pair an organ box stands for. Carotid arteries and seminal
// vesicles hold both sides in one list.
enum class Side { None, Right, Left, BothInOneList };
enum class Pair { None, Eyes, Breasts, Kidneys, Testes, Adnexa, LegVessels };

// The window layout the control names below are for.
using wolan::Layout;

bool isBox(int value);
// True for the 32 organ indexes (测排卵 included, fluid boxes not).
bool hasOrganIndex(int value);
bool hasDiseaseList(int value);

// All 34 boxes in organ-index order, fluid boxes last.
QList<Box> allBoxes();

QString caption(Box box);
// The name both layouts' controls share ("右眼选择框"), and the control's
// name in a layout, its 小 or 大 before it ("小右眼选择框").
QString sharedControlName(Box box);
QString controlName(Box box, Layout layout);
std::optional<Box> boxByCaption(const QString& caption);
std::optional<Box> boxByControlName(const QString& name);

Side sideOf(Box box);
Pair pairOf(Box box);
// The other organ of a side pair (右眼 for 左眼 ...), nothing for the rest.
std::optional<Box> partnerOf(Box box);

// The disease list in display order; empty for 测排卵 and the fluid boxes.
QStringList diseaseList(Box box);
int diseaseCount(Box box);
// Text of the item at a 1-based list position; empty outside the list.
QString diseaseText(Box box, int position);
// Text of the item with that code in the box's list; empty when absent.
QString diseaseText(Box box, QChar code);

// The disease code alphabet: 63 one-character codes.
constexpr int kCodeAlphabetSize = 63;
QString codeAlphabet();
// The code of a 1-based list position; a null QChar outside 1..63.
QChar diseaseCode(int position);
// Position of a code in the alphabet, 0 when the character is no code.
int codePosition(QChar code);
// Position of a code within the box's list, 0 when the list has no such item.
int listPosition(Box box, QChar code);

} // namespace wolan::compose
