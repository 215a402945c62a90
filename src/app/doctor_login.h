#pragma once
// Who works at the room on a department database: the window's title names
// the logged-in doctor, and the diagnosis page's 检查医师 starts as the
// doctor's display name for every new examination while the doctor has
// typed none. Both follow a change of doctor (logging in again as another
// 用户). On a ".edb" nothing is added.
#include "records/exam_revisions.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

namespace wolan {

class ExamTable;

namespace doctorlogin {

// The doctor logged in to `table`: a department database's login role with
// its display name from the doctors' table; empty on a file, with no table,
// and for a login that table does not name (the rooms' shared login).
LoggedInDoctor doctorOf(const ExamTable* table);

// The window's title: `caption`, then "— 医师：显示名" when a doctor is
// logged in.
QString windowTitle(const QString& caption, const LoggedInDoctor& doctor);

// What 检查医师 shows once `display` is the doctor's default: the doctor's
// name when the box is empty or still shows the previous doctor's default
// (`previousDefault`), else what the doctor typed or chose.
QString examinerDefault(const QString& current, const QString& previousDefault, const QString& display);

} // namespace doctorlogin

// Keeps the title and the 检查医师 box in step with the doctor logged in.
class DoctorLogin : public QObject {
    Q_OBJECT
public:
    DoctorLogin(QWidget* window, QString caption, QComboBox* examinerBox, QObject* parent = nullptr);

    const LoggedInDoctor& doctor() const { return m_doctor; }

    // A database was opened (first login or another doctor's): the title
    // and the default follow who the server says is logged in.
    void databaseOpened(const ExamTable* table);
    // "新建" emptied the page: an empty 检查医师 gets the default again.
    void examinationCleared();

private:
    void applyDefault(const QString& previousDefault);

    QWidget* m_window;
    QString m_caption;
    QComboBox* m_examiner;
    LoggedInDoctor m_doctor;
};

} // namespace wolan
