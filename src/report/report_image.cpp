#include "report/report_image.h"

#include "platform/folders.h"
#include "platform/jpeg.h"
#include "records/schema.h"
#include "report/report_layout.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace wolan::report {

namespace {

// Longest file name most file systems accept, in bytes.
constexpr int kMaxFileNameBytes = 255;

QString numberedName(const QString& desktop, const QString& part, int n)
{
    return desktop + QLatin1Char('/') + part + QString::number(n) + QStringLiteral(".jpg");
}

// Creates the first numbered file that does not exist yet, empty, so that
// no other export (or program) can take the name before the picture is in.
QString reserveFileName(const QString& desktop, const QString& part)
{
    for (int n = 1; n < 1000000; ++n) {
        const QString path = numberedName(desktop, part, n);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
            return QString(); // the folder cannot be written
    }
    return QString();
}

QByteArray bitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return QByteArray();
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QImage drawReportImage(const ReportValues& values, std::vector<DrawnPart>* drawn)
{
    QImage image(kReportImageWidth, kReportImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportCanvas canvas;
    canvas.painter = &painter;
    canvas.deviceDot = 1;
    canvas.drawn = drawn;
    drawReport(values, imageLayout(), canvas);
    painter.end();
    return image;
}

QImage shownCanvas(const QImage& shown, const QSize& canvas)
{
    if (canvas.isEmpty())
        return shown;
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!shown.isNull()) {
        // A picture larger than the canvas (none is handed so) is scaled
        // down to fit it, as the page would show it.
        const QImage fitted = shown.width() > canvas.width() || shown.height() > canvas.height()
                                  ? shown.scaled(canvas, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : shown;
        QPainter painter(&image);
        painter.drawImage(QPoint((canvas.width() - fitted.width()) / 2, (canvas.height() - fitted.height()) / 2),
                          fitted);
    }
    return image;
}

QString fileNamePart(const QString& patientName)
{
    QString part;
    for (const QChar c : schema::removeBlanks(patientName)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        part += c;
    }
    // A leading dot would hide the picture from the desktop.
    while (part.startsWith(QLatin1Char('.')))
        part.remove(0, 1);
    // Room for the number and ".jpg"; a name cut here keeps whole characters.
    while (!part.isEmpty() && part.toUtf8().size() > kMaxFileNameBytes - 10) {
        part.chop(1);
        if (!part.isEmpty() && part.back().isHighSurrogate())
            part.chop(1);
    }
    return part;
}

QString reportImageFileName(const QString& desktop, const QString& patientName)
{
    const QString part = fileNamePart(patientName);
    int n = 1;
    while (true) {
        const QString path = numberedName(desktop, part, n);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return path;
        ++n;
    }
}

QString exportReportImage(const ReportValues& values, const ReportImagePaths& paths)
{
    const QImage canvas = drawReportImage(values);
    const QByteArray bitmap = bitmapBytes(canvas);
    if (bitmap.isEmpty() || !folders::writeWholeFile(paths.tempBitmap, bitmap))
        return QString();
    const QImage fromBitmap(paths.tempBitmap, "BMP");
    const QByteArray jpegBytes = jpeg::encode(fromBitmap, kReportImageQuality);
    if (jpegBytes.isEmpty() || !folders::writeWholeFile(paths.tempJpeg, jpegBytes))
        return QString();
    const QByteArray copied = readAll(paths.tempJpeg);
    if (copied.isEmpty())
        return QString();

    const QString target = reserveFileName(paths.desktop, fileNamePart(values.texts.name));
    if (target.isEmpty())
        return QString();
    if (!folders::writeWholeFile(target, copied)) {
        QFile::remove(target);
        return QString();
    }
    return target;
}

} // namespace wolan::report
