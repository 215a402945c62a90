/*
 * Shows one stored examination as a read-only form beside the record tree and keeps the two in
 * step. A request from the tree or from a search result is resolved to a table row, by position in
 * a local table and by the node's key in a shared one, and ends in showPatient() or showEmpty().
 * Both fill the form, renew the revision panel and emit examinationShown(). Which record is shown
 * is kept in a ShownRecord that the revision panel holds as well; its row key finds the record
 * again after rows are deleted or the tree is refreshed.
 */
#include "records/widgets/record_page.h"

#include "platform/jpeg.h"
#include "records/widgets/picture_box.h"
#include "records/record_page_layout.h"
#include "records/widgets/record_tree_view.h"
#include "records/widgets/revision_panel.h"
#include "records/schema.h"
#include "window/widgets/place_control.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace wolan {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// Shown blank: a row without a date.
const QDateTime kNoDate(QDate(1900, 1, 1), QTime(0, 0));

} // namespace

// The table is fetched through a function at each use, because it can be absent or replaced while
// the page lives; a null result counts as no record. The ShownRecord is held by reference and must
// outlive the page.
RecordPage::RecordPage(QWidget* page, Layout layout, std::function<ExamTable*()> database, ShownRecord& shown)
    : QObject(page), m_layout(layout), m_database(std::move(database)), m_shown(shown)
{
    const RecordPageGeometry& g = recordPageGeometry(layout);

    m_tree = new RecordTreeView(layoutPrefix(layout), m_database, page);
    m_tree->setGeometry(g.tree);
    // A deletion only looks up the shown record again, while a refresh also empties the form if
    // the record is gone.
    connect(m_tree, &RecordTreeView::showRecordRequested, this, &RecordPage::showRecord);
    connect(m_tree, &RecordTreeView::rowsDeleted, this, &RecordPage::followShownRecord);
    connect(m_tree, &RecordTreeView::refreshed, this, &RecordPage::followRefreshedTree);

    auto* form = place<QFrame>(layout, page, QStringLiteral("记录表单"), g.form);
    m_form = form;

    auto label = [&](const QString& text, const QString& name, const QRect& rect) {
        return place<QLabel>(layout, form, name, rect, text);
    };
    // Boxes made by this helper and the next are read-only: the user can select and copy, but the
    // text is changed by the page alone.
    auto line = [&](const QString& name, const QRect& rect) {
        auto* box = place<QLineEdit>(layout, form, name, rect);
        box->setReadOnly(true);
        return box;
    };
    auto text = [&](const QString& name, const QRect& rect) {
        auto* box = place<QPlainTextEdit>(layout, form, name, rect);
        box->setReadOnly(true);
        return box;
    };

    label(QStringLiteral("姓名"), QStringLiteral("记录姓名标签"), g.nameLabel);
    m_name = line(QStringLiteral("记录姓名编辑框"), g.nameBox);
    label(QStringLiteral("性别"), QStringLiteral("记录性别标签"), g.sexLabel);
    m_sex = line(QStringLiteral("记录性别编辑框"), g.sexBox);
    label(QStringLiteral("年龄"), QStringLiteral("记录年龄标签"), g.ageLabel);
    m_age = line(QStringLiteral("记录年龄编辑框"), g.ageBox);
    m_unit = label(schema::ageUnitText(schema::Years), QStringLiteral("记录岁标签"), g.unitLabel);
    // Made without a place, like the address and department controls after it; placeAddress() sets
    // them and the caption.
    m_addressLabel = label(QString(), QStringLiteral("记录地址标签"), QRect());
    m_address = line(QStringLiteral("记录地址编辑框"), QRect());
    m_departmentLabel = label(QStringLiteral("科室"), QStringLiteral("记录科室标签"), QRect());
    m_department = line(QStringLiteral("记录科室编辑框"), QRect());
    // Gives the row its places for kind 0 until a record brings its own kind; before this call the
    // controls have empty rectangles.
    placeAddress(0);

    m_picture = place<PictureBox>(layout, form, QStringLiteral("记录画板"), g.picture);
    m_identifiers = place<QLabel>(layout, page, QStringLiteral("记录标识标签"), g.identifiers);
    m_identifiers->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_sendStatus = place<QLabel>(layout, page, QStringLiteral("PACS状态标签"), g.sendStatus);
    m_sendStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sendStatus->setWordWrap(true);

    label(QStringLiteral("超声所见："), QStringLiteral("记录超声所见标签"), g.findingsLabel);
    m_findings = text(QStringLiteral("记录描述编辑框"), g.findingsBox);
    label(QStringLiteral("超声提示："), QStringLiteral("记录超声提示标签"), g.conclusionLabel);
    m_conclusion = text(QStringLiteral("记录结论编辑框"), g.conclusionBox);
    label(QStringLiteral("备注："), QStringLiteral("记录备注标签"), g.remarkLabel);
    m_remark = text(QStringLiteral("记录备注编辑框"), g.remarkBox);

    label(QStringLiteral("送检医师"), QStringLiteral("记录送检医师标签"), g.referrerLabel);
    m_referrer = line(QStringLiteral("记录送检医师编辑框"), g.referrerBox);
    label(QStringLiteral("检查医师"), QStringLiteral("记录检查医师标签"), g.examinerLabel);
    m_examiner = line(QStringLiteral("记录检查医师编辑框"), g.examinerBox);
    label(QStringLiteral("日期"), QStringLiteral("记录日期标签"), g.dateLabel);
    m_date = place<QDateTimeEdit>(layout, form, QStringLiteral("记录日期框"), g.dateBox);
    m_date->setReadOnly(true);
    m_date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_date->setDisplayFormat(kDateFormat);
    // A date box shows its special text when it stands at its minimum. With kNoDate as the
    // minimum, a record without a date appears blank. The text is a space because an empty one
    // would turn the feature off.
    m_date->setMinimumDateTime(kNoDate);
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_date->setDateTime(QDateTime::currentDateTime());

    // Created last, since it is given the finished form and tree. It shares m_shown with the page,
    // and its two signals are passed on as the page's own.
    m_revisions = new RevisionPanel(page, form, layout, m_database, *m_tree, m_shown);
    connect(m_revisions, &RevisionPanel::amendRequested, this, &RecordPage::amendRequested);
    connect(m_revisions, &RevisionPanel::examinationSigned, this, &RecordPage::examinationSigned);
}

