/*
 * Puts a group box on the settings page that sums up the stored DICOM settings in one line, with
 * buttons to edit them in a form and to test the peers. The settings file is the common source:
 * the summary, the form's first values and the test read it afresh, so text typed in the form
 * counts only after a successful save. Saving checks the settings, writes them, redraws the
 * summary and then emits saved. The test runs on a worker thread with its own copy of the settings
 * and posts the result back to the application's thread, where the widgets are updated.
 */
#include "dicom/widgets/dicom_settings_group.h"

#include "window/widgets/hint_line.h"
#include "window/widgets/settings_form.h"
#include "dicom/echo.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace wolan {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kUtf8Caption = QStringLiteral("UTF-8 (ISO_IR 192)");
const QString kGb18030Caption = QStringLiteral("GB18030");

// For example AE title "ARCHIVE", host "pacs" and port 104 give "ARCHIVE@pacs:104".
QString peerText(const QString& ae, const QString& host, int port)
{
    return QStringLiteral("%1@%2:%3").arg(ae, host).arg(port);
}

} // namespace

// Above the password group, the one strip of the page left free.
const DicomGroupGeometry& dicomGroupGeometry(Layout layout)
{
    // The last two numbers place the row inside the box and must fit its height: 18 + 22 = 40 of
    // 44 here, 24 + 28 = 52 of 60 in the large layout.
    static const DicomGroupGeometry small {QRect(48, 28, 892, 44), 18, 22};
    static const DicomGroupGeometry large {QRect(184, 34, 892, 60), 24, 28};
    return layout == Layout::Small ? small : large;
}

// Builds the row inside the group box, so its coordinates count from the box's corner: the summary
// spans 16 to 676, the buttons 690 to 776 and 790 to 876, within the box's width of 892 in both
// layouts.
DicomSettingsGroup::DicomSettingsGroup(Workstation& workstation, QWidget* settingsPage, HintLine& hints)
    : QObject(settingsPage), m_ws(workstation)
{
    const Layout layout = workstation.layout;
    const DicomGroupGeometry& g = dicomGroupGeometry(layout);
    m_group = place<QGroupBox>(layout, settingsPage, QStringLiteral("DICOM分组框"), g.group, QStringLiteral("DICOM"));
    m_summary = place<QLabel>(layout, m_group, QStringLiteral("DICOM状态标签"), QRect(16, g.rowTop, 660, g.rowHeight));
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit = place<QPushButton>(layout, m_group, QStringLiteral("DICOM设置按钮"),
                                QRect(690, g.rowTop, 86, g.rowHeight), QStringLiteral("设置"));
    m_test = place<QPushButton>(layout, m_group, QStringLiteral("测试连接按钮"),
                                QRect(790, g.rowTop, 86, g.rowHeight), QStringLiteral("测试连接"));
    hints.attach(m_edit, QStringLiteral("单击<设置>按钮填写本机AE、工作列表服务器和PACS。不填工作列表和PACS则不使用DICOM。"));
    hints.attach(m_test, QStringLiteral("单击<测试连接>按钮向工作列表服务器和PACS各发送一次DICOM连接测试（C-ECHO）。"));
    connect(m_edit, &QPushButton::clicked, this, &DicomSettingsGroup::openForm);
    connect(m_test, &QPushButton::clicked, this, &DicomSettingsGroup::test);
    // Comes last because it writes into m_summary and measures that label's width.
    showSummary();
}

// The form is opened on the window, not on this object, so it is deleted here; its save button
// works through this object's members.
DicomSettingsGroup::~DicomSettingsGroup()
{
    if (m_form)
        delete m_form;
}

