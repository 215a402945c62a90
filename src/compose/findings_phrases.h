#pragma once
// Findings phrase builders: each turns one organ's disease code string
// (never empty when the composer calls it) into that organ's findings
// sentence. A builder fills fixed slots with their normal wording, lets the
// ticked codes replace, extend or clear them in a fixed order, so the tick
// order never changes the text. All are pure functions of their arguments.
#include "compose/catalogue.h"
#include "compose/report_type.h"

#include <QString>

namespace wolan::compose {

struct FindingsPhrase {
    QString text;
    // The text already says what colour Doppler shows, so the composer's
    // closing CDFI sentence is not needed for it. Set by the codes whose
    // phrase has a CDFI clause, whatever the report type.
    bool ownFlow = false;
    // Adnexa only: the text describes both ovaries and takes no side word.
    bool bilateral = false;
};

// Heart, neck, eyes, breasts.
FindingsPhrase heartFindings(const QString& codes, ReportType type);
FindingsPhrase carotidFindings(const QString& codes, ReportType type);
// side: "右" or "左" ("双" describes both eyes).
FindingsPhrase eyeFindings(const QString& codes, const QString& side, ReportType type);
FindingsPhrase thyroidFindings(const QString& codes, ReportType type);
// No side word: the composer writes "右侧" or "左侧" in front.
FindingsPhrase breastFindings(const QString& codes, ReportType type);

// Abdominal organs.
FindingsPhrase stomachFindings(const QString& codes, ReportType type);
FindingsPhrase liverFindings(const QString& codes, ReportType type);
FindingsPhrase gallbladderFindings(const QString& codes, ReportType type);
FindingsPhrase pancreasFindings(const QString& codes, ReportType type);
FindingsPhrase spleenFindings(const QString& codes, ReportType type);
FindingsPhrase appendixFindings(const QString& codes, ReportType type);
FindingsPhrase intestineFindings(const QString& codes, ReportType type);

// Urinary and male organs. Kidney side: "右" or "左"; testis side also "双".
FindingsPhrase kidneyFindings(const QString& codes, const QString& side, ReportType type);
FindingsPhrase bladderFindings(const QString& codes, ReportType type);
FindingsPhrase prostateFindings(const QString& codes, ReportType type);
FindingsPhrase seminalVesicleFindings(const QString& codes, ReportType type);
FindingsPhrase testisFindings(const QString& codes, const QString& side, ReportType type);

// Uterus, pregnancy stages, adnexa.
FindingsPhrase uterusFindings(const QString& codes, ReportType type);
FindingsPhrase veryEarlyPregnancyFindings(const QString& codes, ReportType type); // 早早孕
FindingsPhrase earlyPregnancyFindings(const QString& codes, ReportType type); // 早孕
FindingsPhrase earlyMidPregnancyFindings(const QString& codes, ReportType type); // 早中孕, fetal text
FindingsPhrase midLatePregnancyFindings(const QString& codes, ReportType type); // 中晚孕, fetal text
// No side word: the composer writes "右" or "左" in front unless bilateral.
FindingsPhrase adnexaFindings(const QString& codes, ReportType type);

// Body surface and leg vessels. Leg side: "右" or "左".
FindingsPhrase bodySurfaceFindings(const QString& codes, ReportType type);
FindingsPhrase legVesselFindings(const QString& codes, const QString& side, ReportType type);

// The builder of an organ box. For the sided builders an empty side word
// means the box's own side ("右" for 右肾 ...). Boxes without a list give an
// empty phrase.
FindingsPhrase findingsPhrase(Box box, const QString& codes, ReportType type, const QString& side = QString());

} // namespace wolan::compose
