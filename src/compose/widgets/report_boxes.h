#pragma once
// The three report boxes of the diagnosis page: findings ("超声所见"),
// conclusion ("超声提示") and remark ("备注"), each under its caption label,
// with their conveniences: a double click on a label empties its box, the
// right-click menu "报告右键" sets the input font size or empties the box,
// and the personal-template button at the right end of the findings label.
// Texts handed on (saved, printed) keep CR LF line ends, whatever the edit
// widget uses inside.
#include "window/widgets/workstation.h"

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace wolan {

class HintLine;

class ReportBoxes : public QObject {
    Q_OBJECT
public:
    enum Box { Findings = 0, Conclusion, Remark };

    ReportBoxes(QWidget* canvas, Workstation& workstation, HintLine& hints, QObject* parent = nullptr);

    QString text(Box box) const;
    void setText(Box box, const QString& text);
    // Adds the text at the end, with nothing in between.
    void append(Box box, const QString& text);

    QPlainTextEdit* edit(Box box) const { return m_edits[box]; }
    QLabel* label(Box box) const { return m_labels[box]; }
    QToolButton* templateButton() const { return m_templateButton; }
    QMenu* menu() const { return m_menu; }

    // The font size of the three boxes; `save` sets it in the settings
    // (`ztdx`), whence inputFontSize() reads it; `syncCombo` asks the
    // settings page's font size list to follow.
    void setInputFontSize(int size, bool save, bool syncCombo);
    int inputFontSize() const;

    // "显示": the template button always shows; anything else: it shows
    // only while the pointer is at the right end of the findings label.
    // The hover and hiding follow the mode in the settings.
    void setTemplateButtonMode(const QString& mode);
    // Hides the button in "默认" mode; the findings box, the diagnosis
    // canvas and the page control call it when the pointer moves over them.
    void hideTemplateButtonOnDemand();

signals:
    void fontSizeChosen(int size);   // for the settings page's combo box
    void fontSizeApplied(int size);  // each time the boxes take a size
    void templateButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenu(Box box, const QPoint& globalPos);
    void findingsLabelHover(int x);

    Workstation& m_workstation;
    HintLine& m_hints;
    QPlainTextEdit* m_edits[3] = {};
    QLabel* m_labels[3] = {};
    QAction* m_clearActions[3] = {};
    QMenu* m_menu = nullptr;
    QToolButton* m_templateButton = nullptr;
    int m_templateButtonEdge = 0; // pointer x on the findings label from which the button shows
};

// Font sizes of the "字体大小" submenu and the settings page's list, in order.
const QList<int>& inputFontSizes();

// CR LF, lone CR and LF all become the edit widget's "\n" and back.
QString toEditText(const QString& text);
QString fromEditText(const QString& text);

} // namespace wolan
