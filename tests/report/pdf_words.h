#pragma once
// Reads a PDF back with an independent tool (pdftotext -bbox from
// poppler-utils): every word with its page and its box in millimetres from
// the page's top-left corner.
//
// The words come back exactly as pdftotext gives them: a report whose PDF
// spells a character other than the printed one cannot be searched or
// copied, and the tests are to see that.
#include <QList>
#include <QProcess>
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
            word.text = xml.readElementText();
            // A bold text in a face without a bold style is drawn bold by
            // the writer run by run (Latin letters and Chinese characters
            // are separate runs), and pdftotext -bbox ends a word at each
            // run; the plain text has no space there. Runs that touch on
            // one line are one word again.
            if (!result.words.isEmpty()) {
                PdfWord& previous = result.words.last();
                if (previous.page == page && qAbs(previous.yMin - word.yMin) < 0.01
                    && qAbs(previous.yMax - word.yMax) < 0.01 && word.xMin >= previous.xMax - 0.01
                    && word.xMin - previous.xMax < 0.05) {
                    previous.text += word.text;
                    previous.xMax = word.xMax;
                    continue;
                }
            }
            result.words.append(word);
        }
    }
    return result;
}

} // namespace wolan::test
