#pragma once
// The settings page's group "数据备份". The page has no room for a form,
// so the group is one row: how the last backup went, "设置" which opens
// the form (the folder, the daily time, how many copies to keep, "立即备份"
// and the last backup again; "保存" stores them in set.dll's section
// "Backup"), and "立即备份". The group owns the backup runner, which does
// the scheduled backups while the window is open; a failure shows in the
// group and on the hint line.
#include "preferences/backup_runner.h"
#include "window/window_layout.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace wolan {

class BackupGroup : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Gives a control its text on the hint line.
        std::function<void(QWidget*, std::function<QString()>)> attachHint;
        // Puts a text on the hint line now.
        std::function<void(const QString&)> showHint;
    };

    // `settings` is set.dll; `source` names the open examination database
    // file (empty when none).
    BackupGroup(Layout layout, QWidget* settingsPage, IniFile& settings, BackupRunner::Source source, Hooks hooks);
    ~BackupGroup() override;

    QGroupBox* group() const { return m_group; }
    BackupRunner& runner() { return *m_runner; }
    // The form, while it is open.
    QDialog* form() const { return m_form; }
    // The group's line about the last backup, as shown.
    QString statusText() const;

    void openForm();
    // The form's "保存": false when the values were refused (the doctor is
    // told why) or could not be written.
    bool save();
    // "立即备份": the stored folder, now.
    void backUpNow();

private:
    void showStatus();
    void backupEnded(const BackupOutcome& outcome);

    Layout m_layout;
    Hooks m_hooks;
    BackupRunner* m_runner = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_now = nullptr;
    QPointer<QDialog> m_form;
    QLineEdit* m_folder = nullptr;
    QTimeEdit* m_time = nullptr;
    QSpinBox* m_keep = nullptr;
    QLabel* m_formStatus = nullptr;
};

} // namespace wolan
