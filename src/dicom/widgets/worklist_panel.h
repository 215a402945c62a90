#pragma once
// "工作列表" on the diagnosis page (and the key F6 there): asks the
// hospital's worklist provider for today's ultrasound steps of this
// workstation in the background, lists them, and fills the header from the
// one the doctor chooses. The chosen step's patient ID, accession number
// and study UID go with the examination for as long as the name box still
// holds the name filled from it: a name typed over it is another patient.
#include "window/widgets/workstation.h"
#include "dicom/worklist.h"
#include "dicom/dicom_settings.h"
#include "records/examination.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QPushButton;
class QShortcut;
class QTableWidget;
class QWidget;

namespace wolan {

class ExamHeader;
class HintLine;

// The worklist's identifiers kept with the examination being written: the
// field table's Worklist fields of an examination, the rest empty.
using WorklistIdentifiers = Examination;

class WorklistPanel : public QObject {
    Q_OBJECT
public:
    static inline const QString kNotSet =
        QStringLiteral("未设置工作列表服务器，请在<设置>页的DICOM分组中填写本机AE和工作列表。");
    static inline const QString kQuerying = QStringLiteral("正在查询工作列表…");
    static inline const QString kEmpty = QStringLiteral("工作列表中今天没有本机的超声检查预约。");

    WorklistPanel(Workstation& workstation, ExamHeader& header, HintLine& hints, QWidget* canvas,
                  QObject* parent = nullptr);
    ~WorklistPanel() override;

    QPushButton* button() const { return m_button; }
    // The open list, while it is shown.
    QDialog* dialog() const { return m_dialog; }
    bool querying() const { return m_querying; }

    // Starts a query (the button, F6).
    void query();
    // Fills the header from the listed step at `row` and closes the list.
    void choose(int row);
    // The identifiers of the step chosen last, while the name box holds its
    // name; empty ones otherwise.
    WorklistIdentifiers identifiers() const;
    // "新建": the chosen step is forgotten.
    void clear();
    // The button (and F6) are there only with a worklist provider set:
    // without DICOM the header is as it was.
    void useSettings(const DicomSettings& settings);

signals:
    // The header was filled from a step: the save button's caption goes back.
    void headerFilled();

private:
    void showEntries(const QList<dicom::WorklistEntry>& entries);
    void showIdentifiers();

    Workstation& m_ws;
    ExamHeader& m_header;
    HintLine& m_hints;
    QPushButton* m_button = nullptr;
    QLabel* m_label = nullptr;
    QShortcut* m_key = nullptr;
    QPointer<QDialog> m_dialog;
    QTableWidget* m_table = nullptr;
    QList<dicom::WorklistEntry> m_entries;
    WorklistIdentifiers m_chosen;
    QString m_chosenName;
    bool m_querying = false;
};

} // namespace wolan
