#include "app/doctor_login.h"

#include "records/exam_table.h"

#include <QComboBox>
#include <QWidget>

namespace wolan {

namespace doctorlogin {

LoggedInDoctor doctorOf(const ExamTable* table)
{
    if (!table || !table->shared())
        return {};
    LoggedInDoctor doctor = table->loggedInDoctor();
    // A login the doctors' table does not name (the rooms' shared login,
    // the owner) is no doctor: its display name is its role, and the
    // window stays as it was for it.
    if (doctor.display.trimmed().isEmpty() || (doctor.display == doctor.role && !doctor.reviewer))
        return {};
    return doctor;
}

QString windowTitle(const QString& caption, const LoggedInDoctor& doctor)
{
    if (doctor.role.isEmpty())
        return caption;
    return caption + QStringLiteral(" — 医师：") + doctor.display;
}

QString examinerDefault(const QString& current, const QString& previousDefault, const QString& display)
{
    const QString typed = current.trimmed();
    if (typed.isEmpty() || (!previousDefault.isEmpty() && typed == previousDefault))
        return display;
    return current;
}

} // namespace doctorlogin

DoctorLogin::DoctorLogin(QWidget* window, QString caption, QComboBox* examinerBox, QObject* parent)
    : QObject(parent), m_window(window), m_caption(std::move(caption)), m_examiner(examinerBox)
{
}

void DoctorLogin::databaseOpened(const ExamTable* table)
{
    const QString previous = m_doctor.display;
    m_doctor = doctorlogin::doctorOf(table);
    m_window->setWindowTitle(doctorlogin::windowTitle(m_caption, m_doctor));
    applyDefault(previous);
}

void DoctorLogin::examinationCleared()
{
    applyDefault(QString());
}

void DoctorLogin::applyDefault(const QString& previousDefault)
{
    if (!m_examiner)
        return;
    // Leaving a department database for a file takes the last doctor's
    // name away again; a name the doctor typed stays.
    const QString wanted = doctorlogin::examinerDefault(m_examiner->currentText(), previousDefault, m_doctor.display);
    if (wanted != m_examiner->currentText())
        m_examiner->setEditText(wanted);
}

} // namespace wolan
