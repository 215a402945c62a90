#pragma once
// The patient header of the diagnosis page: name, sex, age with its unit,
// the address label and box, the referring department and doctor, the
// examining doctor and the examination date, with the "新建" and
// "记录备案" buttons beside them. The header's own conveniences live here:
// the sex box toggled by clicks, the age unit menu "年龄单位右键", the
// address label placed by its caption, the doctor list following the
// department. Saving is ExamSave's.
#include "records/examination.h"
#include "window/widgets/workstation.h"

#include <QObject>
#include <QRect>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;
class ReferenceListCombos;

class ExamHeader : public QObject {
    Q_OBJECT
public:
    ExamHeader(QWidget* canvas, Workstation& workstation, HintLine& hints, QObject* parent = nullptr);

    // Registers the department and doctor boxes with the lists, which fill them.
    void connectLists(ReferenceListCombos& combos);

    // The header's own frame, which its controls stand on.
    QWidget* frame() const { return m_frame; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* sexBox() const { return m_sex; }
    QLineEdit* ageBox() const { return m_age; }
    QLabel* unitLabel() const { return m_unit; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLineEdit* addressBox() const { return m_address; }
    QComboBox* departmentBox() const { return m_department; }
    QComboBox* referrerBox() const { return m_referrer; }
    QComboBox* examinerBox() const { return m_examiner; }
    QDateTimeEdit* dateBox() const { return m_date; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QMenu* ageUnitMenu() const { return m_unitMenu; }
    QMenu* addressKindMenu() const { return m_addressMenu; }

    // The address label's caption, with the label and the boxes after it
    // placed for a caption of its length.
    void setAddressCaption(const QString& caption);
    // Empties the name, sex, age and address boxes ("新建").
    void clearPatient();
    // Fills the header from a stored examination ("修改"): its patient, the
    // referring department and doctor, the examining doctor and its date.
    // A code stored as not given leaves its caption as it is.
    void showStored(const Examination& exam);
    // While a stored examination is corrected its date stays the stored
    // one: the date box takes no input.
    void setDateLocked(bool locked);

signals:
    // A header value the user changed: the save button's caption goes back.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sexClicked();
    void sexDoubleClicked();
    void departmentChosen();
    void departmentTyped(const QString& text);
    void showPaperHint();

    Workstation& m_ws;
    HintLine& m_hints;
    ReferenceListCombos* m_combos = nullptr;
    QWidget* m_frame = nullptr;
    QLabel* m_sexLabel = nullptr;
    QLabel* m_ageLabel = nullptr;
    QLabel* m_departmentLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sex = nullptr;
    QLineEdit* m_age = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_referrer = nullptr;
    QComboBox* m_examiner = nullptr;
    QDateTimeEdit* m_date = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QMenu* m_addressMenu = nullptr;
    QMenu* m_unitMenu = nullptr;
    QString m_departmentBeforePopup;
    bool m_swallowRelease = false; // the release that ends a double click
};

} // namespace wolan
