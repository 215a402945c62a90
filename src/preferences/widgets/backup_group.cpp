// The group "数据备份" and its form.
#include "preferences/widgets/backup_group.h"

#include "window/widgets/place_control.h"
#include "window/widgets/settings_form.h"
#include "window/widgets/user_dialogs.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace wolan {

namespace {

const QString kTitle = QStringLiteral("提示");

// The group's place on the settings page (window coordinates) and its row.
struct BackupGroupGeometry {
    // `group` is placed on the settings page; the three others are relative to the group box.
    QRect group;
    QRect status;
    QRect edit;
    QRect now;
    bool brief; // the small row has room for the day and the outcome only
};

// Small: beside the two check boxes under the page's last groups, the
// one corner left free; large: beside the capture mode group.
const BackupGroupGeometry& backupGroupGeometry(Layout layout)
{
    // The small row is nearly full: the status ends at 8 + 78 = 86, the settings button takes 88
    // to 128 and the backup button 132 to 194 of the 200 pixels. A wider control has to take its
    // room from a neighbour.
    static const BackupGroupGeometry small {QRect(780, 632, 200, 48), QRect(8, 18, 78, 26), QRect(88, 18, 40, 26),
                                            QRect(132, 18, 62, 26), true};
    static const BackupGroupGeometry large {QRect(520, 388, 556, 54), QRect(16, 20, 360, 26), QRect(384, 18, 76, 30),
                                            QRect(468, 18, 80, 30), false};
    return layout == Layout::Small ? small : large;
}

} // namespace

BackupGroup::BackupGroup(Layout layout, QWidget* settingsPage, IniFile& settings, BackupRunner::Source source,
                         Hooks hooks)
    : QObject(settingsPage), m_layout(layout), m_hooks(std::move(hooks))
{
    // Made before the controls because the status hint and showStatus read the last outcome from
    // it. As a child of this group, it ends with it.
    m_runner = new BackupRunner(settings, std::move(source), this);
    const BackupGroupGeometry& g = backupGroupGeometry(layout);
    m_group = place<QGroupBox>(layout, settingsPage, QStringLiteral("数据备份分组框"), g.group, QStringLiteral("数据备份"));
    m_status = place<QLabel>(layout, m_group, QStringLiteral("备份状态标签"), g.status);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit = place<QPushButton>(layout, m_group, QStringLiteral("备份设置按钮"), g.edit, QStringLiteral("设置"));
    m_now = place<QPushButton>(layout, m_group, QStringLiteral("立即备份按钮"), g.now, QStringLiteral("立即备份"));
    // Both hooks are optional; an empty std::function would throw when called.
    if (m_hooks.attachHint) {
        m_hooks.attachHint(m_edit, [] {
            return QStringLiteral("单击<设置>按钮选择备份文件夹、每日备份时间和保留份数。");
        });
        m_hooks.attachHint(m_now, [] { return QStringLiteral("单击<立即备份>按钮马上把数据库备份到备份文件夹。"); });
        // The text is fetched when the hint is asked for, so it follows later backups without
        // being attached again.
        m_hooks.attachHint(m_status, [this] { return m_runner->lastOutcome().text(); });
    }
    connect(m_edit, &QPushButton::clicked, this, &BackupGroup::openForm);
    connect(m_now, &QPushButton::clicked, this, &BackupGroup::backUpNow);
    // Runs for scheduled and manual backups alike. The red of an earlier failure is cleared, and
    // the form's line is updated only while a form exists.
    connect(m_runner, &BackupRunner::started, this, [this] {
        m_status->setText(QStringLiteral("正在备份…"));
        m_status->setStyleSheet(QString());
        if (m_formStatus)
            m_formStatus->setText(QStringLiteral("正在备份…"));
    });
    connect(m_runner, &BackupRunner::finished, this, &BackupGroup::backupEnded);
    showStatus();
}

BackupGroup::~BackupGroup()
{
    // The form's destroyed handler writes to members of this object, so the form goes first, while
    // they still exist. The QPointer is null when the form is already gone.
    if (m_form)
        delete m_form;
}

QString BackupGroup::statusText() const
{
    return m_status->text();
}

// Refreshes the group's label and, while the form exists, its status line, both from the stored
// outcome. The constructor, openForm and backupEnded call it, so the two places agree on how the
// last backup went.
void BackupGroup::showStatus()
{
    const BackupOutcome last = m_runner->lastOutcome();
    const QString full = last.text();
    m_status->setToolTip(full);
    // Red marks a failed backup only; when none was made yet, `ok` is false too, hence the check
    // of the time.
    m_status->setStyleSheet(last.time.isValid() && !last.ok ? QStringLiteral("color: #c00000;") : QString());
    if (m_formStatus)
        m_formStatus->setText(QStringLiteral("上次备份：") + full);
    if (!last.time.isValid()) {
        m_status->setText(full);
    } else if (backupGroupGeometry(m_layout).brief) {
        // The whole outcome is in the hint of the label and in the form.
        m_status->setText(last.time.toString(QStringLiteral("MM-dd")) + QLatin1Char(' ')
                          + (last.ok ? QStringLiteral("成功") : QStringLiteral("失败")));
    } else {
        // A long failure reason is cut to the label's width with an ellipsis; the tooltip set
        // above holds all of it.
        m_status->setText(m_status->fontMetrics().elidedText(full, Qt::ElideRight, m_status->width()));
    }
}

