/*
 * Builds the patient header of the diagnosis page and keeps its boxes consistent while the user
 * types, clicks or picks from a list. A fixed table per layout gives the places; the address label
 * and what follows it in the row are placed again whenever the caption changes. Mouse and focus
 * events of the sex, age and address controls come through one event filter, while department
 * changes arrive as combo box signals and refill the referrer's list. That refilling needs
 * connectLists() to have been called; before it the department code skips the lists. Changes leave
 * through the edited() signal.
 */
#include "records/widgets/exam_header.h"

#include "window/widgets/diagnosis_geometry.h"
#include "window/widgets/hint_line.h"
#include "preferences/widgets/reference_list_combos.h"
#include "preferences/widgets/report_preferences.h"
#include "platform/gbk.h"
#include "platform/widgets/x11_keyboard.h"
#include "platform/widgets/x11_keyboard.h"
#include "records/schema.h"
#include "window/widgets/place_control.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace wolan {

namespace {

// Places inside the header (the right column's top region): the first row
// as on the record page, then the doctors and the date, then the buttons.
struct HeaderGeometry {
    // The address and department controls have no rectangle here, because their places depend on
    // the caption; setAddressCaption() takes them from the two arrays below.
    QRect nameLabel, nameBox, sexLabel, sexBox, ageLabel, ageBox, unitLabel;
    int rowTop, rowHeight, addressLabelLeft;
    // Address label width, address box left and width, 科室 label left,
    // department box left and width: for a two-character caption, and for
    // any other one.
    int narrow[6], wide[6];
    QRect referrerLabel, referrerBox, examinerLabel, examinerBox, dateLabel, dateBox;
    QRect newButton, saveButton;
};

// Returns a reference to a static table, so callers may keep it for as long as they like. Any
// layout other than Small gets the large table.
const HeaderGeometry& headerGeometry(Layout layout)
{
    // Both arrays fill the same span: narrow runs 256+26=282, 282+94=376, then the department box
    // 404+92=496; wide runs 256+36=292, 292+94=386, then 414+82=496. The wider label is paid for
    // by the department box, so a changed width must be balanced within its array.
    static const HeaderGeometry small{
        QRect(4, 4, 26, 24), QRect(30, 4, 70, 24), QRect(104, 4, 26, 24), QRect(130, 4, 24, 24),
        QRect(158, 4, 26, 24), QRect(184, 4, 44, 24), QRect(230, 4, 16, 24),
        4, 24, 256,
        {26, 282, 94, 378, 404, 92}, {36, 292, 94, 388, 414, 82},
        QRect(4, 34, 50, 24), QRect(54, 34, 110, 24), QRect(170, 34, 50, 24), QRect(220, 34, 110, 24),
        QRect(336, 34, 50, 24), QRect(388, 34, 112, 24),
        QRect(336, 64, 76, 26), QRect(416, 64, 84, 26),
    };
    // Here the address box pays for the wider label: 351+100 and 361+90 both end at 451, so the
    // department label and box stay at 455 and 483 for either caption.
    static const HeaderGeometry large{
        QRect(4, 6, 26, 24), QRect(32, 6, 100, 24), QRect(138, 6, 26, 24), QRect(166, 6, 30, 24),
        QRect(202, 6, 26, 24), QRect(230, 6, 56, 24), QRect(290, 6, 16, 24),
        6, 24, 325,
        {26, 351, 100, 455, 483, 137}, {36, 361, 90, 455, 483, 137},
        QRect(4, 38, 52, 24), QRect(58, 38, 140, 24), QRect(206, 38, 52, 24), QRect(260, 38, 140, 24),
        QRect(408, 38, 52, 24), QRect(462, 38, 158, 24),
        QRect(440, 68, 84, 28), QRect(528, 68, 92, 28),
    };
    return layout == Layout::Small ? small : large;
}

const QString kSexLabelHint =
    QStringLiteral("单击<性别>标签，性别输入框内容在男/女之间互换，双击<性别>标签只显示“女”。");
const QString kSexBoxHint =
    QStringLiteral("单击性别输入框，性别输入框内容在男/女之间互换，双击性别输入框只显示“女”。");
const QString kAgeHint = QStringLiteral("右击<年龄>标签，年龄单位可选择岁/月/天。");
const QString kDepartmentHint = QStringLiteral("每个送检科室只需输入一次，之后可在下拉列表中选择。");
const QString kReferrerHint = QStringLiteral("指定送检科室后，科室中医师名单自动呈现在下拉列表中，新名单只需输入一次。");
const QString kExaminerHint = QStringLiteral("每个检查医师姓名只需输入一次，之后可在下拉列表中选择。");
const QString kNewHint = QStringLiteral("左键单击<新建>按钮只初始化不截图，右键单击<新建>按钮则初始化并截图。");
const QString kSaveHint =
    QStringLiteral("当<记录备案>按钮标题为“记录成功！”或“记录失败！”时，右击可把标题恢复为“记录备案”。");
const QString kA4Hint =
    QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。");
const QString k16KHint =
    QStringLiteral("当前用16开纸打印报告，若需A4纸打印请右击<打印报告>按钮或到设置标签页进行设置。");

// The department box remembers its text when its list is about to open.
class DepartmentBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // May be empty, in which case the list simply opens.
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // Called before the base class opens the list, while the box still holds the text from
        // before the choice.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

} // namespace

