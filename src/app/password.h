#pragma once
// The workstation's one login password, kept in `dlmm` as an Argon2id digest
// (libsodium's crypto_pwhash_str, salt inside the string). The password
// itself is never stored, shown or logged. Values written by older versions
// use a reversible form (36 single-byte characters swapped for two-byte ones
// from a fixed table); they are still accepted and give way to a digest at
// the next change.
#include <QString>

namespace wolan::password {

// Typed text as it is checked and stored: full-width characters become
// half-width and every space, half- or full-width, is removed.
QString normalise(const QString& typed);

// The stored form of a (normalised) password; empty for an empty password,
// which means no password.
QString digest(const QString& password);

bool isDigestForm(const QString& stored);

// True when `typed` (normalised) is the stored password. An empty stored
// value matches only an empty password.
bool matches(const QString& stored, const QString& typed);

// The older reversible form, for reading values of older versions (and for
// tests that make them).
QString legacyEncode(const QString& password);
QString legacyDecode(const QString& stored);

} // namespace wolan::password
