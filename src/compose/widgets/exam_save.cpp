#include "compose/widgets/exam_save.h"

#include "records/widgets/exam_header.h"
#include "compose/widgets/organ_panel.h"
#include "preferences/widgets/reference_list_combos.h"
#include "compose/widgets/report_boxes.h"
#include "records/widgets/record_page.h"
#include "records/record_saving.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"
#include "records/widgets/revision_reason_dialog.h"
#include "records/schema.h"
#include "records/table_job.h"
#include "platform/server_store.h"
#include "window/widgets/user_dialogs.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wolan {

ExamSave::ExamSave(Workstation& workstation, ExamHeader& header, ReportBoxes& reports, OrganPanel& organs,
                   RecordPage& recordPage, ReferenceListCombos& lists, QObject* parent)
    : QObject(parent), m_ws(workstation), m_header(header), m_reports(reports), m_organs(organs),
      m_recordPage(recordPage), m_lists(lists), m_examId(newExaminationId())
{
    connect(header.saveButton(), &QPushButton::clicked, this, [this] { save(); });
    connect(header.saveButton(), &QWidget::customContextMenuRequested, this, &ExamSave::resetCaption);
    connect(header.newButton(), &QPushButton::clicked, this, [this] { newExamination(false); });
    connect(header.newButton(), &QWidget::customContextMenuRequested, this, [this] { newExamination(true); });
    connect(&header, &ExamHeader::edited, this, &ExamSave::resetCaption);
    connect(&recordPage, &RecordPage::amendRequested, this, &ExamSave::startAmending);
}

Examination ExamSave::collect() const
{
    if (m_amendKey)
        return amendedExamination();
    Examination exam = pageExamination();
    if (m_identify)
        m_identify(exam);
    exam.examId = m_examId;
    return exam;
}

Examination ExamSave::pageExamination() const
{
    Examination exam;
    exam.name = m_header.nameBox()->text();
    exam.setSexCaption(m_header.sexBox()->text());
    exam.age = m_header.ageBox()->text();
    exam.setAgeUnitCaption(m_header.unitLabel()->text());
    exam.setAddressCaption(m_header.addressLabel()->text());
    exam.address = m_header.addressBox()->text();
    exam.department = m_header.departmentBox()->currentText();
    exam.referrer = m_header.referrerBox()->currentText();
    exam.examiner = m_header.examinerBox()->currentText();
    exam.findings = m_reports.text(ReportBoxes::Findings);
    exam.conclusion = m_reports.text(ReportBoxes::Conclusion);
    exam.remark = m_reports.text(ReportBoxes::Remark);
    exam.time = m_header.dateBox()->dateTime();
    return exam;
}

QString ExamSave::sexBoxText() const
{
    return m_header.sexBox()->text();
}

bool ExamSave::save()
{
    if (m_amendKey)
        return saveAmendment();
    setCaption(kFailed);
    const std::shared_ptr<ExamTable> table = m_ws.examinationDatabase;
    if (!table)
        return false;
    const QImage canvas = m_canvas ? m_canvas() : QImage();
    const Examination exam = collect();
    const PictureFiles files {m_ws.paths.tempBitmap, m_ws.paths.tempJpeg};
    SaveOutcome outcome;
    QString error;
    if (table->shared()) {
        // The server may be slow or out of reach: the save waits on a
        // worker, and the window goes on painting and says it is saving.
        QPushButton* button = m_header.saveButton();
        setCaption(kSaving);
        button->setEnabled(false);
        const bool ran = TableJob::run(table, [&](ExamTable& worked) {
            outcome = saveExamination(worked, exam, canvas, files);
            error = worked.lastError();
        });
        button->setEnabled(true);
        setCaption(kFailed);
        if (!ran)
            return false;
    } else {
        outcome = saveExamination(*table, exam, canvas, files);
        error = table->lastError();
    }
    // A save that did not finish left nothing in the table; the caption says
    // so. The page keeps everything, so that the same save can be made again.
    QWidget* window = m_header.saveButton()->window();
    if (!outcome.rows.ok) {
        if (error == kConnectionLost)
            UserDialogs::current().message(window, QStringLiteral("提示"), kSaveInterrupted, UserDialogs::Icon::Warning);
        else if (error == kChangesBusy)
            UserDialogs::current().message(window, QStringLiteral("提示"), kChangesBusy, UserDialogs::Icon::Warning);
        return false;
    }

    const int patientItem = showInTree(outcome.rows);
    m_recordPage.showRecord(patientItem);

    const Examination& stored = outcome.stored;
    const LearnedNames learned = m_lists.lists().learn(stored.department, stored.referrer, stored.examiner);
    if (learned.department)
        m_lists.departmentAdded(stored.department);
    if (learned.referrer)
        m_lists.referrerAdded(stored.department, stored.referrer);
    if (learned.examiner)
        m_lists.examinerAdded(stored.examiner);

    m_savedTexts = pageTexts();
    setCaption(kSaved);
    // A save answered at once makes the page a new examination for the next
    // click, as ever; one found stored (after a lost answer, or by a second
    // click meanwhile) keeps its identity, so clicking again stores nothing more.
    if (!outcome.rows.existing)
        m_examId = newExaminationId();
    if (outcome.rows.recovered)
        UserDialogs::current().message(window, QStringLiteral("提示"), kStoredDespiteLoss,
                                       UserDialogs::Icon::Information);
    emit saved(patientItem);
    return true;
}

