#pragma once
// The FIELD=VALUE arguments of the commands that write an examination
// (save, amend): each field named and typed as the field table says, the
// picture given by its file.
#include "records/examination.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace wolan::tool {

// Sets the fields of `exam` that the arguments name, the rest left alone;
// the picture (图象=FILE) goes to `picture`. False with the reason for an
// argument that is not FIELD=VALUE, an unknown field or a bad value.
bool applyTypedFields(const QStringList& args, Examination* exam, QImage* picture, QString* error);

// The names of the fields a save stores, for the usage lines.
QString savedFieldNames();

} // namespace wolan::tool
