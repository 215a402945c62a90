/*
 * Turns the logo choice into an image from the built-in JPEG or the chosen file, with a null image
 * standing for no logo.
 */
#include "preferences/logo_picture.h"

#include "platform/builtin_pictures.h"
#include "platform/jpeg.h"

#include <QFile>

namespace wolan {

QImage loadLogo(const QString& logoChoice, const QString& logoFile)
{
    if (logoChoice == QStringLiteral("默认"))
        return jpeg::decode(pictures::defaultLogoJpeg());
    if (logoChoice == QStringLiteral("自选")) {
        QFile file(logoFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QImage image = jpeg::decode(bytes);
        // JPEG is tried first; Qt then detects the format from the same bytes.
        if (image.isNull())
            image.loadFromData(bytes); // the user may have chosen a bitmap or PNG
        return image;
    }
    return {};
}

} // namespace wolan
