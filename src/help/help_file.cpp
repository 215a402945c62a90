/*
 * Compares the help file on disk with the digest stored beside the embedded bytes, and rewrites it
 * from those bytes unless they match. The embedded bytes are not hashed here, so the stored digest
 * must belong to them, or every check would write the file again.
 */
#include "help/help_file.h"

#include "help/help_file_data.h"
#include "platform/folders.h"

#include <QCryptographicHash>
#include <QFile>

namespace wolan::help {

QString helpFilePath(const QString& runDir)
{
    return runDir + QLatin1Char('/') + kHelpFileName;
}

QByteArray embeddedHelpFile()
{
    // The array only points at the embedded bytes, which last as long as the program.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(kHelpFileBytes), qsizetype(kHelpFileSize));
}

QString embeddedHelpDigest()
{
    return QString::fromLatin1(kHelpFileDigest);
}

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

EnsureResult ensureHelpFile(const QString& runDir)
{
    const QString path = helpFilePath(runDir);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The file is hashed as it is read, not loaded whole.
        QCryptographicHash hash(QCryptographicHash::Md5);
        // A read error counts like a different digest: both fall through to the write.
        const bool read = hash.addData(&file);
        file.close();
        if (read && QString::fromLatin1(hash.result().toHex()) == embeddedHelpDigest())
            return EnsureResult::Unchanged;
    }
    return folders::writeWholeFile(path, embeddedHelpFile()) ? EnsureResult::Written : EnsureResult::WriteFailed;
}

} // namespace wolan::help
