/*
 * Fetches the examinations scheduled for today from the hospital's worklist and fills the
 * examination header from the entry the doctor picks. The button or F6 starts query(), whose
 * worker thread does the network call and posts the answer back to the application's thread; there
 * showEntries() lists it and choose() writes the picked row into the header. choose() also keeps
 * the entry's identifiers together with its name, and identifiers() hands them out only while the
 * name box still holds that name. useSettings() shows or hides the way in.
 */
#include "dicom/widgets/worklist_panel.h"

#include "records/widgets/exam_header.h"
#include "window/widgets/hint_line.h"
#include "dicom/patient_age.h"
#include "dicom/dicom_settings.h"
#include "records/schema.h"
#include "window/widgets/place_control.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QThread>

namespace wolan {

namespace {

struct WorklistGeometry {
    QRect label, button;
};

// In the header's third row, left of "新建".
const WorklistGeometry& worklistGeometry(Layout layout)
{
    // The label ends just short of the button: 4 + 254 = 258 against 260 here, 4 + 340 = 344
    // against 348 in the large layout. Widening one means moving the other.
    static const WorklistGeometry small {QRect(4, 64, 254, 26), QRect(260, 64, 72, 26)};
    static const WorklistGeometry large {QRect(4, 68, 340, 28), QRect(348, 68, 86, 28)};
    return layout == Layout::Small ? small : large;
}

const QString kButtonHint =
    QStringLiteral("单击<工作列表>按钮或按F6键，从医院工作列表取今天预约的超声检查，选中后自动填写病人信息。");

// The order is that of the cells built in showEntries(), and the length sets the table's column
// count.
const QStringList kColumns = {
    QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("患者编号"),
    QStringLiteral("检查单号"), QStringLiteral("预约时间"), QStringLiteral("检查项目"), QStringLiteral("送检医师"),
};

// Any other value gives an empty text, which in choose() empties the sex box.
QString sexText(int sex)
{
    return sex == schema::Male ? QStringLiteral("男") : sex == schema::Female ? QStringLiteral("女") : QString();
}

// A negative unit means there is no age to show.
QString ageText(const dicom::PatientAge& age)
{
    return age.unit < 0 ? QString() : age.age + schema::ageUnitText(age.unit);
}

} // namespace

WorklistPanel::WorklistPanel(Workstation& workstation, ExamHeader& header, HintLine& hints, QWidget* canvas,
                             QObject* parent)
    : QObject(parent), m_ws(workstation), m_header(header), m_hints(hints)
{
    const Layout layout = workstation.layout;
    const WorklistGeometry& g = worklistGeometry(layout);
    m_label = place<QLabel>(layout, header.frame(), QStringLiteral("工作列表标识标签"), g.label);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_button = place<QPushButton>(layout, header.frame(), QStringLiteral("工作列表按钮"), g.button,
                                  QStringLiteral("工作列表"));
    m_hints.attach(m_button, kButtonHint);
    connect(m_button, &QPushButton::clicked, this, &WorklistPanel::query);
    // F6 works wherever the focus is on the diagnosis page.
    m_key = new QShortcut(QKeySequence(Qt::Key_F6), canvas);
    // Limits the key to the canvas and its children; the default context would take F6 in the
    // whole window.
    m_key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_key, &QShortcut::activated, this, &WorklistPanel::query);
    // Comes after the button and the shortcut are made, since it switches both.
    useSettings(DicomSettings::read(workstation.settings->file()));
    // A name typed over the filled one is another patient: the label says
    // the identifiers are no longer kept.
    connect(header.nameBox(), &QLineEdit::textChanged, this, &WorklistPanel::showIdentifiers);
}

WorklistPanel::~WorklistPanel()
{
    // The dialog's parent is the window, not this panel, so it would otherwise stay open after the
    // panel is gone.
    if (m_dialog)
        delete m_dialog;
}

void WorklistPanel::useSettings(const DicomSettings& settings)
{
    // Only whether a worklist is set counts here. Settings with a problem keep the button, and
    // query() answers with the hint.
    const bool available = settings.worklistSet();
    m_button->setVisible(available);
    m_key->setEnabled(available);
}

