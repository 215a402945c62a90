#pragma once
// Reads a written ".xls" back with an independent reader (python3-xlrd):
// sheet names, the default font, and for every cell of the first sheet its
// text, its kind and its format's font and wrapping; or, for a large
// workbook, one column of every sheet. Warnings of the
// reader are kept, so that a test sees a file it had to repair.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace wolan::test {

struct XlsCellFormat {
    QString fontName;
    int fontTwips = 0;
    bool wrap = false;
    bool operator==(const XlsCellFormat&) const = default;
};

struct XlsContents {
    bool ok = false;
    QString readerOutput; // the reader's complaints
    QStringList sheets;
    QString defaultFontName;
    int defaultFontTwips = 0;
    QList<QStringList> cells;       // first sheet, row by row
    QList<QList<int>> kinds;        // xlrd cell types (1 text)
    QList<QList<XlsCellFormat>> formats;
};

inline QString python3()
{
    // The distribution's interpreter carries python3-xlrd.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                            : QStringLiteral("python3");
}

inline XlsContents readXls(const QString& path)
{
    static const char* kScript = R"PY(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr)
out = {"sheets": book.sheet_names(), "font0": [book.font_list[0].name, book.font_list[0].height],
       "cells": [], "kinds": [], "formats": []}
sh = book.sheet_by_index(0)
for r in range(sh.nrows):
    out["cells"].append([sh.cell_value(r, c) for c in range(sh.row_len(r))])
    out["kinds"].append([sh.cell_type(r, c) for c in range(sh.row_len(r))])
    row = []
    for c in range(sh.row_len(r)):
        xf = book.xf_list[sh.cell_xf_index(r, c)]
        f = book.font_list[xf.font_index]
        row.append([f.name, f.height, bool(xf.alignment.text_wrapped)])
    out["formats"].append(row)
sys.stdout.write(json.dumps(out, ensure_ascii=True))
)PY";
    XlsContents result;
    QProcess reader;
    reader.start(python3(), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    if (!reader.waitForFinished(120000)) {
        ADD_FAILURE() << "xlrd did not finish";
        return result;
    }
    result.readerOutput = QString::fromUtf8(reader.readAllStandardError());
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "xlrd failed: " << result.readerOutput.toStdString();
        return result;
    }
    const QJsonObject json = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    for (const QJsonValue& v : json[QStringLiteral("sheets")].toArray())
        result.sheets << v.toString();
    result.defaultFontName = json[QStringLiteral("font0")].toArray()[0].toString();
    result.defaultFontTwips = json[QStringLiteral("font0")].toArray()[1].toInt();
    for (const QJsonValue& row : json[QStringLiteral("cells")].toArray()) {
        QStringList texts;
        for (const QJsonValue& v : row.toArray())
            texts << v.toString();
        result.cells << texts;
    }
    for (const QJsonValue& row : json[QStringLiteral("kinds")].toArray()) {
        QList<int> kinds;
        for (const QJsonValue& v : row.toArray())
            kinds << v.toInt();
        result.kinds << kinds;
    }
    for (const QJsonValue& row : json[QStringLiteral("formats")].toArray()) {
        QList<XlsCellFormat> formats;
        for (const QJsonValue& v : row.toArray()) {
            const QJsonArray f = v.toArray();
            formats << XlsCellFormat{f[0].toString(), f[1].toInt(), f[2].toBool()};
        }
        result.formats << formats;
    }
    result.ok = true;
    return result;
}

// Every sheet of a workbook, in order, read back by xlrd: its name, its
// row count, its first row (the headings) and one column of the rows below.
struct XlsSheetColumn {
    QString name;
    int rows = 0;
    QStringList headings;
    QStringList column; // rows 1 onwards
};

inline QList<XlsSheetColumn> readXlsColumn(const QString& path, int column)
{
    static const char* kScript = R"PY(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr)
column = int(sys.argv[2])
out = []
for sh in book.sheets():
    out.append({"name": sh.name, "rows": sh.nrows,
                "headings": [sh.cell_value(0, c) for c in range(sh.row_len(0))] if sh.nrows else [],
                "column": [sh.cell_value(r, column) for r in range(1, sh.nrows)]})
sys.stdout.write(json.dumps(out, ensure_ascii=True))
)PY";
    QList<XlsSheetColumn> sheets;
    QProcess reader;
    reader.start(python3(), {QStringLiteral("-c"), QString::fromUtf8(kScript), path, QString::number(column)});
    if (!reader.waitForFinished(300000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "xlrd failed: " << reader.readAllStandardError().toStdString();
        return sheets;
    }
    const QByteArray complaints = reader.readAllStandardError();
    EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();
    for (const QJsonValue& v : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        XlsSheetColumn sheet;
        sheet.name = o[QStringLiteral("name")].toString();
        sheet.rows = o[QStringLiteral("rows")].toInt();
        for (const QJsonValue& h : o[QStringLiteral("headings")].toArray())
            sheet.headings << h.toString();
        for (const QJsonValue& c : o[QStringLiteral("column")].toArray())
            sheet.column << c.toString();
        sheets << sheet;
    }
    return sheets;
}

inline std::ostream& operator<<(std::ostream& out, const XlsCellFormat& f)
{
    return out << "{" << f.fontName.toStdString() << ", " << f.fontTwips << ", " << (f.wrap ? "wrap" : "no wrap") << "}";
}

} // namespace wolan::test
