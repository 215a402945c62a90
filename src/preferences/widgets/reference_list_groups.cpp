/*
 * Builds three list groups on the settings page and carries out their "确定" buttons. A confirm
 * method hands the typed name to the lists held by the shared ReferenceListCombos, passes a
 * resulting change back to the combos so that the registered boxes follow, and then shows the
 * list's message. The groups' own name boxes are registered there too, so they are updated by the
 * same route. The third group works on the department chosen in m_choice, which both selects the
 * doctors listed and names the department being edited.
 */
#include "preferences/widgets/reference_list_groups.h"

#include "preferences/widgets/reference_list_combos.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace wolan {

namespace {

// Three rows under the password group, laid out like it: two labelled
// boxes, "确定" at 500 and the note at 610. Window coordinates, like the
// report preference rows below them.
struct GroupsGeometry {
    // Same order as m_groups: examiners, departments, referring doctors.
    QRect groups[3];
    int top;        // of the boxes inside a group
    int height;
    int buttonTop, buttonHeight;
};

const GroupsGeometry& groupsGeometry(Layout layout)
{
    // After the three rectangles come top, height, buttonTop and buttonHeight. The button is
    // taller than the boxes and so starts higher: at 18 against 22 here, at 22 against 26 in the
    // large layout.
    static const GroupsGeometry small{
        {QRect(48, 145, 892, 60), QRect(48, 216, 892, 60), QRect(48, 287, 892, 60)}, 22, 24, 18, 28};
    static const GroupsGeometry large{
        {QRect(184, 172, 892, 66), QRect(184, 244, 892, 66), QRect(184, 316, 892, 66)}, 26, 24, 22, 30};
    return layout == Layout::Small ? small : large;
}

// These texts are both the items of the action boxes and what confirmDepartment and
// confirmReferrer compare with, so the two uses must stay the same.
const QString kAdd = QStringLiteral("增加");
const QString kRemove = QStringLiteral("删除");

} // namespace

