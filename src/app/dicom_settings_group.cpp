/*
 * Builds the DICOM group's controls, carries their values to and from the settings file and tests
 * the connection to both peers. The constructor places the controls, fills them from the file and
 * only then connects the two buttons. Saving and testing both start from shown() and stop when
 * problem() returns a text, so a test uses what the boxes hold, saved or not. The echoes run on a
 * separate thread, and their outcome is queued back to the application's thread, which alone
 * touches the widgets.
 */
#include "app/dicom_settings_group.h"

#include "app/hint_line.h"
#include "dicom/echo.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace wolan {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kUtf8Caption = QStringLiteral("UTF-8 (ISO_IR 192)");
const QString kGb18030Caption = QStringLiteral("GB18030");

} // namespace

const DicomGroupGeometry& dicomGroupGeometry(Layout layout)
{
    // The three rows must end inside the group's height: here they start at 20, 50 and 80, and the
    // last ends at 104 of 112. In the large layout they start at 22, 54 and 86, ending at 112 of
    // 118.
    static const DicomGroupGeometry small {QRect(48, 430, 892, 112), 20, 30, 24};
    static const DicomGroupGeometry large {QRect(184, 600, 892, 118), 22, 32, 26};
    return layout == Layout::Small ? small : large;
}

DicomSettingsGroup::DicomSettingsGroup(Workstation& workstation, QWidget* settingsPage, HintLine& hints)
    : QObject(settingsPage), m_ws(workstation)
{
    const Layout layout = workstation.layout;
    const DicomGroupGeometry& g = dicomGroupGeometry(layout);
    m_group = place<QGroupBox>(layout, settingsPage, QStringLiteral("DICOM分组框"), g.group, QStringLiteral("DICOM"));

    // Rows count from 0: this workstation's own values, then the worklist provider, then the
    // archive.
    const auto rowTop = [&](int row) { return g.firstRowTop + row * g.rowStep; };
    const auto label = [&](const QString& text, const QString& name, int x, int row, int width) {
        auto* l = place<QLabel>(layout, m_group, name, QRect(x, rowTop(row), width, g.rowHeight), text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    const auto box = [&](const QString& name, int x, int row, int width) {
        return place<QLineEdit>(layout, m_group, name, QRect(x, rowTop(row), width, g.rowHeight));
    };
    // Builds one peer's row and hands the three boxes back through the pointers, so both peers
    // share the same columns and limits. The prefix keeps the object names of the two rows apart.
    // An AE title has at most 16 characters in DICOM, and the validator belongs to its port box
    // and goes with it.
    const auto peerRow = [&](const QString& caption, const QString& prefix, int row, QLineEdit** ae,
                             QLineEdit** host, QLineEdit** port) {
        label(caption, prefix + QStringLiteral("标签"), 16, row, 64);
        label(QStringLiteral("AE"), prefix + QStringLiteral("AE标签"), 84, row, 24);
        *ae = box(prefix + QStringLiteral("AE编辑框"), 110, row, 130);
        label(QStringLiteral("主机"), prefix + QStringLiteral("主机标签"), 252, row, 36);
        *host = box(prefix + QStringLiteral("主机编辑框"), 290, row, 170);
        label(QStringLiteral("端口"), prefix + QStringLiteral("端口标签"), 472, row, 36);
        *port = box(prefix + QStringLiteral("端口编辑框"), 510, row, 70);
        (*port)->setValidator(new QIntValidator(1, 65535, *port));
        (*ae)->setMaxLength(16);
    };

    label(QStringLiteral("本机AE"), QStringLiteral("本机AE标签"), 16, 0, 64);
    m_ownAe = box(QStringLiteral("本机AE编辑框"), 110, 0, 130);
    m_ownAe->setMaxLength(16);
    label(QStringLiteral("字符集"), QStringLiteral("字符集标签"), 252, 0, 36);
    m_charset = place<QComboBox>(layout, m_group, QStringLiteral("字符集组合框"),
                                 QRect(290, rowTop(0), 170, g.rowHeight));
    // The order matters: fill() and shown() take index 1 as GB18030 and index 0 as UTF-8.
    m_charset->addItems({kUtf8Caption, kGb18030Caption});
    label(QStringLiteral("UID根"), QStringLiteral("UID根标签"), 472, 0, 40);
    m_uidRoot = box(QStringLiteral("UID根编辑框"), 510, 0, 250);
    m_uidRoot->setMaxLength(40);
    peerRow(QStringLiteral("工作列表"), QStringLiteral("工作列表"), 1, &m_worklistAe, &m_worklistHost, &m_worklistPort);
    peerRow(QStringLiteral("PACS"), QStringLiteral("PACS"), 2, &m_archiveAe, &m_archiveHost, &m_archivePort);

    m_save = place<QPushButton>(layout, m_group, QStringLiteral("DICOM保存按钮"),
                                QRect(790, rowTop(0) - 2, 86, g.rowHeight + 4), QStringLiteral("保存"));
    m_test = place<QPushButton>(layout, m_group, QStringLiteral("测试连接按钮"),
                                QRect(790, rowTop(1) - 2, 86, g.rowHeight + 4), QStringLiteral("测试连接"));
    // Two lines, one per peer, beside the two peer rows.
    m_result = label(QString(), QStringLiteral("测试连接结果标签"), 596, 1, 186);
    // label() made this one row high; it is stretched over both peer rows, in the small layout
    // from 50 to 104 (30 + 24 high).
    m_result->setGeometry(QRect(596, rowTop(1), 186, g.rowStep + g.rowHeight));
    m_result->setWordWrap(true);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    hints.attach(m_test, QStringLiteral("单击<测试连接>按钮向工作列表服务器和PACS各发送一次DICOM连接测试（C-ECHO）。"));
    hints.attach(m_save, QStringLiteral("单击<保存>按钮保存DICOM设置。不填工作列表和PACS则不使用DICOM。"));

    fill(DicomSettings::read(m_ws.settings->file()));
    connect(m_save, &QPushButton::clicked, this, &DicomSettingsGroup::save);
    connect(m_test, &QPushButton::clicked, this, &DicomSettingsGroup::test);
}

DicomSettingsGroup::~DicomSettingsGroup() = default;

void DicomSettingsGroup::fill(const DicomSettings& s)
{
    m_ownAe->setText(s.ownAeTitle);
    m_charset->setCurrentIndex(s.gb18030() ? 1 : 0);
    m_uidRoot->setText(s.uidRoot);
    m_worklistAe->setText(s.worklistAeTitle);
    m_worklistHost->setText(s.worklistHost);
    // Port 0 means none is set and shows as an empty box, which shown() reads back as 0.
    m_worklistPort->setText(s.worklistPort > 0 ? QString::number(s.worklistPort) : QString());
    m_archiveAe->setText(s.archiveAeTitle);
    m_archiveHost->setText(s.archiveHost);
    m_archivePort->setText(s.archivePort > 0 ? QString::number(s.archivePort) : QString());
}

DicomSettings DicomSettingsGroup::shown() const
{
    // The validator lets unfinished input stand, such as an empty box, so the range is checked
    // again here. Text that is no number, or a value such as 70000, becomes 0.
    const auto port = [](const QLineEdit* box) {
        bool ok = false;
        const int value = box->text().trimmed().toInt(&ok);
        return ok && value >= 1 && value <= 65535 ? value : 0;
    };
    DicomSettings s;
    s.ownAeTitle = m_ownAe->text().trimmed();
    // Every index but 1 gives UTF-8, also the -1 of a box with no selection.
    s.charset = m_charset->currentIndex() == 1 ? dicomsettings::kGb18030 : dicomsettings::kUtf8;
    s.uidRoot = m_uidRoot->text().trimmed();
    s.worklistAeTitle = m_worklistAe->text().trimmed();
    s.worklistHost = m_worklistHost->text().trimmed();
    s.worklistPort = port(m_worklistPort);
    s.archiveAeTitle = m_archiveAe->text().trimmed();
    s.archiveHost = m_archiveHost->text().trimmed();
    s.archivePort = port(m_archivePort);
    return s;
}

void DicomSettingsGroup::save()
{
    QWidget* parent = m_group->window();
    const DicomSettings s = shown();
    // Checked before the write, so values with a problem never reach the file and the boxes keep
    // what was typed.
    if (const QString problem = s.problem(); !problem.isEmpty()) {
        UserDialogs::current().message(parent, kTitle, problem, UserDialogs::Icon::Information);
        return;
    }
    if (!s.write(m_ws.settings->file())) {
        UserDialogs::current().message(parent, kTitle, QStringLiteral("保存DICOM设置失败。"), UserDialogs::Icon::Warning);
        return;
    }
    m_result->setText(QStringLiteral("DICOM设置已保存。"));
    // Reached only after a successful write, so listeners can rely on these values being stored.
    emit saved(s);
}

void DicomSettingsGroup::test()
{
    // One test at a time: the flag stays set until the queued function below has shown the
    // outcome.
    if (m_testing)
        return;
    const DicomSettings s = shown();
    if (const QString problem = s.problem(); !problem.isEmpty()) {
        m_result->setText(problem);
        emit testFinished(problem);
        return;
    }
    // With neither peer set there is nothing to send, so the test ends here without a thread,
    // still emitting testFinished.
    if (!s.worklistSet() && !s.archiveSet()) {
        m_result->setText(QStringLiteral("未设置工作列表和PACS。"));
        emit testFinished(m_result->text());
        return;
    }
    m_testing = true;
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("正在测试连接…"));
    // Both echoes run on a worker: a peer that does not answer holds it
    // for the timeout, never the window.
    QPointer<DicomSettingsGroup> self(this);
    // The settings are captured by value, so typing during the test does not alter it and the
    // worker needs no widget. The worker only passes the guarded pointer on; it is followed on the
    // application's thread.
    QThread* worker = QThread::create([self, s] {
        // Gives one peer's line; a peer that is not set is reported without any network traffic.
        // The two calls run one after the other, so two silent peers cost both waits.
        const auto one = [&](const QString& caption, bool set, const dicom::Peer& peer) {
            if (!set)
                return caption + QStringLiteral("：未设置");
            const dicom::EchoResult result = dicom::echo(s.ownAeTitle, peer);
            return caption + (result.ok ? QStringLiteral("：连接成功") : QStringLiteral("：") + result.message);
        };
        const QString outcome = one(QStringLiteral("工作列表"), s.worklistSet(), s.worklist()) + QLatin1Char('\n')
            + one(QStringLiteral("PACS"), s.archiveSet(), s.archive());
        // With qApp as context the function runs on the application's thread. The group may have
        // been destroyed while the echoes waited; the pointer is then null and the outcome is
        // dropped.
        QMetaObject::invokeMethod(qApp, [self, outcome] {
            if (!self)
                return;
            // Cleared before the signal goes out, so a slot on testFinished may start the next
            // test.
            self->m_testing = false;
            self->m_test->setEnabled(true);
            self->m_result->setText(outcome);
            emit self->testFinished(outcome);
        }, Qt::QueuedConnection);
    });
    // The thread object has no parent, so it is deleted through its own finished signal.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace wolan