// Controls are made first, then the caption, menus, event filters and hints, and the change
// signals are connected last, so the starting values set here do not emit edited().
ExamHeader::ExamHeader(QWidget* canvas, Workstation& workstation, HintLine& hints, QObject* parent)
    : QObject(parent), m_ws(workstation), m_hints(hints)
{
    const Layout layout = workstation.layout;
    const HeaderGeometry& g = headerGeometry(layout);

    m_frame = place<QWidget>(layout, canvas, QStringLiteral("病人信息框"), diagnosisGeometry(layout).headerGroup);

    auto label = [&](const QString& text, const QString& objectName, const QRect& rect) {
        return place<QLabel>(layout, m_frame, objectName, rect, text);
    };
    auto line = [&](const QString& objectName, const QRect& rect) {
        return place<QLineEdit>(layout, m_frame, objectName, rect);
    };
    // NoInsert keeps Qt from adding typed text to the list by itself when Enter is pressed. Making
    // the box editable also creates its line edit, which the connections further down use;
    // lineEdit() is null on a box that is not editable.
    auto editable = [](QComboBox* box) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };

    QLabel* nameLabel = label(QStringLiteral("姓名"), QStringLiteral("姓名标签"), g.nameLabel);
    m_name = line(QStringLiteral("姓名编辑框"), g.nameBox);
    m_sexLabel = label(QStringLiteral("性别"), QStringLiteral("性别标签"), g.sexLabel);
    m_sex = line(QStringLiteral("性别编辑框"), g.sexBox);
    m_ageLabel = label(QStringLiteral("年龄"), QStringLiteral("年龄标签"), g.ageLabel);
    m_age = line(QStringLiteral("年龄编辑框"), g.ageBox);
    m_unit = label(QStringLiteral("岁"), QStringLiteral("岁标签"), g.unitLabel);
    // The empty rectangles of this label, the address box and the department controls are
    // temporary; setAddressCaption() below gives them their places.
    m_addressLabel = label(QString(), QStringLiteral("地址标签"), QRect());
    m_address = line(QStringLiteral("地址编辑框"), QRect());
    m_departmentLabel = label(QStringLiteral("科室"), QStringLiteral("科室标签"), QRect());
    // Kept under its own type as well, since beforePopup is not reachable through the QComboBox
    // pointer in m_department.
    auto* department = place<DepartmentBox>(layout, m_frame, QStringLiteral("送检科室组合框"), QRect());
    m_department = editable(department);
    label(QStringLiteral("送检医师"), QStringLiteral("送检医师标签"), g.referrerLabel);
    m_referrer = editable(place<QComboBox>(layout, m_frame, QStringLiteral("送检医师组合框"), g.referrerBox));
    label(QStringLiteral("检查医师"), QStringLiteral("检查医师标签"), g.examinerLabel);
    m_examiner = editable(place<QComboBox>(layout, m_frame, QStringLiteral("检查医师组合框"), g.examinerBox));
    label(QStringLiteral("检查日期"), QStringLiteral("检查日期标签"), g.dateLabel);
    m_date = place<QDateTimeEdit>(layout, m_frame, QStringLiteral("检查日期框"), g.dateBox, QDateTime::currentDateTime());
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);

    m_newButton = place<QPushButton>(layout, m_frame, QStringLiteral("新建按钮"), g.newButton, QStringLiteral("新建"));
    // A right click now emits customContextMenuRequested instead of opening a menu; whoever takes
    // the button from newButton() can connect to it. The save button below works the same way.
    m_newButton->setContextMenuPolicy(Qt::CustomContextMenu);
    m_saveButton = place<QPushButton>(layout, m_frame, QStringLiteral("记录备案按钮"), g.saveButton, QStringLiteral("记录备案"));
    m_saveButton->setContextMenuPolicy(Qt::CustomContextMenu);

    // Has to follow the creation of the address and department controls, as it moves all four of
    // them.
    setAddressCaption(workstation.settings->addressLabel());

    m_unitMenu = new QMenu(m_frame);
    m_unitMenu->setObjectName(QStringLiteral("年龄单位右键"));
    // The unit is captured by value: the loop variable refers into a temporary list that is gone
    // when the action is triggered.
    for (const QString& unit : {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")})
        connect(m_unitMenu->addAction(unit), &QAction::triggered, this, [this, unit] { m_unit->setText(unit); });

    // "地址标识右键": what the address field holds.
    m_addressMenu = new QMenu(m_frame);
    m_addressMenu->setObjectName(QStringLiteral("地址标识右键"));
    // The position in the list is the kind handed to setAddressKind(); the caption shown is the
    // one that call returns, not the text of the action.
    for (int kind = 0; kind < int(preferences::addressKinds().size()); ++kind)
        connect(m_addressMenu->addAction(preferences::addressKinds()[kind]), &QAction::triggered, this,
                [this, kind] { setAddressCaption(preferences::setAddressKind(m_ws, kind)); });
    m_addressLabel->installEventFilter(this);

    // The casts give the list one element type. The age box is watched for its left press only,
    // the age and unit labels for their context menu.
    for (QObject* watched : {static_cast<QObject*>(m_sex), static_cast<QObject*>(m_sexLabel),
                             static_cast<QObject*>(m_ageLabel), static_cast<QObject*>(m_unit),
                             static_cast<QObject*>(m_age)})
        watched->installEventFilter(this);

    m_hints.attach(nameLabel, QString());
    m_hints.attach(m_name, QString());
    m_hints.attach(m_sexLabel, kSexLabelHint);
    m_hints.attach(m_sex, kSexBoxHint);
    for (QWidget* w : {static_cast<QWidget*>(m_ageLabel), static_cast<QWidget*>(m_age), static_cast<QWidget*>(m_unit)})
        m_hints.attach(w, kAgeHint);
    // A function rather than a fixed text, because the hint quotes the label's current caption:
    // with “床号” it begins “右击<床号>标签”.
    const auto addressHint = [this] {
        return QStringLiteral("右击<") + m_addressLabel->text()
            + QStringLiteral(">标签，可选择“地址/住院号/门诊号/床号/部位”等标题。");
    };
    m_hints.attach(m_addressLabel, addressHint);
    m_hints.attach(m_address, addressHint);
    m_hints.attach(m_departmentLabel, kDepartmentHint);
    m_hints.attach(m_department, kDepartmentHint);
    m_hints.attach(m_referrer, kReferrerHint);
    m_hints.attach(m_examiner, kExaminerHint);
    m_hints.attach(m_newButton, kNewHint);
    m_hints.attach(m_saveButton, kSaveHint);

    // textChanged also reports text set by code, which the sex clicks need because they use
    // setText(). It follows that clearPatient() and showStored() emit edited() too when they alter
    // one of these boxes.
    for (QLineEdit* box : {m_name, m_sex, m_age, m_address})
        connect(box, &QLineEdit::textChanged, this, &ExamHeader::edited);
    // Unlike the line edits, these signals come from the user alone, so filling the lists or
    // calling setEditText() does not emit edited().
    for (QComboBox* box : {m_department, m_referrer, m_examiner}) {
        connect(box, &QComboBox::activated, this, &ExamHeader::edited);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, &ExamHeader::edited);
    }
    // Emitted for a date set by code as well, as in showStored().
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, &ExamHeader::edited);

    // Stored without blanks, the same form departmentChosen() compares with.
    department->beforePopup = [this] { m_departmentBeforePopup = schema::removeBlanks(m_department->currentText()); };
    connect(m_department, &QComboBox::activated, this, &ExamHeader::departmentChosen);
    connect(m_department->lineEdit(), &QLineEdit::textEdited, this, &ExamHeader::departmentTyped);
}

