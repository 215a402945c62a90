/*
 * Creates three captioned text boxes on a canvas and converts line ends on the way in and out.
 * setText() and append() pass their text through toEditText(), and text() passes the result
 * through fromEditText(), so callers need not know the widget's own line ends.
 */
#include "app/report_boxes.h"

#include "app/diagnosis_geometry.h"
#include "app/layout_geometry.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace wolan {

QString toEditText(const QString& text)
{
    QString out = text;
    // The pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb", with
    // an extra empty line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString fromEditText(const QString& text)
{
    QString out = text;
    out.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

ReportBoxes::ReportBoxes(QWidget* canvas, Layout layout, QObject* parent) : QObject(parent)
{
    const DiagnosisGeometry& g = diagnosisGeometry(layout);
    struct Spec {
        const char16_t* name;
        const char16_t* caption;
        QRect label;
        QRect box;
    };
    // The order must follow the Box enum, whose values index m_edits and m_labels.
    const Spec specs[3] = {
        {u"超声所见", u"超声所见：", g.findingsLabel, g.findingsBox},
        {u"超声提示", u"超声提示：", g.conclusionLabel, g.conclusionBox},
        {u"备注", u"备注：", g.remarkLabel, g.remarkBox},
    };
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromUtf16(specs[i].name);
        // The canvas owns the labels and edits; this object only keeps pointers to them.
        m_labels[i] = new QLabel(QString::fromUtf16(specs[i].caption), canvas);
        m_labels[i]->setObjectName(controlName(layout, name + QStringLiteral("透明标签")));
        m_labels[i]->setGeometry(specs[i].label);
        m_edits[i] = new QPlainTextEdit(canvas);
        m_edits[i]->setObjectName(controlName(layout, name + QStringLiteral("编辑框")));
        m_edits[i]->setGeometry(specs[i].box);
    }
}

QString ReportBoxes::text(Box box) const
{
    return fromEditText(m_edits[box]->toPlainText());
}

void ReportBoxes::setText(Box box, const QString& text)
{
    m_edits[box]->setPlainText(toEditText(text));
}

void ReportBoxes::append(Box box, const QString& text)
{
    // Inserting through a cursor leaves the existing text in place, and the caret then moves
    // behind the addition.
    QTextCursor cursor(m_edits[box]->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(toEditText(text));
    m_edits[box]->setTextCursor(cursor);
}

} // namespace wolan