RecordTreeModel* RecordPage::treeModel() const
{
    return m_tree->treeModel();
}

// The revision panel is told of the change before the tree is built, and likewise before it is
// emptied in clearTree().
void RecordPage::buildTree()
{
    m_revisions->databaseChanged();
    m_tree->build();
}

void RecordPage::clearTree()
{
    m_revisions->databaseChanged();
    m_tree->clear();
}

// Finds the shown record again by its key, since its number shifts when earlier records go: record
// 12 becomes 11 after one before it is deleted, with the key unchanged. Without a positive number
// the record is forgotten and the revision panel emptied, while the form keeps its text.
void RecordPage::followShownRecord()
{
    RowPlace place;
    if (m_shown.valid())
        m_tree->runOnTable([&](const ExamTable& table) { place = table.placeOfRow(m_shown.rowKey); });
    if (place.recordNumber > 0)
        m_shown.recordNumber = place.recordNumber;
    else
        m_shown.clear();
    if (!m_shown.valid())
        m_revisions->showNothing();
}

// Returns early when nothing is shown, so a refresh does not reset an already empty form or emit
// examinationShown() again.
void RecordPage::followRefreshedTree()
{
    if (!m_shown.valid())
        return;
    followShownRecord();
    if (!m_shown.valid())
        showEmpty();
}

void RecordPage::setTreeVisible(bool visible)
{
    m_tree->setVisible(visible);
}

void RecordPage::placeAddress(int addressKind)
{
    const AddressLayout a = recordAddressLayout(m_layout, addressKind);
    if (a.labelWidth == 0)
        return; // an unknown kind leaves the label as it was
    const RecordPageGeometry& g = recordPageGeometry(m_layout);
    // The caption comes from the kind's number, and the widths from the same kind, so the two
    // always match.
    m_addressLabel->setText(schema::addressKindText(addressKind));
    m_addressLabel->setGeometry(g.addressLabelLeft, g.headerTop, a.labelWidth, g.headerHeight);
    m_address->setGeometry(a.addressLeft, g.headerTop, a.addressWidth, g.headerHeight);
    m_departmentLabel->setGeometry(a.departmentLabelLeft, g.headerTop, 26, g.headerHeight);
    m_department->setGeometry(a.departmentLeft, g.headerTop, a.departmentWidth, g.headerHeight);
}

// In a shared table other workstations can move rows, so the node's key decides. Otherwise the
// position is enough. A missing table or a negative index reaches showRow() without a row and
// empties the form.
void RecordPage::showRecord(int itemIndex)
{
    ExamTable* table = m_database();
    if (table && table->shared() && itemIndex >= 0) {
        showNodeRecord(itemIndex, true);
        return;
    }
    showRow(table && itemIndex >= 0 ? table->row(itemIndex) : std::nullopt);
}

