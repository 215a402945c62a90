#pragma once
// Conclusion phrase routines: each turns one organ's disease code string
// (never empty) into the wording of one conclusion finding. The routines test
// codes in their own fixed order, so the tick order never changes the text.
// All are pure functions of their arguments.
#include "compose/catalogue.h"

#include <QString>

namespace wolan::compose {

struct ConclusionPhrase {
    QString text; // normally ends with "。"
    bool success = false; // the organ was shown / a phrase was produced
    QString normalSide; // carotid and seminal vesicles: the side without findings
    bool ureterNormal = false; // kidneys: the side's ureter has no finding
    bool pelvicFluid = false; // uterus, 早早孕, 早孕: 子宫直肠窝积液 ticked
    bool bilateral = false; // adnexa: a disease that is reported for both sides
};

// Heart, neck, eyes, breasts.
ConclusionPhrase heartConclusion(const QString& codes);
ConclusionPhrase carotidConclusion(const QString& codes);
// side: "右", "左" or "双".
ConclusionPhrase eyeConclusion(const QString& codes, const QString& side);
ConclusionPhrase thyroidConclusion(const QString& codes);
// No side word: the composer writes the side in front.
ConclusionPhrase breastConclusion(const QString& codes);

// Abdominal organs.
ConclusionPhrase stomachConclusion(const QString& codes);
ConclusionPhrase liverConclusion(const QString& codes);
ConclusionPhrase gallbladderConclusion(const QString& codes);
ConclusionPhrase pancreasConclusion(const QString& codes);
ConclusionPhrase spleenConclusion(const QString& codes);
ConclusionPhrase appendixConclusion(const QString& codes);
ConclusionPhrase intestineConclusion(const QString& codes);

// Urinary and male organs. side: "右", "左" or "双".
ConclusionPhrase kidneyConclusion(const QString& codes, const QString& side);
ConclusionPhrase bladderConclusion(const QString& codes);
ConclusionPhrase prostateConclusion(const QString& codes);
ConclusionPhrase seminalVesicleConclusion(const QString& codes);
ConclusionPhrase testisConclusion(const QString& codes, const QString& side);

// Uterus, pregnancy, adnexa.
ConclusionPhrase uterusConclusion(const QString& codes);
ConclusionPhrase veryEarlyPregnancyConclusion(const QString& codes); // 早早孕
ConclusionPhrase earlyPregnancyConclusion(const QString& codes); // 早孕
ConclusionPhrase earlyMidPregnancyConclusion(const QString& codes); // 早中孕
ConclusionPhrase midLatePregnancyConclusion(const QString& codes); // 中晚孕
// No side word: the composer writes "右附件", "左附件" or "双附件" in front.
ConclusionPhrase adnexaConclusion(const QString& codes);

// Body surface and leg vessels. side: "右" or "左".
ConclusionPhrase bodySurfaceConclusion(const QString& codes);
ConclusionPhrase legVesselConclusion(const QString& codes, const QString& side);

// The routine of an organ box. For paired organs an empty side word means
// the box's own side ("右" for 右肾 ...). Boxes without a list give an empty,
// unsuccessful phrase.
ConclusionPhrase conclusionPhrase(Box box, const QString& codes, const QString& side = QString());

} // namespace wolan::compose