void BackupGroup::backupEnded(const BackupOutcome& outcome)
{
    // The runner stores the outcome before it emits finished, so reading it back here gives the
    // backup that just ended.
    showStatus();
    if (m_hooks.showHint)
        m_hooks.showHint(outcome.ok ? QStringLiteral("数据库已备份。") : QStringLiteral("数据库备份失败：") + outcome.message);
}

void BackupGroup::openForm()
{
    QDialog* form = settingsform::open(m_form, m_group->window(), QStringLiteral("数据备份设置对话框"),
                                       QStringLiteral("数据备份设置"), QSize(560, 184));
    if (!form)
        return;
    using settingsform::rowTop;
    const auto label = [form](const QString& text, const QString& name, int x, int row, int width) {
        return settingsform::label(form, text, name, x, row, width);
    };
    const BackupSettings s = m_runner->settings();
    label(QStringLiteral("备份文件夹"), QStringLiteral("备份文件夹标签"), 12, 0, 76);
    m_folder = settingsform::onRow<QLineEdit>(form, QStringLiteral("备份文件夹编辑框"), 92, 0, 456);
    m_folder->setText(s.folder);
    label(QStringLiteral("每日时间"), QStringLiteral("每日备份时间标签"), 12, 1, 76);
    m_time = settingsform::onRow<QTimeEdit>(form, QStringLiteral("每日备份时间编辑框"), 92, 1, 90);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    // A time box cannot be empty, so 12:30 stands in when no time is stored. It takes effect only
    // if the doctor saves with a folder filled in.
    m_time->setTime(s.time.isValid() ? s.time : QTime(12, 30));
    label(QStringLiteral("保留份数"), QStringLiteral("保留份数标签"), 220, 1, 64);
    m_keep = settingsform::onRow<QSpinBox>(form, QStringLiteral("保留份数编辑框"), 288, 1, 80);
    m_keep->setRange(1, backupsettings::kMaxKeep);
    // The value already lies within the box's range, because reading the settings replaces a count
    // outside 1 to kMaxKeep.
    m_keep->setValue(s.keep);
    m_formStatus = label(QString(), QStringLiteral("上次备份标签"), 12, 2, 536);
    // Called once m_formStatus is set, since this is what fills the new label.
    showStatus();

    auto* saveButton = placeNamed<QPushButton>(form, QStringLiteral("备份保存按钮"),
                                               QRect(268, rowTop(3) + 6, 86, 28), QStringLiteral("保存"));
    auto* nowButton = placeNamed<QPushButton>(form, QStringLiteral("备份对话框立即备份按钮"),
                                              QRect(364, rowTop(3) + 6, 86, 28), QStringLiteral("立即备份"));
    auto* cancel = placeNamed<QPushButton>(form, QStringLiteral("备份取消按钮"), QRect(460, rowTop(3) + 6, 86, 28),
                                           QStringLiteral("取消"));
    // Refused or unwritten values leave the form open with what was typed.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save() && m_form)
            m_form->close();
    });
    // Saves first, because the runner takes the folder from the stored settings and not from the
    // edit box. The form stays open and shows the progress.
    connect(nowButton, &QPushButton::clicked, this, [this] {
        if (save())
            backUpNow();
    });
    connect(cancel, &QPushButton::clicked, form, &QDialog::close);
    // These are plain pointers that do not clear themselves as m_form does. Without this,
    // showStatus and the started handler would write to a deleted label after the form is gone.
    connect(form, &QObject::destroyed, this, [this] {
        m_folder = nullptr;
        m_time = nullptr;
        m_keep = nullptr;
        m_formStatus = nullptr;
    });
    form->show();
}

bool BackupGroup::save()
{
    // save() is public and can be called without a form; the edit boxes exist only with one.
    if (!m_form)
        return false;
    BackupSettings s;
    s.folder = m_folder->text().trimmed();
    // No folder: no scheduled backup, whatever time the box shows.
    s.time = s.folder.isEmpty() ? QTime() : m_time->time();
    s.keep = m_keep->value();
    // The time box always holds a valid time and the count box keeps to its range, so from this
    // form it is a folder without a full path that gets refused.
    if (const QString problem = s.problem(); !problem.isEmpty()) {
        UserDialogs::current().message(m_form, kTitle, problem, UserDialogs::Icon::Information);
        return false;
    }
    if (!m_runner->saveSettings(s)) {
        UserDialogs::current().message(m_form, kTitle, QStringLiteral("保存备份设置失败。"), UserDialogs::Icon::Warning);
        return false;
    }
    return true;
}

// Only a refusal to start is reported here. A copy that starts and then fails is reported later,
// through backupEnded.
void BackupGroup::backUpNow()
{
    QString refusal;
    // The refusal goes to the hint line and also to a message box, which waits for the doctor.
    if (!m_runner->startNow(&refusal)) {
        if (m_hooks.showHint)
            m_hooks.showHint(refusal);
        UserDialogs::current().message(m_group->window(), kTitle, refusal, UserDialogs::Icon::Information);
    }
}

} // namespace wolan
