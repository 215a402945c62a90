#pragma once
// The settings page's three list groups: "超声检查医师增删" (examining
// doctors), "送检科室设置" (referring departments) and "送检科室医师" (the
// chosen department's referring doctors). Each has its name box, an action
// box ("增加" / "删除") and "确定"; the lists answer with the message shown.
#include "window/widgets/workstation.h"

#include <QObject>

class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace wolan {

class ReferenceListCombos;
struct ListMessage;

class ReferenceListGroups : public QObject {
    Q_OBJECT
public:
    ReferenceListGroups(Workstation& workstation, QWidget* settingsPage, ReferenceListCombos& combos);

    QGroupBox* examinerGroup() const { return m_groups[0]; }
    QGroupBox* departmentGroup() const { return m_groups[1]; }
    QGroupBox* referrerGroup() const { return m_groups[2]; }

    void confirmExaminer();
    void confirmDepartment();
    void confirmReferrer();

private:
    void show(const ListMessage& message);
    void departmentChosen();

    Workstation& m_ws;
    ReferenceListCombos& m_combos;
    QGroupBox* m_groups[3] = {};
    QComboBox* m_examiner = nullptr;
    QComboBox* m_examinerAction = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_departmentAction = nullptr;
    QComboBox* m_choice = nullptr;
    QComboBox* m_referrer = nullptr;
    QComboBox* m_referrerAction = nullptr;
};

} // namespace wolan