void WorklistPanel::query()
{
    // Disabling the button does not stop F6, so this flag is what keeps a second query from
    // starting.
    if (m_querying)
        return;
    const DicomSettings settings = DicomSettings::read(m_ws.settings->file());
    if (!settings.worklistSet() || !settings.problem().isEmpty()) {
        m_hints.setHint(kNotSet);
        return;
    }
    dicom::WorklistQuery q;
    q.ownAeTitle = settings.ownAeTitle;
    q.provider = settings.worklist();
    q.date = QDate::currentDate();
    q.charset = settings.nameCharset();
    m_querying = true;
    m_button->setEnabled(false);
    m_hints.setHint(kQuerying);
    // The query waits on the network on a worker; the window goes on.
    QPointer<WorklistPanel> self(this);
    // The worker gets its own copy of the query and only passes `self` on; the panel is touched
    // solely in the posted call, on the thread that owns it.
    QThread* worker = QThread::create([self, q] {
        const dicom::WorklistResult result = dicom::queryWorklist(q);
        QMetaObject::invokeMethod(qApp, [self, result] {
            if (!self)
                return;
            // Reset before the result is looked at, so that a failed query can be repeated.
            self->m_querying = false;
            self->m_button->setEnabled(true);
            if (!result.ok) {
                self->m_hints.setHint(result.error);
                return;
            }
            // Answers that could not be read are told beside the ones shown.
            if (result.entries.isEmpty())
                self->m_hints.setHint(result.error.isEmpty() ? kEmpty : result.error);
            else
                self->m_hints.setHint(result.error);
            if (!result.entries.isEmpty())
                self->showEntries(result.entries);
        }, Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Expects at least one entry, as query() ensures. Table rows are indexes into m_entries, so a
// dialog from an earlier query is deleted when the list is replaced.
void WorklistPanel::showEntries(const QList<dicom::WorklistEntry>& entries)
{
    m_entries = entries;
    if (m_dialog)
        delete m_dialog;
    QWidget* window = m_button->window();
    auto* dialog = new QDialog(window);
    m_dialog = dialog;
    dialog->setObjectName(QStringLiteral("工作列表对话框"));
    dialog->setWindowTitle(QStringLiteral("工作列表"));
    dialog->resize(860, 420);
    m_table = placeNamed<QTableWidget>(dialog, QStringLiteral("工作列表表格"), QRect(8, 8, 844, 360));
    m_table->setColumnCount(int(kColumns.size()));
    m_table->setHorizontalHeaderLabels(kColumns);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setRowCount(int(entries.size()));
    // The list shows ages as of today, while choose() reckons from the header's date box; the two
    // can differ when that box holds another day.
    const QDate today = QDate::currentDate();
    for (int row = 0; row < entries.size(); ++row) {
        const dicom::WorklistEntry& e = entries[row];
        const QStringList cells = {
            e.name, sexText(e.sex), ageText(dicom::ageOn(e.birthDate, today)), e.patientId, e.accessionNumber,
            e.scheduledStart.isValid() ? e.scheduledStart.toString(QStringLiteral("HH:mm")) : QString(),
            e.requestedProcedure, e.referringPhysician,
        };
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // With a row current from the start and "确定" the default button, Enter takes the first entry.
    m_table->selectRow(0);
    auto* ok = placeNamed<QPushButton>(dialog, QStringLiteral("工作列表确定按钮"), QRect(660, 380, 90, 30),
                                       QStringLiteral("确定"));
    auto* cancel = placeNamed<QPushButton>(dialog, QStringLiteral("工作列表取消按钮"), QRect(762, 380, 90, 30),
                                           QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_table && m_table->currentRow() >= 0)
            choose(m_table->currentRow());
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { choose(row); });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    m_table->setFocus();
}

void WorklistPanel::choose(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const dicom::WorklistEntry e = m_entries[row];
    const dicom::PatientAge age = dicom::ageOn(e.birthDate, m_header.dateBox()->date());
    // The identifiers and the name are set before the boxes, because changing the name box runs
    // showIdentifiers(), which compares against them.
    m_chosen = {};
    m_chosen.patientId = e.patientId;
    m_chosen.accessionNumber = e.accessionNumber;
    m_chosen.studyUid = e.studyInstanceUid;
    m_chosen.personName = e.personName;
    // Year, month and day without separators: 5 March 1980 becomes 19800305. An invalid date is
    // kept as an empty text.
    m_chosen.birthDate = e.birthDate.isValid() ? e.birthDate.toString(QStringLiteral("yyyyMMdd")) : QString();
    m_chosen.requestedProcedure = e.requestedProcedure;
    m_chosenName = schema::removeBlanks(e.name);
    // Every box the entry speaks to takes what it gives, and one it leaves
    // out is emptied: nothing of the patient before stays beside this one.
    m_header.nameBox()->setText(e.name);
    m_header.sexBox()->setText(sexText(e.sex));
    m_header.ageBox()->setText(age.age);
    if (age.unit >= 0)
        m_header.unitLabel()->setText(schema::ageUnitText(age.unit));
    m_header.departmentBox()->setCurrentText(e.department);
    m_header.referrerBox()->setCurrentText(e.referringPhysician);
    // Needed besides the textChanged connection: a second entry with the same name leaves the box
    // unchanged and sends no signal, yet its identifiers differ.
    showIdentifiers();
    // Closing deletes the dialog later, from the event loop, so this can run inside a click on the
    // dialog's own button.
    if (m_dialog)
        m_dialog->close();
    m_header.nameBox()->setFocus(Qt::OtherFocusReason);
    emit headerFilled();
}

// m_chosen itself survives a changed name: typing one more letter makes this return nothing, and
// removing that letter brings the identifiers back.
WorklistIdentifiers WorklistPanel::identifiers() const
{
    if (m_chosenName.isEmpty() || schema::removeBlanks(m_header.nameBox()->text()) != m_chosenName)
        return {};
    return m_chosen;
}

// Forgets the identifiers only; the header's boxes keep their contents.
void WorklistPanel::clear()
{
    m_chosen = {};
    m_chosenName.clear();
    showIdentifiers();
}

void WorklistPanel::showIdentifiers()
{
    // Goes through identifiers(), so the label shows just what a caller would get at this moment.
    const WorklistIdentifiers ids = identifiers();
    const QString text = ids.patientId.isEmpty() && ids.accessionNumber.isEmpty()
        ? QString()
        : QStringLiteral("患者编号 %1  检查单号 %2").arg(ids.patientId, ids.accessionNumber);
    // Long identifiers are cut to the row; the whole text on the hover.
    m_label->setToolTip(text);
    m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideRight, m_label->width()));
}

} // namespace wolan
