#pragma once
// GBK text as the working files store it. Conversion runs through GB18030,
// which reads every GBK byte sequence unchanged and can still represent any
// character outside GBK, so nothing typed is lost on the way to disk.
#include <QByteArray>
#include <QString>

namespace wolan::gbk {

// Never fails: a lone surrogate (not a character) is written as "?".
QByteArray fromUnicode(const QString& text);
// Never fails: each byte that starts no valid sequence, and an incomplete
// sequence at the end, reads as U+FFFD and reading goes on after it. The
// single byte 0x80, which the Windows GBK code page uses for "€", reads as
// "€" so files written there keep their euro signs.
QString toUnicode(const QByteArray& bytes);

// Length of the text in GBK bytes (ASCII 1, Chinese 2, characters outside
// GBK 4 as GB18030 stores them); the field widths, the title rule and the
// report line breaking count in these units.
int byteLength(const QString& text);

// A working file's bytes as GBK, ready for the line readers. A file saved
// by another editor may come back as UTF-8 with a byte-order mark; it is
// decoded as UTF-8 and re-encoded, so its first line is not hidden behind
// the mark and its text is not misread. Any other file is taken as GBK,
// unchanged. Writes then store GBK again.
QByteArray fileTextAsGbk(const QByteArray& bytes);

} // namespace wolan::gbk