// Keeps a pointer to the lists without owning them, so they must outlive the header's use of them.
// The referrer box is registered with a function, which reads the department at the moment it is
// called.
void ExamHeader::connectLists(ReferenceListCombos& combos)
{
    m_combos = &combos;
    combos.addDepartmentBox(m_department);
    combos.addExaminerBox(m_examiner);
    combos.addReferrerBox(m_referrer, [this] { return m_department->currentText(); });
    // A combo box selects its first item when an empty list is filled; index -1 leaves the
    // department and examiner blank until the user chooses. Setting the index in code does not
    // emit activated, so departmentChosen() does not run.
    m_department->setCurrentIndex(-1);
    m_examiner->setCurrentIndex(-1);
}

// Works from the caption's length in GBK bytes, two for each Chinese character. In the small
// layout “床号” (4 bytes) gives a label 26 wide and the box at 282, “住院号” (6 bytes) a label 36 wide
// and the box at 292.
void ExamHeader::setAddressCaption(const QString& caption)
{
    const HeaderGeometry& g = headerGeometry(m_ws.layout);
    // "地址", "床号" and "部位" are four bytes; "住院号", "门诊号" (and an
    // empty caption) take the wider label.
    const int* place = gbk::byteLength(caption) == 4 ? g.narrow : g.wide;
    m_addressLabel->setText(caption);
    m_addressLabel->setGeometry(g.addressLabelLeft, g.rowTop, place[0], g.rowHeight);
    m_address->setGeometry(place[1], g.rowTop, place[2], g.rowHeight);
    m_departmentLabel->setGeometry(place[3], g.rowTop, 26, g.rowHeight);
    m_department->setGeometry(place[4], g.rowTop, place[5], g.rowHeight);
}

