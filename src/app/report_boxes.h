#pragma once
// The three report boxes of the diagnosis page: findings ("超声所见"),
// conclusion ("超声提示") and remark ("备注"), each under its caption label.
// Texts handed on (saved, printed) keep CR LF line ends, whatever the edit
// widget uses inside.
#include "app/startup.h"

#include <QObject>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace wolan {

class ReportBoxes : public QObject {
    Q_OBJECT
public:
    enum Box { Findings = 0, Conclusion, Remark };

    ReportBoxes(QWidget* canvas, Layout layout, QObject* parent = nullptr);

    QString text(Box box) const;
    void setText(Box box, const QString& text);
    // Adds the text at the end, with nothing in between.
    void append(Box box, const QString& text);

    QPlainTextEdit* edit(Box box) const { return m_edits[box]; }
    QLabel* label(Box box) const { return m_labels[box]; }

private:
    QPlainTextEdit* m_edits[3] = {};
    QLabel* m_labels[3] = {};
};

// CR LF, lone CR and LF all become the edit widget's "\n" and back.
QString toEditText(const QString& text);
QString fromEditText(const QString& text);

} // namespace wolan
