// The conclusion phrase routine of each organ box.
#include "compose/conclusion_phrases.h"

namespace wolan::compose {

// Picks the routine by box and passes a side word only to those that take one. A box names just
// one side, so a caller that wants "双" has to pass it.
ConclusionPhrase conclusionPhrase(Box box, const QString& codes, const QString& side)
{
    QString word = side;
    // Every box that is not on the left gets "右", unpaired organs included; for those the word is
    // simply not used.
    if (word.isEmpty())
        word = sideOf(box) == Side::Left ? QStringLiteral("左") : QStringLiteral("右");
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a new box missing here.
    switch (box) {
    case Heart:
        return heartConclusion(codes);
    case Carotid:
        return carotidConclusion(codes);
    case RightEye:
    case LeftEye:
        return eyeConclusion(codes, word);
    case Thyroid:
        return thyroidConclusion(codes);
    case RightBreast:
    case LeftBreast:
        // The side word is dropped, as it is for the adnexa; the caller writes the side in front.
        return breastConclusion(codes);
    case Stomach:
        return stomachConclusion(codes);
    case Liver:
        return liverConclusion(codes);
    case Gallbladder:
        return gallbladderConclusion(codes);
    case Pancreas:
        return pancreasConclusion(codes);
    case Spleen:
        return spleenConclusion(codes);
    case Appendix:
        return appendixConclusion(codes);
    case Intestine:
        return intestineConclusion(codes);
    case RightKidney:
    case LeftKidney:
        return kidneyConclusion(codes, word);
    case Bladder:
        return bladderConclusion(codes);
    case Prostate:
        return prostateConclusion(codes);
    case SeminalVesicles:
        return seminalVesicleConclusion(codes);
    case RightTestis:
    case LeftTestis:
        return testisConclusion(codes, word);
    case Uterus:
        return uterusConclusion(codes);
    case VeryEarlyPregnancy:
        return veryEarlyPregnancyConclusion(codes);
    case EarlyPregnancy:
        return earlyPregnancyConclusion(codes);
    case EarlyMidPregnancy:
        return earlyMidPregnancyConclusion(codes);
    case MidLatePregnancy:
        return midLatePregnancyConclusion(codes);
    case RightAdnexa:
    case LeftAdnexa:
        return adnexaConclusion(codes);
    case BodySurface:
        return bodySurfaceConclusion(codes);
    case RightLegVessels:
    case LeftLegVessels:
        return legVesselConclusion(codes, word);
    // The composer writes fixed sentences for these three boxes without asking for a phrase.
    case Ovulation:
    case PleuralEffusion:
    case Ascites:
        break;
    }
    // Empty text with success false, which callers can test before writing a line.
    return {};
}

} // namespace wolan::compose
