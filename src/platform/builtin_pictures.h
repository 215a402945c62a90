#pragma once
// The pictures built into the program: the default medical logo, the window
// icon and the tree pictures. They are embedded as Qt resources from the
// resources/ folder.
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace wolan::pictures {

// The built-in default logo, as its JPEG bytes (decoded with jpeg::decode
// like a stored logo).
QByteArray defaultLogoJpeg();

QIcon windowIcon();

// Record tree, in image-index order: male patient, the same selected,
// female patient, the same selected, closed folder (collapsed year or
// month), the same selected, open folder (expanded), the same selected.
QList<QPixmap> recordTreePictures();

// Template tree, in image-index order: closed folder, the same selected,
// open folder, the same selected, document, the same selected.
QList<QPixmap> templateTreePictures();

} // namespace wolan::pictures