// Shows what is stored, not what the form holds. It also serves to put the normal text back after
// a test has replaced it.
void DicomSettingsGroup::showSummary()
{
    const DicomSettings s = DicomSettings::read(m_ws.settings->file());
    if (!s.worklistSet() && !s.archiveSet()) {
        m_summary->setText(QStringLiteral("未设置工作列表和PACS，不使用DICOM。"));
        return;
    }
    QStringList parts {QStringLiteral("本机 ") + s.ownAeTitle};
    if (s.worklistSet())
        parts << QStringLiteral("工作列表 ") + peerText(s.worklistAeTitle, s.worklistHost, s.worklistPort);
    if (s.archiveSet())
        parts << QStringLiteral("PACS ") + peerText(s.archiveAeTitle, s.archiveHost, s.archivePort);
    // Cut to the label's width, whole text on the hover.
    const QString text = parts.join(QStringLiteral("　"));
    m_summary->setToolTip(text);
    // Elided against the label's present width, so a layout change that resizes the label needs
    // the text set again.
    m_summary->setText(m_summary->fontMetrics().elidedText(text, Qt::ElideRight, m_summary->width()));
}

void DicomSettingsGroup::openForm()
{
    QDialog* form = settingsform::open(m_form, m_group->window(), QStringLiteral("DICOM设置对话框"),
                                       QStringLiteral("DICOM设置"), QSize(600, 218));
    // Without a new dialog nothing below runs, so no second set of boxes is made and the box
    // members keep their values.
    if (!form)
        return;
    const auto label = [form](const QString& text, const QString& name, int x, int row, int width) {
        settingsform::label(form, text, name, x, row, width);
    };
    const auto box = [form](const QString& name, int x, int row, int width) {
        return settingsform::onRow<QLineEdit>(form, name, x, row, width);
    };
    // Builds the three boxes of one peer and hands them back through the pointers, so the worklist
    // and the archive share one layout. Object names are the prefix plus a fixed ending, so the
    // two prefixes must differ.
    const auto peerRow = [&](const QString& caption, const QString& prefix, int row, QLineEdit** ae,
                             QLineEdit** host, QLineEdit** port) {
        label(caption, prefix + QStringLiteral("标签"), 12, row, 64);
        label(QStringLiteral("AE"), prefix + QStringLiteral("AE标签"), 80, row, 24);
        *ae = box(prefix + QStringLiteral("AE编辑框"), 106, row, 130);
        (*ae)->setMaxLength(16);
        label(QStringLiteral("主机"), prefix + QStringLiteral("主机标签"), 246, row, 36);
        *host = box(prefix + QStringLiteral("主机编辑框"), 284, row, 170);
        label(QStringLiteral("端口"), prefix + QStringLiteral("端口标签"), 464, row, 36);
        *port = box(prefix + QStringLiteral("端口编辑框"), 502, row, 86);
        (*port)->setValidator(new QIntValidator(1, 65535, *port));
    };

    label(QStringLiteral("本机AE"), QStringLiteral("本机AE标签"), 12, 0, 64);
    m_ownAe = box(QStringLiteral("本机AE编辑框"), 106, 0, 130);
    // A DICOM AE title has at most 16 characters.
    m_ownAe->setMaxLength(16);
    label(QStringLiteral("字符集"), QStringLiteral("字符集标签"), 246, 0, 36);
    m_charset = settingsform::onRow<QComboBox>(form, QStringLiteral("字符集组合框"), 284, 0, 170);
    // The order matters: index 0 is UTF-8 and index 1 is GB18030, both when the box is filled
    // below and when shown() reads it.
    m_charset->addItems({kUtf8Caption, kGb18030Caption});
    peerRow(QStringLiteral("工作列表"), QStringLiteral("工作列表"), 1, &m_worklistAe, &m_worklistHost, &m_worklistPort);
    peerRow(QStringLiteral("PACS"), QStringLiteral("PACS"), 2, &m_archiveAe, &m_archiveHost, &m_archivePort);
    label(QStringLiteral("UID根"), QStringLiteral("UID根标签"), 12, 3, 64);
    m_uidRoot = box(QStringLiteral("UID根编辑框"), 106, 3, 170);
    // A DICOM UID has at most 64 characters, so a root of 40 leaves 24 for the part that follows
    // it.
    m_uidRoot->setMaxLength(40);
    m_uidRoot->setPlaceholderText(QStringLiteral("可不填"));
    label(QStringLiteral("编号前缀"), QStringLiteral("患者编号前缀标签"), 284, 3, 64);
    m_patientIdPrefix = box(QStringLiteral("患者编号前缀编辑框"), 350, 3, 238);
    m_patientIdPrefix->setMaxLength(16);
    m_patientIdPrefix->setPlaceholderText(QStringLiteral("不填即本机AE"));
    m_commitment = settingsform::onRow<QCheckBox>(form, QStringLiteral("存储确认复选框"), 12, 4, 230,
                                                  QStringLiteral("PACS提供存储确认"));
    label(QStringLiteral("本机确认端口"), QStringLiteral("存储确认端口标签"), 284, 4, 96);
    m_commitmentPort = box(QStringLiteral("存储确认端口编辑框"), 384, 4, 86);
    m_commitmentPort->setValidator(new QIntValidator(1, 65535, m_commitmentPort));
    auto* ok = placeNamed<QPushButton>(form, QStringLiteral("DICOM保存按钮"), QRect(406, 184, 86, 26), QStringLiteral("保存"));
    auto* cancel =
        placeNamed<QPushButton>(form, QStringLiteral("DICOM取消按钮"), QRect(502, 184, 86, 26), QStringLiteral("取消"));
    ok->setDefault(true);
    // The form closes only when save() succeeds; after a refused or failed save it stays open with
    // the typed text. m_form is tested again because save() shows messages and emits a signal
    // before it returns.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save() && m_form)
            m_form->close();
    });
    connect(cancel, &QPushButton::clicked, form, &QDialog::close);

    const DicomSettings s = DicomSettings::read(m_ws.settings->file());
    m_ownAe->setText(s.ownAeTitle);
    m_charset->setCurrentIndex(s.gb18030() ? 1 : 0);
    m_uidRoot->setText(s.uidRoot);
    m_patientIdPrefix->setText(s.patientIdPrefix);
    m_worklistAe->setText(s.worklistAeTitle);
    m_worklistHost->setText(s.worklistHost);
    // An unset port, stored as 0, shows as an empty box, which shown() turns back into 0, so
    // opening and saving leaves it unset.
    m_worklistPort->setText(s.worklistPort > 0 ? QString::number(s.worklistPort) : QString());
    m_archiveAe->setText(s.archiveAeTitle);
    m_archiveHost->setText(s.archiveHost);
    m_archivePort->setText(s.archivePort > 0 ? QString::number(s.archivePort) : QString());
    m_commitment->setChecked(s.storageCommitment);
    m_commitmentPort->setText(s.commitmentPort > 0 ? QString::number(s.commitmentPort) : QString());
    form->show();
    m_ownAe->setFocus();
}

