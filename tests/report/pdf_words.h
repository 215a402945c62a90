#pragma once
// Reads a PDF back with an independent tool (pdftotext -bbox from
// poppler-utils): every word with its page and its box in millimetres from
// the page's top-left corner.
//
// Qt's PDF writer maps a glyph that a CJK face shares between an ideograph
// and a radical (见 and ⻅, 大 and ⼤) to the radical's lower code point, so
// the extracted text spells such characters as radicals although the page
// shows the ideograph. The reader turns them back: Kangxi radicals by their
// Unicode compatibility mapping, the supplement radicals to the ideograph
// that has the same glyph in the report face.
#include "report/report_layout.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRawFont>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace wolan::test {

struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // mm
    QString text;
};

struct PdfPage {
    double width = 0, height = 0; // mm
};

struct PdfText {
    QList<PdfPage> pages;
    QList<PdfWord> words;

    // Words whose text starts with `text`, in reading order.
    QList<PdfWord> find(const QString& text) const
    {
        QList<PdfWord> found;
        for (const PdfWord& word : words) {
            if (word.text.startsWith(text))
                found.append(word);
        }
        return found;
    }
    QString pageText(int page) const
    {
        QString text;
        for (const PdfWord& word : words) {
            if (word.page == page)
                text += word.text + QLatin1Char(' ');
        }
        return text;
    }
};

inline QString ideographsForRadicals(const QString& text)
{
    static const QHash<quint32, char16_t> byGlyph = [] {
        QHash<quint32, char16_t> map;
        const QRawFont font = QRawFont::fromFont(QFont(report::reportFontFamily()));
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] != 0 && !map.contains(glyphs[i]))
                map.insert(glyphs[i], ideographs[i].unicode());
        }
        return map;
    }();
    static const QRawFont font = QRawFont::fromFont(QFont(report::reportFontFamily()));
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF) {
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
        } else if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2EFF) {
            const QList<quint32> glyph = font.glyphIndexesForString(QString(c));
            if (!glyph.isEmpty() && byGlyph.contains(glyph[0]))
                c = QChar(byGlyph.value(glyph[0]));
        }
    }
    return out;
}

inline PdfText readPdfText(const QString& pdf)
{
    PdfText result;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return result;
    }
    constexpr double mmPerPoint = 25.4 / 72.0;
    QXmlStreamReader xml(process.readAllStandardOutput());
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        auto number = [&](const char* name) { return attributes.value(QLatin1String(name)).toDouble() * mmPerPoint; };
        if (xml.name() == QLatin1String("page")) {
            ++page;
            result.pages.append({number("width"), number("height")});
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord word;
            word.page = page;
            word.xMin = number("xMin");
            word.yMin = number("yMin");
            word.xMax = number("xMax");
            word.yMax = number("yMax");
            word.text = ideographsForRadicals(xml.readElementText());
            result.words.append(word);
        }
    }
    return result;
}

} // namespace wolan::test