int ExamSave::showInTree(const AppendedRows& rows)
{
    using namespace schema;
    RecordTreeView* tree = m_recordPage.tree();
    RecordTreeModel* model = tree->treeModel();
    const ExamTable* table = m_ws.examinationDatabase.get();
    // A save that found its examination stored already appended nothing:
    // the tree catches up with the table and the stored row is made current.
    if (rows.existing) {
        if (table->shared())
            tree->refresh();
        else if (model->nodeCount() != table->rowCount())
            m_recordPage.buildTree();
        const int patient = table->placeOfRow(rows.patientKey).itemIndex;
        tree->setCurrentItem(patient);
        return patient;
    }
    const int first = rows.yearIndex >= 0 ? rows.yearIndex : rows.monthIndex >= 0 ? rows.monthIndex : rows.patientIndex;
    // The tree mirrors the table row for row; should it not (never built),
    // it is built anew from the table. On a department database it may be
    // behind what other workstations did: it catches up, keeping the
    // folders open, and the new rows are found by key.
    if (table->shared() && treeBehind(first)) {
        tree->refresh();
        const int patient = table->placeOfRow(rows.patientKey).itemIndex;
        tree->setCurrentItem(patient);
        return patient;
    }
    if (model->nodeCount() != first) {
        m_recordPage.buildTree();
    } else {
        const QDate date = m_header.dateBox()->date();
        if (rows.yearIndex >= 0)
            model->appendItem(-1, yearText(date), FolderImage, FolderSelectedImage, rows.yearKey);
        if (rows.monthIndex >= 0) {
            int year = rows.yearIndex;
            if (year < 0) {
                const std::optional<TableRow> month = table->row(rows.monthIndex, RowFields::Tree);
                year = month ? month->parentIndex : -1;
            }
            model->appendItem(year, monthText(date), FolderImage, FolderSelectedImage, rows.monthKey);
        }
        const QString name = m_header.nameBox()->text();
        const bool male = collect().sex == Male;
        model->appendItem(rows.parentIndex, patientNodeText(date, name), male ? MaleImage : FemaleImage,
                          male ? MaleSelectedImage : FemaleSelectedImage, rows.patientKey);
    }
    tree->setCurrentItem(rows.patientIndex);
    return rows.patientIndex;
}

bool ExamSave::treeBehind(int firstAppended) const
{
    // Rows are added only at the end and removed only as whole subtrees,
    // so a tree of as many rows whose last one is the table's last before
    // the new rows has missed nothing.
    const RecordTreeModel* model = m_recordPage.treeModel();
    if (model->nodeCount() != firstAppended)
        return true;
    if (firstAppended == 0)
        return false;
    const std::optional<TableRow> last = m_ws.examinationDatabase->row(firstAppended - 1, RowFields::Tree);
    return !last || last->key != model->keyOf(firstAppended - 1);
}

void ExamSave::newExamination(bool withPicture)
{
    stopAmending();
    m_examId = newExaminationId();
    m_organs.clearSelection();
    if (m_clearPictures)
        m_clearPictures(withPicture);
    m_header.clearPatient();
    for (ReportBoxes::Box box : {ReportBoxes::Findings, ReportBoxes::Conclusion, ReportBoxes::Remark})
        m_reports.setText(box, QString());
    m_savedTexts.clear();
    setCaption(kReady);
    emit cleared();
    m_header.nameBox()->setFocus(Qt::OtherFocusReason);
    if (withPicture && m_grab)
        m_grab();
}