// Gives the settings as the form would store them, or the stored ones when no form exists. With a
// form, the stored settings are read first and the form's fields laid over them.
DicomSettings DicomSettingsGroup::shown() const
{
    if (!m_form)
        return DicomSettings::read(m_ws.settings->file());
    // The range is checked again because the validator lets unfinished input such as an empty box
    // or "0" stand. "104" gives 104; an empty box, "0" or anything that is no number gives 0,
    // meaning not set.
    const auto port = [](const QLineEdit* box) {
        bool ok = false;
        const int value = box->text().trimmed().toInt(&ok);
        return ok && value >= 1 && value <= 65535 ? value : 0;
    };
    // What the form does not show (Utf8ForSplitNames) is kept as stored.
    DicomSettings s = DicomSettings::read(m_ws.settings->file());
    s.ownAeTitle = m_ownAe->text().trimmed();
    s.charset = m_charset->currentIndex() == 1 ? dicomsettings::kGb18030 : dicomsettings::kUtf8;
    s.uidRoot = m_uidRoot->text().trimmed();
    s.patientIdPrefix = m_patientIdPrefix->text().trimmed();
    s.worklistAeTitle = m_worklistAe->text().trimmed();
    s.worklistHost = m_worklistHost->text().trimmed();
    s.worklistPort = port(m_worklistPort);
    s.archiveAeTitle = m_archiveAe->text().trimmed();
    s.archiveHost = m_archiveHost->text().trimmed();
    s.archivePort = port(m_archivePort);
    s.storageCommitment = m_commitment->isChecked();
    s.commitmentPort = port(m_commitmentPort);
    return s;
}