// Shows the record that the tree node at itemIndex stands for. With anyPlace true it is shown even
// if it has moved to another position; with false it is shown only if it still stands at
// itemIndex.
void RecordPage::showNodeRecord(int itemIndex, bool anyPlace)
{
    // Another workstation's deletion moves the later rows up, so the row
    // now at `itemIndex` may not be the one the node stands for: the row is
    // read by the node's key, and found elsewhere the tree is behind.
    // Read with the row's record number, on a worker: the window paints
    // while the server answers.
    const qint64 key = treeModel()->keyOf(itemIndex);
    // These are filled by reference from inside the call below and used right after it, so the
    // code depends on runOnTable() returning only once the reading is over.
    std::optional<TableRow> row;
    int recordNumber = 0;
    bool read = true;
    // A node without a key reads nothing. `read` stays true and `row` empty, so this is treated as
    // a row that is gone, not as a failed read.
    if (key > 0) {
        // The left side of && runs first, so `read` on the right already holds the result of
        // readRowsByKeys(). A failure of either call counts as a failed read.
        read = m_tree->runOnTable([&](const ExamTable& from) {
            read = from.readRowsByKeys(RowFields::Everything, {key}, [&](const TableRow& r) { row = r; });
            // The record number is looked up only for patient rows, as year, month or missing rows
            // end in an empty form.
            if (read && row && schema::isPatientImage(row->image))
                recordNumber = from.placeOfRow(row->key).recordNumber;
        }) && read;
    }
    // A failed read says nothing about whether the row exists, so the user is warned and the tree
    // is neither refreshed nor its selection dropped.
    if (!read) {
        m_tree->warnFailure(kRecordReadFailed, true);
        showEmpty();
        return;
    }
    // False for a vanished row and for a moved one. If three earlier rows were deleted elsewhere,
    // the node at 40 finds its row at 37: the tree is refreshed, and the record is shown only if
    // anyPlace is set.
    const bool inPlace = row && row->itemIndex == itemIndex;
    if (!inPlace) {
        m_tree->refreshSoon();
        if (!anyPlace)
            m_tree->setCurrentItem(-1);
    }
    if ((inPlace || anyPlace) && row && schema::isPatientImage(row->image))
        showPatient(*row, recordNumber);
    else
        showEmpty();
}

// The table is used without a null check because a row can only have come from an existing one.
void RecordPage::showRow(const std::optional<TableRow>& row)
{
    if (row && schema::isPatientImage(row->image))
        showPatient(*row, m_database()->placeOfRow(row->key).recordNumber);
    else
        showEmpty();
}

// Without a table the index is -1, which empties the form.
void RecordPage::showLastRecord()
{
    ExamTable* table = m_database();
    showRecord(table ? table->lastItemIndex() : -1);
}

// Selects the row in the tree, scrolls to it and shows its record. When the tree has no node for
// the index, the scrolling is skipped and the record is still asked for.
void RecordPage::revealRecord(int itemIndex)
{
    const QModelIndex index = treeModel()->indexOfItem(itemIndex);
    m_tree->setCurrentItem(itemIndex);
    if (index.isValid()) {
        m_tree->scrollTo(index);
        // A patient has nothing to expand; expanding it would mark its row.
        if (treeModel()->hasChildren(index))
            m_tree->expand(index);
    }
    // Which row the result meant is known only by its 项目索引: a node
    // there that stands for another row shows nothing.
    ExamTable* table = m_database();
    if (table && table->shared() && itemIndex >= 0)
        showNodeRecord(itemIndex, false);
    else
        showRecord(itemIndex);
}

