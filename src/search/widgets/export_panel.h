#pragma once
// The export group of the record page: the department list ("所有科" and
// the referring departments, which the window keeps in step with the
// reference list), the two date boxes and "导出全员" /
// "导出此人". The export runs on a worker (see scan_run.h) while the
// click's handler lets the window's events run, and ignores a second click
// meanwhile; closing the window or the database ends it, with no file.
#include "search/excel_export.h"
#include "window/window_layout.h"

#include <QObject>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;

namespace wolan::search {

class ScanRun;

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

    // The open examination database, null when none; an export holds it
    // for its length.
    using Database = std::function<std::shared_ptr<ExamTable>()>;

    ExportPanel(QWidget* page, const QRect& rect, Layout layout, Database database, Hooks hooks);
    ~ExportPanel() override;

    QGroupBox* group() const { return m_group; }
    QComboBox* departmentList() const { return m_departments; }

    void exportAll();
    void exportPerson();
    bool exporting() const { return m_active != nullptr; }
    // How long the worker exports between two turns of the window (0: the
    // window has a turn after every cell).
    void setEventSlice(int ms) { m_sliceMs = ms; }
    // Ends a running export and waits for its worker; no file is written.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runExport(std::optional<ExportPerson> person);

    Hooks m_hooks;
    Database m_database;
    int m_sliceMs = EventSlices::kDefaultSliceMs;
    ScanRun* m_active = nullptr; // the export running, on the stack of its runExport()
    QGroupBox* m_group = nullptr;
    QComboBox* m_departments = nullptr;
    QDateEdit* m_firstDate = nullptr;
    QDateEdit* m_secondDate = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_personButton = nullptr;
};

} // namespace wolan::search