// Returns true only once the settings are written. A problem found by the check stops it before
// the file is touched, and either failure is told to the user here, so callers need no message of
// their own.
bool DicomSettingsGroup::save()
{
    // Messages belong to the form while there is one, otherwise to the main window.
    QWidget* parent = m_form ? static_cast<QWidget*>(m_form) : m_group->window();
    const DicomSettings s = shown();
    if (const QString problem = s.problem(); !problem.isEmpty()) {
        UserDialogs::current().message(parent, kTitle, problem, UserDialogs::Icon::Information);
        return false;
    }
    if (!s.write(m_ws.settings->file())) {
        UserDialogs::current().message(parent, kTitle, QStringLiteral("保存DICOM设置失败。"), UserDialogs::Icon::Warning);
        return false;
    }
    // Must follow the write, since the summary is read back from the file. Receivers of saved then
    // find the file and the summary already up to date.
    showSummary();
    emit saved(s);
    return true;
}

// Tests the stored settings; changes typed in an open form but not yet saved are not used.
void DicomSettingsGroup::test()
{
    // Holds from the start of a test until its result is delivered, so a call that does not come
    // through the disabled button cannot start a second worker.
    if (m_testing)
        return;
    const DicomSettings s = DicomSettings::read(m_ws.settings->file());
    QWidget* parent = m_group->window();
    if (!s.worklistSet() && !s.archiveSet()) {
        const QString outcome = QStringLiteral("未设置工作列表和PACS，请先单击<设置>按钮填写。");
        UserDialogs::current().message(parent, kTitle, outcome, UserDialogs::Icon::Information);
        return;
    }
    m_testing = true;
    m_test->setEnabled(false);
    m_summary->setText(QStringLiteral("正在测试连接…"));
    // Both echoes run on a worker: a peer that does not answer holds it
    // for the timeout, never the window.
    QPointer<DicomSettingsGroup> self(this);
    // The settings are captured by value, so the worker reads neither the file nor a widget. It
    // only carries self along; the pointer is looked at later, on the application's thread.
    QThread* worker = QThread::create([self, s] {
        // Makes one line of the result. A peer that is not set is reported as such without being
        // contacted. The two echoes run one after the other, so two silent peers cost the sum of
        // both waits.
        const auto one = [&](const QString& caption, bool set, const dicom::Peer& peer) {
            if (!set)
                return caption + QStringLiteral("：未设置");
            const dicom::EchoResult result = dicom::echo(s.ownAeTitle, peer);
            return caption + (result.ok ? QStringLiteral("：连接成功") : QStringLiteral("：") + result.message);
        };
        const QString outcome = one(QStringLiteral("工作列表"), s.worklistSet(), s.worklist()) + QLatin1Char('\n')
            + one(QStringLiteral("PACS"), s.archiveSet(), s.archive());
        // Posted to the application object, not to this group, which may be destroyed while the
        // echoes run. The call runs on the thread where widgets live, so testing self there cannot
        // race with the group's deletion.
        QMetaObject::invokeMethod(qApp, [self, outcome] {
            if (!self)
                return;
            // The flag, button and summary are restored before the message appears, so the group
            // is usable again however long the message stays open.
            self->m_testing = false;
            self->m_test->setEnabled(true);
            self->showSummary();
            UserDialogs::current().message(self->m_group->window(), kTitle, outcome, UserDialogs::Icon::Information);
        }, Qt::QueuedConnection);
    });
    // The thread object has no parent and deletes itself once it has finished. The connection is
    // made before start() so that a quick end is not missed.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace wolan
