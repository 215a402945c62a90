#pragma once
// The settings page's group "DICOM": this workstation's AE title, the
// worklist provider and the archive, the character set of names and the UID
// root, stored in set.dll's section "DICOM" by "保存"; "测试连接" sends
// C-ECHO to both peers in the background and says how each answered.
#include "app/startup.h"
#include "preferences/dicom_settings.h"

#include <QObject>
#include <QRect>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;

// Where the group stands on the settings page, and its rows inside it.
struct DicomGroupGeometry {
    QRect group;
    int firstRowTop;
    int rowStep;
    int rowHeight;
};
const DicomGroupGeometry& dicomGroupGeometry(Layout layout);

class DicomSettingsGroup : public QObject {
    Q_OBJECT
public:
    DicomSettingsGroup(Workstation& workstation, QWidget* settingsPage, HintLine& hints);
    ~DicomSettingsGroup() override;

    QGroupBox* group() const { return m_group; }
    // The values the boxes hold now, saved or not.
    DicomSettings shown() const;
    // True once a test of the connections has finished; the outcome is on
    // the group's result label.
    bool testing() const { return m_testing; }

signals:
    // After "保存" stored new values.
    void saved(const DicomSettings& settings);
    void testFinished(const QString& outcome);

private:
    void fill(const DicomSettings& settings);
    void save();
    void test();

    Workstation& m_ws;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_ownAe = nullptr;
    QComboBox* m_charset = nullptr;
    QLineEdit* m_uidRoot = nullptr;
    QLineEdit* m_worklistAe = nullptr;
    QLineEdit* m_worklistHost = nullptr;
    QLineEdit* m_worklistPort = nullptr;
    QLineEdit* m_archiveAe = nullptr;
    QLineEdit* m_archiveHost = nullptr;
    QLineEdit* m_archivePort = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
    bool m_testing = false;
};

} // namespace wolan
