#pragma once
// GBK text as the working files store it. Conversion runs through GB18030,
// which reads every GBK byte sequence unchanged and can still represent any
// character outside GBK, so nothing typed is lost on the way to disk.
#include <QByteArray>
#include <QString>

namespace wolan::gbk {

QByteArray fromUnicode(const QString& text);
QString toUnicode(const QByteArray& bytes);

// Length of the text in GBK bytes (ASCII 1, Chinese 2); the field widths,
// the title rule and the report line breaking count in these units.
int byteLength(const QString& text);

} // namespace wolan::gbk