void ExamSave::startAmending(qint64 key, const Examination& stored, const QString& reason)
{
    if (key <= 0)
        return;
    if (unsavedChanges()
        && !UserDialogs::current().ask(m_header.saveButton()->window(), QStringLiteral("提示"), kDropUnsaved))
        return;
    m_amendKey = key;
    m_amendBase = stored;
    m_amendReason = reason;
    // The page shows the stored examination and nothing of the one before:
    // no organ chosen, no worklist entry, the stored picture alone.
    m_organs.clearSelection();
    emit cleared();
    m_header.showStored(stored);
    m_header.setDateLocked(true);
    for (auto [box, text] : {std::pair{ReportBoxes::Findings, &stored.findings},
                             std::pair{ReportBoxes::Conclusion, &stored.conclusion},
                             std::pair{ReportBoxes::Remark, &stored.remark}})
        m_reports.setText(box, *text);
    if (m_clearPictures)
        m_clearPictures(false);
    if (m_loadPicture && !stored.picture.isEmpty())
        m_loadPicture(stored.picture);
    m_amendPictures = m_pictureState ? m_pictureState() : QList<QByteArray>();
    m_amendTexts = pageTexts();
    m_savedTexts = m_amendTexts;
    setCaption(kReady);
    emit amendStarted();
}

void ExamSave::stopAmending()
{
    if (!std::exchange(m_amendKey, 0))
        return;
    m_amendBase = Examination();
    m_amendTexts.clear();
    m_amendPictures.clear();
    m_amendReason.clear();
    m_header.setDateLocked(false);
    m_header.dateBox()->setDateTime(QDateTime::currentDateTime());
    // The address label goes back to the kind the settings choose.
    m_header.setAddressCaption(m_ws.settings->addressLabel());
}

Examination ExamSave::amendedExamination() const
{
    // Only what the doctor changed is taken from the page: a code stored as
    // not given stays so, and the time and identifiers stay as stored.
    Examination exam = m_amendBase;
    const Examination page = pageExamination();
    const QStringList now = pageTexts();
    const auto changed = [&](int i) { return i < m_amendTexts.size() && now[i] != m_amendTexts[i]; };
    if (changed(0))
        exam.name = page.name;
    if (changed(1))
        exam.sex = page.sex;
    if (changed(2))
        exam.age = page.age;
    if (changed(3))
        exam.ageUnit = page.ageUnit;
    if (changed(4))
        exam.addressKind = page.addressKind;
    if (changed(5))
        exam.address = page.address;
    if (changed(6))
        exam.department = page.department;
    if (changed(7))
        exam.referrer = page.referrer;
    if (changed(8))
        exam.examiner = page.examiner;
    if (changed(9))
        exam.findings = page.findings;
    if (changed(10))
        exam.conclusion = page.conclusion;
    if (changed(11))
        exam.remark = page.remark;
    return exam;
}

