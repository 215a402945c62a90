#pragma once
// The UIDs this workstation makes for studies, series and instances. With a
// root from the settings a UID is the root, a dot and a unique number; without
// one it is "2.25." and a random UUID written as one decimal number, which
// needs no registered root. Either way it is at most 64 characters of digits
// and dots, no part with a leading zero.
#include <QByteArray>
#include <QString>

namespace wolan::dicom {

constexpr int kMaxUidLength = 64;
// The longest root taken: the number after it keeps at least 23 digits
// (more than 76 random bits), so two UIDs made anywhere under the root do
// not meet.
constexpr int kMaxUidRootLength = kMaxUidLength - 1 - 23;

// A UID as DICOM writes it: 1 to 64 characters, parts of digits separated
// by single dots, no part but "0" starting with 0.
bool isValidUid(const QString& uid);
// A root the settings may hold: a valid UID of at most kMaxUidRootLength
// characters. Empty with `error` unset means "no root"; anything else
// wrong gives a reason for the doctor in `error`.
bool isValidUidRoot(const QString& root, QString* error = nullptr);

// A new UID under `root` (empty: the 2.25 form). An invalid root is not
// used: the UID falls back to the 2.25 form, never an invalid UID.
QString newUid(const QString& root);

// The same valid UID for the same `identity` and root, for an examination
// sent again that never had a study UID stored: a name-based UUID (version
// 5) in the 2.25 form without a root, else the root and digits of a hash of
// the identity.
QString derivedStudyUid(const QString& root, const QByteArray& identity);

} // namespace wolan::dicom