// The shown record is noted first, because the revision panel refreshed further down shares it.
// The signal goes out last, when form, identifiers and panel already agree.
void RecordPage::showPatient(const TableRow& row, int recordNumber)
{
    m_shown.recordNumber = recordNumber;
    m_shown.itemName = row.itemName;
    m_shown.rowKey = row.key;

    const Examination& c = row.exam;
    m_name->setText(c.name);
    // A sex or age unit without a caption leaves the previous text standing; the plain fields are
    // overwritten even when empty.
    if (!c.sexCaption().isEmpty())
        m_sex->setText(c.sexCaption());
    m_age->setText(c.age);
    if (!c.ageUnitCaption().isEmpty())
        m_unit->setText(c.ageUnitCaption());
    placeAddress(c.addressKind);
    m_address->setText(c.address);
    m_department->setText(c.department);
    m_findings->setPlainText(c.findings);
    m_conclusion->setPlainText(c.conclusion);
    m_remark->setPlainText(c.remark);
    m_referrer->setText(c.referrer);
    m_examiner->setText(c.examiner);
    m_date->setDateTime(c.time.isValid() ? c.time.toDateTime() : kNoDate);
    m_picture->setPicture(jpeg::decode(c.picture));
    m_shownExam = c;
    // The compressed picture is dropped once decoded, so the kept copy stays small and
    // examinationShown() carries no picture; picture() returns the decoded image.
    m_shownExam.picture.clear();
    showIdentifiers();
    m_revisions->refresh();
    emit examinationShown(m_shownExam);
}

// Reads m_shownExam, so callers have to set that first.
void RecordPage::showIdentifiers()
{
    const Examination& c = m_shownExam;
    if (c.patientId.isEmpty() && c.accessionNumber.isEmpty()) {
        m_identifiers->clear();
        m_identifiers->setToolTip(QString());
        return;
    }
    // A line each, cut to the label; the whole of both on the hover.
    const QStringList lines = {QStringLiteral("患者编号 ") + c.patientId, QStringLiteral("检查单号 ") + c.accessionNumber};
    QStringList shown;
    // Cut to the label's width at this moment and not renewed when the label is resized. An
    // identifier that is missing still leaves its caption on its line, as long as the other one is
    // present.
    for (const QString& line : lines)
        shown << m_identifiers->fontMetrics().elidedText(line, Qt::ElideRight, m_identifiers->width());
    m_identifiers->setToolTip(lines.join(QLatin1Char('\n')));
    m_identifiers->setText(shown.join(QLatin1Char('\n')));
}

// Independent of the record: neither showPatient() nor showEmpty() touches this text, so the
// caller has to renew it.
void RecordPage::setSendStatus(const QString& text)
{
    m_sendStatus->setText(text);
}

QString RecordPage::sendStatus() const
{
    return m_sendStatus->text();
}

void RecordPage::setReportFontSize(int pointSize)
{
    // A point size must be above zero for QFont, so other values leave the boxes as they are.
    if (pointSize <= 0)
        return;
    for (QPlainTextEdit* box : {m_findings, m_conclusion, m_remark}) {
        // Works on a copy of each box's own font, so family and weight are kept and only the size
        // changes.
        QFont font = box->font();
        font.setPointSize(pointSize);
        box->setFont(font);
    }
}

void RecordPage::showEmpty()
{
    // The department and the labels keep what they show.
    for (QLineEdit* box : {m_name, m_sex, m_age, m_address, m_referrer, m_examiner})
        box->clear();
    for (QPlainTextEdit* box : {m_findings, m_conclusion, m_remark})
        box->clear();
    // An empty form shows the current time, unlike a record without a date, whose box is blank.
    m_date->setDateTime(QDateTime::currentDateTime());
    m_picture->clear();
    // Reset before showIdentifiers(), which then clears its label and tooltip. Listeners of the
    // signal below receive an empty examination and so learn that nothing is shown.
    m_shownExam = Examination();
    showIdentifiers();
    m_revisions->showNothing();
    emit examinationShown(m_shownExam);
}

// These getters return what the form displays, not the stored record. After showEmpty(), for
// example, departmentText() still gives the last department.
QString RecordPage::nameText() const { return m_name->text(); }
QString RecordPage::sexText() const { return m_sex->text(); }
QString RecordPage::ageText() const { return m_age->text(); }
QString RecordPage::ageUnitText() const { return m_unit->text(); }
QString RecordPage::addressCaption() const { return m_addressLabel->text(); }
QString RecordPage::addressText() const { return m_address->text(); }
QString RecordPage::departmentText() const { return m_department->text(); }
QString RecordPage::findingsText() const { return m_findings->toPlainText(); }
QString RecordPage::conclusionText() const { return m_conclusion->toPlainText(); }
QString RecordPage::remarkText() const { return m_remark->toPlainText(); }
QString RecordPage::referrerText() const { return m_referrer->text(); }
QString RecordPage::examinerText() const { return m_examiner->text(); }
// For a record without a date this is kNoDate, a valid time, although the box looks blank.
QDateTime RecordPage::dateTime() const { return m_date->dateTime(); }
QImage RecordPage::picture() const { return m_picture->picture(); }

} // namespace wolan
