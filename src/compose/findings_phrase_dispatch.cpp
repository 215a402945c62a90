// The findings phrase builder of each organ box.
#include "compose/findings_phrases.h"

namespace wolan::compose {

// Picks the builder for one organ box and returns its phrase unchanged. A side word given by the
// caller takes precedence over the box's own side, so RightEye with "双" passes "双" to the eye
// builder, while LeftKidney with an empty side passes "左". Only the eye, kidney, testis and leg
// vessel builders receive the word; for the other boxes it is worked out and then ignored.
FindingsPhrase findingsPhrase(Box box, const QString& codes, ReportType type, const QString& side)
{
    QString word = side;
    // Anything that sideOf does not report as Left gets "右", unpaired organs included, which is
    // harmless because their builders take no side.
    if (word.isEmpty())
        word = sideOf(box) == Side::Left ? QStringLiteral("左") : QStringLiteral("右");
    switch (box) {
    case Heart:
        return heartFindings(codes, type);
    case Carotid:
        return carotidFindings(codes, type);
    case RightEye:
    case LeftEye:
        return eyeFindings(codes, word, type);
    case Thyroid:
        return thyroidFindings(codes, type);
    // Both breasts share one call without the side word, so equal codes give equal text for either
    // box.
    case RightBreast:
    case LeftBreast:
        return breastFindings(codes, type);
    case Stomach:
        return stomachFindings(codes, type);
    case Liver:
        return liverFindings(codes, type);
    case Gallbladder:
        return gallbladderFindings(codes, type);
    case Pancreas:
        return pancreasFindings(codes, type);
    case Spleen:
        return spleenFindings(codes, type);
    case Appendix:
        return appendixFindings(codes, type);
    case Intestine:
        return intestineFindings(codes, type);
    case RightKidney:
    case LeftKidney:
        return kidneyFindings(codes, word, type);
    case Bladder:
        return bladderFindings(codes, type);
    case Prostate:
        return prostateFindings(codes, type);
    case SeminalVesicles:
        return seminalVesicleFindings(codes, type);
    case RightTestis:
    case LeftTestis:
        return testisFindings(codes, word, type);
    case Uterus:
        return uterusFindings(codes, type);
    case VeryEarlyPregnancy:
        return veryEarlyPregnancyFindings(codes, type);
    case EarlyPregnancy:
        return earlyPregnancyFindings(codes, type);
    case EarlyMidPregnancy:
        return earlyMidPregnancyFindings(codes, type);
    case MidLatePregnancy:
        return midLatePregnancyFindings(codes, type);
    case RightAdnexa:
    case LeftAdnexa:
        return adnexaFindings(codes, type);
    case BodySurface:
        return bodySurfaceFindings(codes, type);
    case RightLegVessels:
    case LeftLegVessels:
        return legVesselFindings(codes, word, type);
    case Ovulation:
    case PleuralEffusion:
    case Ascites:
        break;
    }
    // The default phrase has empty text and both flags false.
    return {};
}

} // namespace wolan::compose