// The age unit, address caption, department, both doctors and the date stay, so they carry over to
// the next patient.
void ExamHeader::clearPatient()
{
    m_name->clear();
    m_sex->clear();
    m_age->clear();
    m_address->clear();
}

void ExamHeader::showStored(const Examination& exam)
{
    m_name->setText(exam.name);
    m_sex->setText(exam.sexCaption());
    m_age->setText(exam.age);
    // The unit label keeps its last text when the stored unit has no caption.
    if (!exam.ageUnitCaption().isEmpty())
        m_unit->setText(exam.ageUnitCaption());
    if (!exam.addressCaption().isEmpty())
        setAddressCaption(exam.addressCaption());
    m_address->setText(exam.address);
    // The department first: its doctors fill the referrer's list, which
    // then shows the stored doctor.
    m_department->setEditText(exam.department);
    // The list is looked up by the name without blanks, while the box above shows the name as
    // stored.
    if (m_combos)
        m_combos->fillReferrers(m_referrer, schema::removeBlanks(exam.department));
    // Has to come after the filling, which works on this same box. setEditText() does not emit
    // textEdited, so departmentTyped() does not run and cannot refill the list.
    m_referrer->setEditText(exam.referrer);
    m_examiner->setEditText(exam.examiner);
    if (exam.time.isValid())
        m_date->setDateTime(exam.time.toDateTime());
}

