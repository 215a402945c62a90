#pragma once
// The settings page's group "DICOM". The page has no room left for a form,
// so the group is one row: what is set now, "设置" which opens the form
// (this workstation's AE title, the worklist provider and the archive with
// AE title, host and port each, the character set of names and the UID
// root, stored in set.dll's section "DICOM" by its "保存"), and
// "测试连接", which sends C-ECHO to both peers in the background and says
// how each answered.
#include "window/widgets/workstation.h"
#include "dicom/dicom_settings.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QRect>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;

// Where the group stands on the settings page, and its one row inside it.
struct DicomGroupGeometry {
    QRect group;
    int rowTop;
    int rowHeight;
};
const DicomGroupGeometry& dicomGroupGeometry(Layout layout);

class DicomSettingsGroup : public QObject {
    Q_OBJECT
public:
    DicomSettingsGroup(Workstation& workstation, QWidget* settingsPage, HintLine& hints);
    ~DicomSettingsGroup() override;

    QGroupBox* group() const { return m_group; }
    // The form, while it is open.
    QDialog* form() const { return m_form; }
    // The values the form's boxes hold now, saved or not (the stored ones
    // when the form is closed).
    DicomSettings shown() const;
    // True while a test of the connections runs.
    bool testing() const { return m_testing; }

    // "设置": opens the form filled with the stored values.
    void openForm();
    // The form's "保存": checks and stores the values; false when they were
    // refused (the doctor is told why) or could not be written.
    bool save();
    // "测试连接": the stored peers, one C-ECHO each.
    void test();

signals:
    // After "保存" stored new values.
    void saved(const DicomSettings& settings);

private:
    void showSummary();

    Workstation& m_ws;
    QGroupBox* m_group = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_test = nullptr;
    QPointer<QDialog> m_form;
    QLineEdit* m_ownAe = nullptr;
    QComboBox* m_charset = nullptr;
    QLineEdit* m_uidRoot = nullptr;
    QLineEdit* m_patientIdPrefix = nullptr;
    QLineEdit* m_worklistAe = nullptr;
    QLineEdit* m_worklistHost = nullptr;
    QLineEdit* m_worklistPort = nullptr;
    QLineEdit* m_archiveAe = nullptr;
    QLineEdit* m_archiveHost = nullptr;
    QLineEdit* m_archivePort = nullptr;
    QCheckBox* m_commitment = nullptr;
    QLineEdit* m_commitmentPort = nullptr;
    bool m_testing = false;
};

} // namespace wolan
