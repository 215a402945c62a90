#pragma once
// The help file in the run directory and the copy the program carries.
#include <QByteArray>
#include <QString>

namespace wolan::help {

inline const QString kHelpFileName = QStringLiteral("沃岚超声工作站使用帮助.chm");

// The help file's path in the run directory.
QString helpFilePath(const QString& runDir);

// The embedded copy (no copy of the bytes is made) and its MD5 digest.
QByteArray embeddedHelpFile();
QString embeddedHelpDigest();

// MD5 of the bytes as 32 lowercase hexadecimal digits.
QString md5Hex(const QByteArray& bytes);

enum class EnsureResult { Unchanged, Written, WriteFailed };

// Writes the embedded copy over the help file when the file is missing or
// its digest differs; an equal file is left alone. The write is atomic, so
// a failed one leaves the old file as it was.
EnsureResult ensureHelpFile(const QString& runDir);

} // namespace wolan::help
