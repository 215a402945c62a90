#pragma once
// Line breaking of the report texts (findings, conclusion, remark) before
// they are printed or drawn into the report image. Widths count GBK bytes,
// a Chinese character taking two; lines are joined with CR LF.
//
// The rules follow Chinese typesetting: a line never ends inside a
// character, a line does not end with an opening bracket or quotation mark,
// no line begins with a closing mark, and a run of Latin letters or digits
// moves to the next line whole when it does not fit.
#include <QByteArray>
#include <QString>

namespace wolan::report {

// Line widths of the printed page and of the report image.
constexpr int kPrintTextWidth = 74;   // findings and conclusion
constexpr int kPrintRemarkWidth = 97;
constexpr int kImageTextWidth = 72;
constexpr int kImageRemarkWidth = 86;

// `wrap` false returns the text unchanged. `plainCut` cuts by width alone
// (no word or punctuation rule). `typographic` replaces "...", "->", "<-"
// and "--" by "…", "→", "←" and "—" and then turns the printable ASCII
// characters into their full-width forms. `indent` puts that many spaces
// before the text and after every CR LF in it.
//
// A line that ends with a CR LF of the text itself keeps that break as it
// stands: neither the word rule nor the punctuation rules move anything
// across an author's line break. Widths below 4 (no caller uses them) still
// make progress: a line always takes at least one character.
QString wrapReportText(const QString& text, int width, bool wrap, bool plainCut = false,
                       bool typographic = false, int indent = 0);

// The same over GBK bytes (GB18030 four-byte sequences, which GBK lacks,
// are kept whole and count four bytes). No typographic or indent step.
QByteArray wrapReportBytes(const QByteArray& text, int width, bool plainCut = false);

} // namespace wolan::report
