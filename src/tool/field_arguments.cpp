// The FIELD=VALUE arguments of save and amend, by the field table.
#include "tool/field_arguments.h"

#include "platform/jpeg.h"
#include "records/field_table.h"
#include "records/schema.h"

#include <QFile>

namespace wolan::tool {

namespace {

QImage loadPicture(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the picture %1").arg(path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    QImage image = jpeg::decode(bytes);
    if (image.isNull())
        image.loadFromData(bytes);
    if (image.isNull())
        *error = QStringLiteral("%1 is not a picture").arg(path);
    return image;
}

} // namespace

bool applyTypedFields(const QStringList& args, Examination* exam, QImage* picture, QString* error)
{
    for (const QString& arg : args) {
        const qsizetype eq = arg.indexOf(u'=');
        if (eq <= 0) {
            *error = QStringLiteral("not FIELD=VALUE: %1").arg(arg);
            return false;
        }
        const QString field = arg.left(eq);
        const QString value = arg.mid(eq + 1);
        // The picture is named by its file, which is stored as a JPEG.
        if (field == schema::kPicture) {
            *picture = loadPicture(value, error);
            if (picture->isNull())
                return false;
            continue;
        }
        const fieldtable::Field* stored = fieldtable::find(field);
        if (!stored || !stored->usedBy(fieldtable::Save) || !stored->parse) {
            *error = QStringLiteral("unknown field %1").arg(field);
            return false;
        }
        if (!stored->parse(*exam, value, error))
            return false;
    }
    return true;
}

QString savedFieldNames()
{
    QStringList names;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (field.usedBy(fieldtable::Save))
            names << field.name;
    }
    return names.join(QLatin1Char(' '));
}

} // namespace wolan::tool
