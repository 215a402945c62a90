/*
 * Builds the three report boxes with their labels, a shared right-click menu and the
 * personal-template button, and converts line ends where text enters or leaves. Mouse handling
 * runs through one event filter on the labels and the edit viewports: it empties boxes, opens the
 * menu and shows or hides the template button. Arrays indexed by Box tie each label, edit and
 * clear action together. Font size and button mode are kept in the workstation's settings, which
 * must exist before construction.
 */
#include "compose/widgets/report_boxes.h"

#include "window/widgets/diagnosis_geometry.h"
#include "window/widgets/hint_line.h"
#include "window/widgets/layout_geometry.h"
#include "window/widgets/place_control.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

namespace wolan {

namespace {

const QString kTemplateButtonHint = QStringLiteral("单击个人模板按钮可弹出个人模板窗口。");

struct BoxText {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* labelHint;
    const char16_t* boxHint;
};

// Rows follow the Box enum, since the constructor and findingsLabelHover() index them by it.
const BoxText kBoxTexts[3] = {
    {u"超声所见", u"超声所见：", u"双击<超声所见>标签可清空超声所见输入框中的内容。",
     u"右击<超声所见输入框>可设置输入字体大小，或选择清空其内容。"},
    {u"超声提示", u"超声提示：", u"双击<超声提示>标签可清空超声提示输入框中的内容。",
     u"右击<超声提示输入框>可设置输入字体大小，或选择清空其内容。"},
    {u"备注", u"备注：", u"双击<备注>标签可清空备注输入框中的内容。",
     u"右击<备注输入框>可设置输入字体大小，或选择清空其内容。"},
};

} // namespace

const QList<int>& inputFontSizes()
{
    static const QList<int> sizes = {9, 10, 11, 12, 14};
    return sizes;
}

QString toEditText(const QString& text)
{
    QString out = text;
    // The pairs must go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", with an
    // extra empty line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Brings the separators down to "\n" first, then widens every "\n" to CR LF. The input must not
// hold CR LF already, or its "\n" would gain a second CR; text put in through toEditText() has
// none.
QString fromEditText(const QString& text)
{
    QString out = text;
    out.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

ReportBoxes::ReportBoxes(QWidget* canvas, Workstation& workstation, HintLine& hints, QObject* parent)
    : QObject(parent), m_workstation(workstation), m_hints(hints)
{
    const Layout layout = workstation.layout;
    const DiagnosisGeometry& g = diagnosisGeometry(layout);
    const QRect labelRects[3] = {g.findingsLabel, g.conclusionLabel, g.remarkLabel};
    const QRect boxRects[3] = {g.findingsBox, g.conclusionBox, g.remarkBox};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromUtf16(kBoxTexts[i].name);
        m_labels[i] = place<QLabel>(layout, canvas, name + QStringLiteral("透明标签"), labelRects[i],
                                    QString::fromUtf16(kBoxTexts[i].caption));
        // From here on events can reach eventFilter() before the edit of the same row exists,
        // hence the null check there.
        m_labels[i]->installEventFilter(this);
        m_edits[i] = place<QPlainTextEdit>(layout, canvas, name + QStringLiteral("编辑框"), boxRects[i]);
        // Keeps the edit's standard menu away; the menu built below opens from the event filter
        // instead.
        m_edits[i]->setContextMenuPolicy(Qt::NoContextMenu);
        // A scroll area receives its mouse events on the viewport, so a filter on the edit itself
        // would miss them.
        m_edits[i]->viewport()->installEventFilter(this);
        if (i != Findings)
            m_hints.attach(m_labels[i], QString::fromUtf16(kBoxTexts[i].labelHint));
        m_hints.attach(m_edits[i]->viewport(), QString::fromUtf16(kBoxTexts[i].boxHint));
    }
    // The findings label writes its own hint (findingsLabelHover); the page
    // behind it must not clear it.
    m_labels[Findings]->setMouseTracking(true);
    m_hints.keep(m_labels[Findings]);

    // The personal-template button at the right end of the findings label.
    const QRect label = g.findingsLabel;
    m_templateButton = place<QToolButton>(layout, canvas, QStringLiteral("个人模板按钮"),
                                          QRect(label.right() - label.height() + 1, label.top(), label.height(), label.height()));
    m_templateButton->setText(QStringLiteral("模"));
    m_templateButton->setToolTip(QStringLiteral("个人模板"));
    m_templateButton->setAutoRaise(true);
    m_templateButtonEdge = layout == Layout::Small ? 438 : 570;
    m_hints.attach(m_templateButton, kTemplateButtonHint);
    connect(m_templateButton, &QToolButton::clicked, this, &ReportBoxes::templateButtonClicked);

    m_menu = new QMenu(canvas);
    m_menu->setObjectName(QStringLiteral("报告右键"));
    QMenu* sizes = m_menu->addMenu(QStringLiteral("字体大小"));
    const QStringList sizeCaptions = {QStringLiteral("小五9磅"), QStringLiteral("默认10磅"), QStringLiteral("五号11磅"),
                                      QStringLiteral("小四12磅"), QStringLiteral("四号14磅")};
    for (int i = 0; i < sizeCaptions.size(); ++i) {
        // Captions and sizes are matched by position, so both lists must keep the same length and
        // order: the second caption goes with inputFontSizes()[1], which is 10.
        const int size = inputFontSizes()[i];
        connect(sizes->addAction(sizeCaptions[i]), &QAction::triggered, this,
                [this, size] { setInputFontSize(size, true, true); });
    }
    for (int i = 0; i < 3; ++i) {
        m_clearActions[i] = m_menu->addAction(QStringLiteral("清空"));
        // One action per box, all with the same caption; openMenu() shows the one that belongs to
        // the clicked box.
        connect(m_clearActions[i], &QAction::triggered, this, [this, i] { m_edits[i]->clear(); });
    }

    setTemplateButtonMode(workstation.settings->templateButtonMode());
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
    // A separate cursor, so a selection in the box is not overwritten by the insertion. Setting it
    // on the edit afterwards leaves the caret behind the new text.
    QTextCursor cursor(m_edits[box]->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(toEditText(text));
    m_edits[box]->setTextCursor(cursor);
}

void ReportBoxes::setInputFontSize(int size, bool save, bool syncCombo)
{
    // A size of 0 or less leaves the fonts alone and emits no fontSizeApplied, yet it is still
    // saved and announced below if asked.
    if (size > 0) {
        for (QPlainTextEdit* edit : m_edits) {
            QFont font = edit->font();
            font.setPointSize(size);
            edit->setFont(font);
        }
        emit fontSizeApplied(size);
    }
    // Saved before fontSizeChosen, so a listener that calls inputFontSize() reads the new value.
    // Listeners of fontSizeApplied run earlier and still find the old one.
    if (save)
        m_workstation.settings->setReportFontSize(size);
    if (syncCombo)
        emit fontSizeChosen(size);
}

int ReportBoxes::inputFontSize() const
{
    return m_workstation.settings->reportFontSize();
}

// Changes only what is visible now. Later hovering asks the settings, so a new mode has to be
// stored there as well to last.
void ReportBoxes::setTemplateButtonMode(const QString& mode)
{
    m_templateButton->setVisible(mode == QStringLiteral("显示"));
}

void ReportBoxes::hideTemplateButtonOnDemand()
{
    if (!m_workstation.settings->templateButtonShown())
        m_templateButton->hide();
}

void ReportBoxes::findingsLabelHover(int x)
{
    const QString labelHint = QString::fromUtf16(kBoxTexts[Findings].labelHint);
    if (m_workstation.settings->templateButtonShown()) {
        m_hints.setHint(labelHint);
        return;
    }
    // The edge itself counts as inside: in the small layout x 437 hides the button and 438 shows
    // it.
    const bool atButton = x >= m_templateButtonEdge;
    m_templateButton->setVisible(atButton);
    if (atButton)
        m_templateButton->raise();
    m_hints.setHint(atButton ? kTemplateButtonHint : labelHint);
}

void ReportBoxes::openMenu(Box box, const QPoint& globalPos)
{
    // Set before popup(), so the menu is laid out with a single clear entry. popup() returns at
    // once, and the chosen action works through its own connection.
    for (int i = 0; i < 3; ++i)
        m_clearActions[i]->setVisible(i == box);
    m_menu->popup(globalPos);
}

bool ReportBoxes::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        if (!m_edits[i])
            break; // still being built
        if (watched == m_labels[i]) {
            if (event->type() == QEvent::MouseButtonDblClick) {
                // clear() also drops the undo history, so the emptied text cannot be brought back
                // with undo.
                m_edits[i]->clear();
                return true;
            }
            if (i == Findings && event->type() == QEvent::MouseMove) {
                findingsLabelHover(static_cast<QMouseEvent*>(event)->position().toPoint().x());
                // Handled here: passed on, the page under the label would
                // hide the button again.
                event->accept();
                return true;
            }
        } else if (watched == m_edits[i]->viewport()) {
            // The findings and conclusion menus open on the press, the
            // remark's on the release.
            const QEvent::Type opening = i == Remark ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
            if (event->type() == opening && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                openMenu(Box(i), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            // Falls through without returning true, so the edit still gets the move and selecting
            // text by dragging works.
            if (i == Findings && event->type() == QEvent::MouseMove)
                hideTemplateButtonOnDemand();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wolan