// Disabling stops the user's input only; showStored() can still set the date in either state.
void ExamHeader::setDateLocked(bool locked)
{
    m_date->setEnabled(!locked);
}

// Returns true just where a menu was opened, which ends the event there. In the other cases the
// watched control still handles the event itself, so typing and cursor placement work as usual.
bool ExamHeader::eventFilter(QObject* watched, QEvent* event)
{
    const bool sex = watched == m_sex || watched == m_sexLabel;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Ages are typed on the number pad.
        if (watched == m_age && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            x11::switchNumLockOn();
        if (watched == m_addressLabel && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_addressMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Qt sends a double click as press, release, double click, release. With “男” shown, the
        // first release toggles to “女”, the double click sets “女”, and the last release would
        // toggle back to “男” if the flag did not swallow it. The exchange resets the flag, so the
        // next single click counts again.
        if (sex && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (!std::exchange(m_swallowRelease, false))
                sexClicked();
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (sex && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            sexDoubleClicked();
            m_swallowRelease = true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_sex && m_sex->text().isEmpty())
            m_sex->setText(QStringLiteral("男"));
        break;
    case QEvent::ContextMenu:
        // The age box is watched too but left out here, so it keeps its own editing menu.
        if (watched == m_ageLabel || watched == m_unit) {
            m_unitMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ExamHeader::sexClicked()
{
    // Anything other than “男” becomes “男”, an empty box included: successive clicks on an empty
    // box give “男”, “女”, “男”.
    m_sex->setText(m_sex->text() == QStringLiteral("男") ? QStringLiteral("女") : QStringLiteral("男"));
}

void ExamHeader::sexDoubleClicked()
{
    m_sex->setText(QStringLiteral("女"));
}

// Runs when an entry is picked. The referrer's list is refilled first and the doctor emptied
// afterwards, so the box ends up blank whatever the filling left in it. Picking the department
// that was already there leaves the doctor to the refill alone.
void ExamHeader::departmentChosen()
{
    const QString chosen = schema::removeBlanks(m_department->currentText());
    if (m_combos)
        m_combos->fillReferrers(m_referrer, chosen);
    if (chosen != m_departmentBeforePopup)
        m_referrer->setEditText(QString());
    showPaperHint();
}

// Runs at each change the user types, so half-written names pass through here. An empty or listed
// name fills the referrer's list at once; any other has no doctors to offer.
void ExamHeader::departmentTyped(const QString& text)
{
    const QString typed = schema::removeBlanks(text);
    if (m_combos) {
        if (typed.isEmpty() || m_combos->lists().departmentPosition(typed) >= 0) {
            m_combos->fillReferrers(m_referrer, typed);
        } else {
            // clear() drops the text along with the items, so the doctor already entered is saved
            // and put back.
            const QString doctor = m_referrer->currentText();
            m_referrer->clear();
            m_referrer->setEditText(doctor);
        }
    }
    showPaperHint();
}

// The paper setting is read at each call, so a change made in between shows at the next department
// change.
void ExamHeader::showPaperHint()
{
    m_hints.setHint(m_ws.settings->a4Paper() ? kA4Hint : k16KHint);
}

} // namespace wolan