bool ExamSave::saveAmendment()
{
    setCaption(kFailed);
    const std::shared_ptr<ExamTable> table = m_ws.examinationDatabase;
    if (!table)
        return false;
    Examination exam = amendedExamination();
    // The picture as stored while the diagnosis picture is the one put
    // there; else the composition canvas now (none when it was cleared).
    const QList<QByteArray> pictures = m_pictureState ? m_pictureState() : QList<QByteArray>();
    if (!m_pictureState || pictures != m_amendPictures)
        exam.picture = recordPicture(m_canvas ? m_canvas() : QImage(), {m_ws.paths.tempBitmap, m_ws.paths.tempJpeg});
    QWidget* window = m_header.saveButton()->window();

    RevisionResult result;
    QString error;
    QString reason = m_amendReason;
    const auto amend = [&] {
        if (!table->shared()) {
            result = table->amend(m_amendKey, exam, reason);
            error = table->lastError();
            return true;
        }
        QPushButton* button = m_header.saveButton();
        setCaption(kSaving);
        button->setEnabled(false);
        const bool ran = TableJob::run(table, [&](ExamTable& worked) {
            result = worked.amend(m_amendKey, exam, reason);
            error = worked.lastError();
        });
        button->setEnabled(true);
        setCaption(kFailed);
        return ran;
    };
    if (!amend())
        return false;
    // Signed meanwhile (or the reason not known yet): asked once, then
    // tried again; "取消" stores nothing.
    if (!result.ok && result.needsReason) {
        if (!RevisionReasonDialog::ask(window, &reason)) {
            setCaption(kReady);
            return false;
        }
        if (!amend())
            return false;
    }
    if (!result.ok) {
        if (result.refused)
            UserDialogs::current().message(window, QStringLiteral("提示"), result.error, UserDialogs::Icon::Warning);
        else if (error == kConnectionLost)
            UserDialogs::current().message(window, QStringLiteral("提示"), kSaveInterrupted, UserDialogs::Icon::Warning);
        else if (error == kChangesBusy)
            UserDialogs::current().message(window, QStringLiteral("提示"), kChangesBusy, UserDialogs::Icon::Warning);
        return false;
    }

    const int item = showAmendedInTree(result.itemIndex);
    m_recordPage.showRecord(item);
    const LearnedNames learned = m_lists.lists().learn(schema::removeBlanks(exam.department),
                                                       schema::removeBlanks(exam.referrer),
                                                       schema::removeBlanks(exam.examiner));
    if (learned.department)
        m_lists.departmentAdded(schema::removeBlanks(exam.department));
    if (learned.referrer)
        m_lists.referrerAdded(schema::removeBlanks(exam.department), schema::removeBlanks(exam.referrer));
    if (learned.examiner)
        m_lists.examinerAdded(schema::removeBlanks(exam.examiner));
    // A further "记录备案" corrects the examination again, from what is
    // stored now; the reason went with this amendment.
    m_amendBase = exam;
    m_amendTexts = pageTexts();
    m_amendPictures = pictures;
    m_amendReason.clear();
    m_savedTexts = m_amendTexts;
    setCaption(kSaved);
    emit amended(item);
    return true;
}

int ExamSave::showAmendedInTree(int itemIndex)
{
    RecordTreeView* tree = m_recordPage.tree();
    RecordTreeModel* model = tree->treeModel();
    // The node is found by its key: on a department database other rooms'
    // deletions may have moved the row, and the tree then catches up.
    std::optional<TableRow> row;
    tree->runOnTable([&](const ExamTable& from) {
        from.readRowsByKeys(RowFields::Tree, {m_amendKey}, [&](const TableRow& r) { row = r; });
    });
    const int item = row ? row->itemIndex : itemIndex;
    if (item < 0)
        return -1;
    const qint64 nodeKey = model->keyOf(item);
    if (nodeKey != 0 && nodeKey != m_amendKey) {
        tree->refresh();
    } else if (row) {
        model->setText(item, row->itemName);
        model->setImages(item, row->image, row->selectedImage);
    }
    tree->setCurrentItem(item);
    return item;
}

QStringList ExamSave::pageTexts() const
{
    return {m_header.nameBox()->text(), m_header.sexBox()->text(), m_header.ageBox()->text(),
            m_header.unitLabel()->text(), m_header.addressLabel()->text(), m_header.addressBox()->text(),
            m_header.departmentBox()->currentText(), m_header.referrerBox()->currentText(),
            m_header.examinerBox()->currentText(), m_reports.text(ReportBoxes::Findings),
            m_reports.text(ReportBoxes::Conclusion), m_reports.text(ReportBoxes::Remark)};
}

bool ExamSave::unsavedChanges() const
{
    if (!m_savedTexts.isEmpty())
        return pageTexts() != m_savedTexts;
    if (!m_header.nameBox()->text().trimmed().isEmpty())
        return true;
    for (ReportBoxes::Box box : {ReportBoxes::Findings, ReportBoxes::Conclusion, ReportBoxes::Remark}) {
        if (!m_reports.text(box).trimmed().isEmpty())
            return true;
    }
    return false;
}

void ExamSave::resetCaption()
{
    setCaption(kReady);
}

QString ExamSave::caption() const
{
    return m_header.saveButton()->text();
}

void ExamSave::setCaption(const QString& caption)
{
    if (m_header.saveButton()->text() != caption)
        m_header.saveButton()->setText(caption);
}

} // namespace wolan
