#pragma once
// What the window tests of sending to the archive share: the settings that
// name DCMTK's storage server as the archive, a grab as the picture folder
// holds it, and one element of a received file read back with dcmdump.
#include "dicom/dicom_settings.h"
#include "support/storage_peer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include <array>

namespace wolan::test {

inline QList<std::array<QString, 3>> archiveSettings(int port, const QString& ownAe = QStringLiteral("ROOM1"))
{
    using namespace dicomsettings;
    return {{kSection, kOwnAeTitle, ownAe},
            {kSection, kArchiveAeTitle, StoragePeer::aeTitle()},
            {kSection, kArchiveHost, QStringLiteral("127.0.0.1")},
            {kSection, kArchivePort, QString::number(port)}};
}

// A grab as the picture folder holds it: a BMP of the device's frame size.
inline QByteArray grabBytes(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), colour);
    painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), Qt::white);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The value of one element of a received file, as dcmdump prints it.
inline QString element(const QString& file, const QString& tag)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-Un"), QStringLiteral("+P"), tag, QStringLiteral("+U8"), file});
    if (!dump.waitForFinished(20000))
        return {};
    const QString out = QString::fromUtf8(dump.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]|=(\\S+)")).match(out);
    if (!match.hasMatch())
        return out.section(QLatin1Char(' '), 2, 2);
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

} // namespace wolan::test