// The settings page is the QObject parent and deletes this object with itself. The workstation and
// the combos are held by reference and have to outlive it.
ReferenceListGroups::ReferenceListGroups(Workstation& workstation, QWidget* settingsPage, ReferenceListCombos& combos)
    : QObject(settingsPage), m_ws(workstation), m_combos(combos)
{
    const Layout layout = workstation.layout;
    const GroupsGeometry& g = groupsGeometry(layout);
    const bool small = layout == Layout::Small;
    // Controls in a group share one top and height; only x and width differ, so row(70, 130) in
    // the small layout is QRect(70, 22, 130, 24).
    auto row = [&](int x, int width) { return QRect(x, g.top, width, g.height); };

    // The order must match the rectangles and the indexes used by examinerGroup(),
    // departmentGroup() and referrerGroup().
    const QString titles[3] = {QStringLiteral("超声检查医师增删"), QStringLiteral("送检科室设置"),
                               QStringLiteral("送检科室医师")};
    for (int i = 0; i < 3; ++i) {
        m_groups[i] = place<QGroupBox>(layout, settingsPage, titles[i] + QStringLiteral("分组框"), g.groups[i], titles[i]);
    }
    auto label = [&](QGroupBox* group, const QString& text, const QString& name, const QRect& rect) {
        return place<QLabel>(layout, group, name, rect, text);
    };
    auto combo = [&](QGroupBox* group, const QString& name, const QRect& rect, bool editable) {
        auto* box = place<QComboBox>(layout, group, name, rect);
        box->setEditable(editable);
        // By default Qt adds the typed text as an item when Enter is pressed. That would bypass
        // the lists and put rows in the box that they don't have, while removals go by list
        // position.
        if (editable)
            box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    auto actions = [&](QGroupBox* group, const QString& name, const QRect& rect) {
        QComboBox* box = combo(group, name, rect, false);
        // "增加" has to stay first: confirmExaminer takes index 0 as adding and anything else as
        // removing.
        box->addItems({kAdd, kRemove});
        box->setCurrentIndex(0);
        return box;
    };
    auto button = [&](QGroupBox* group, const QString& name) {
        return place<QPushButton>(layout, group, name, QRect(500, g.buttonTop, 92, g.buttonHeight), QStringLiteral("确定"));
    };

    QGroupBox* group = m_groups[0];
    label(group, QStringLiteral("检查医师"), QStringLiteral("超声医师设置标签"), row(16, 52));
    m_examiner = combo(group, QStringLiteral("超声医师设置组合框"), row(70, 130), true);
    label(group, QStringLiteral("名单增删"), QStringLiteral("超声增删标签"), row(216, 52));
    m_examinerAction = actions(group, QStringLiteral("超声增删组合框"), row(270, 70));
    connect(button(group, QStringLiteral("超声医师确定按钮")), &QPushButton::clicked, this,
            &ReferenceListGroups::confirmExaminer);

    group = m_groups[1];
    label(group, QStringLiteral("送检科室"), QStringLiteral("送检科室设置标签"), row(16, 52));
    m_department = combo(group, QStringLiteral("送检科室设置组合框"), row(70, 130), true);
    label(group, QStringLiteral("科室增删"), QStringLiteral("送检科室增删标签"), row(216, 52));
    m_departmentAction = actions(group, QStringLiteral("送检科室增删组合框"), row(270, 70));
    connect(button(group, QStringLiteral("送检科室确定按钮")), &QPushButton::clicked, this,
            &ReferenceListGroups::confirmDepartment);
    // The two layouts differ only in the wording of the note.
    label(group,
          small ? QStringLiteral("（先设置好此项，才能设置科室内的医师）")
                : QStringLiteral("（先设置好此项，才能设置送检科室医师）"),
          QStringLiteral("送检科室说明标签"), row(610, 270));

    group = m_groups[2];
    label(group, QStringLiteral("科室"), QStringLiteral("送检科室选择标签"), row(16, 30));
    m_choice = combo(group, QStringLiteral("送检科室选择组合框"), row(48, 110), false);
    label(group, QStringLiteral("送检医师"), QStringLiteral("送检医师选择标签"), row(166, 52));
    m_referrer = combo(group, QStringLiteral("送检医师选择组合框"), row(220, 110), true);
    label(group, QStringLiteral("人员增删"), QStringLiteral("送检医师增删标签"), row(338, 52));
    m_referrerAction = actions(group, QStringLiteral("送检医师增删组合框"), row(392, 70));
    connect(button(group, QStringLiteral("送检医师确定按钮")), &QPushButton::clicked, this,
            &ReferenceListGroups::confirmReferrer);
    label(group,
          small ? QStringLiteral("（先设置好送检科室，然后才能设置此项）")
                : QStringLiteral("（先设置好上面一项，才能设置科室医师）"),
          QStringLiteral("送检医师说明标签"), row(610, 270));

    // Registering fills the boxes from the lists. Index -1 then leaves the name boxes empty, so no
    // listed name is offered for removal before the user picks or types one.
    combos.addExaminerBox(m_examiner);
    m_examiner->setCurrentIndex(-1);
    combos.addDepartmentBox(m_department);
    m_department->setCurrentIndex(-1);
    // Not editable and without leading items, so addDepartmentBox itself leaves it with nothing
    // chosen.
    combos.addDepartmentBox(m_choice);
    // The doctor box stays empty until a department is chosen. The function reads m_choice through
    // `this`, so this object must still exist whenever the combos report a referring doctor
    // change.
    combos.addReferrerBox(m_referrer, [this] { return m_choice->currentText(); });
    // `activated` comes only from a choice by the user, even of the item already shown, and not
    // from index changes made in code.
    connect(m_choice, &QComboBox::activated, this, &ReferenceListGroups::departmentChosen);
}

void ReferenceListGroups::show(const ListMessage& message)
{
    // An outcome without a message passes silently.
    if (message.kind == ListMessage::Kind::None)
        return;
    UserDialogs::current().message(m_groups[0]->window(), message.title(), message.text,
                                   message.kind == ListMessage::Kind::Success ? UserDialogs::Icon::Information
                                                                              : UserDialogs::Icon::None);
}

void ReferenceListGroups::confirmExaminer()
{
    ReferenceLists& lists = m_combos.lists();
    const bool add = m_examinerAction->currentIndex() == 0;
    const ListChange change = add ? lists.addExaminer(m_examiner->currentText())
                                  : lists.removeExaminer(m_examiner->currentText());
    // The boxes take the name or position from the change, not from the typed text; when nothing
    // was added or removed they stay untouched.
    if (change.what == ListChange::What::Added)
        m_combos.examinerAdded(change.name);
    else if (change.what == ListChange::What::Removed)
        m_combos.examinerRemoved(change.position);
    // Shown last, so the boxes have already been updated when the message appears.
    show(change.message);
}

void ReferenceListGroups::confirmDepartment()
{
    ReferenceLists& lists = m_combos.lists();
    const QString action = m_departmentAction->currentText();
    // Stays as constructed if the action is neither of the two texts; the action box offers no
    // others.
    ListChange change;
    if (action == kAdd)
        change = lists.addDepartment(m_department->currentText());
    else if (action == kRemove)
        change = lists.removeDepartment(m_department->currentText());
    if (change.what == ListChange::What::Added)
        m_combos.departmentAdded(change.name);
    else if (change.what == ListChange::What::Removed)
        m_combos.departmentRemoved(change.position);
    show(change.message);
}

void ReferenceListGroups::confirmReferrer()
{
    ReferenceLists& lists = m_combos.lists();
    const QString action = m_referrerAction->currentText();
    // Read once, so the list edit and the box update are sure to name the same department.
    const QString department = m_choice->currentText();
    ListChange change;
    if (action == kAdd)
        change = lists.addReferringDoctor(department, m_referrer->currentText());
    else if (action == kRemove)
        change = lists.removeReferringDoctor(department, m_referrer->currentText());
    // The department goes along because only doctor boxes showing it may change; a position in its
    // list means nothing in another department's.
    if (change.what == ListChange::What::Added)
        m_combos.referrerAdded(department, change.name);
    else if (change.what == ListChange::What::Removed)
        m_combos.referrerRemoved(department, change.position);
    show(change.message);
}

void ReferenceListGroups::departmentChosen()
{
    m_combos.fillReferrers(m_referrer, m_choice->currentText());
    // fillReferrers keeps the text of an editable box, but here it was meant for the department
    // chosen before, so it is cleared.
    m_referrer->setEditText(QString());
}

} // namespace wolan
