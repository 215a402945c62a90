#pragma once
// The export group of the record page: the department list ("所有科" and
// the referring departments, which the window keeps in step with the
// reference list), the two date boxes and "导出全员" /
// "导出此人". The export runs on the interface thread, lets events run
// while it writes, and ignores a second click meanwhile.
#include "search/excel_export.h"
#include "window/window_layout.h"

#include <QObject>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;

namespace wolan::search {

class ExportPanel : public QObject {
public:
    static inline const QString kDialogTitle = QStringLiteral("导出EXCEL");
    static inline const QString kDialogFilter = QStringLiteral("EXCEL(*.xls)|*.xls");

    // What the window lends the group: its message box, its save dialog
    // (empty when cancelled), and the record page's shown name and sex text.
    struct Hooks {
        std::function<void(const QString& title, const QString& text)> message;
        std::function<QString(const QString& title, const QString& folder, const QString& filter)> saveFileName;
        std::function<QString()> shownName;
        std::function<QString()> shownSex;
    };

    ExportPanel(QWidget* page, const QRect& rect, Layout layout, std::function<ExamTable*()> database,
                Hooks hooks);

    QGroupBox* group() const { return m_group; }
    QComboBox* departmentList() const { return m_departments; }

    void exportAll();
    void exportPerson();
    bool exporting() const { return m_export.running(); }
    void setEventSlice(int ms) { m_export.setEventSlice(ms); }

private:
    void runExport(std::optional<ExportPerson> person);

    Hooks m_hooks;
    ExcelExport m_export;
    QGroupBox* m_group = nullptr;
    QComboBox* m_departments = nullptr;
    QDateEdit* m_firstDate = nullptr;
    QDateEdit* m_secondDate = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_personButton = nullptr;
};

} // namespace wolan::search
