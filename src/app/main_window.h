#pragma once
// The main window in either layout: the page control with its six pages and
// the hint line. The pages' own controls are built by their subsystems into
// the page containers this window provides.
#include "window/widgets/hint_line.h"
#include "window/widgets/layout_geometry.h"
#include "app/startup.h"

#include <QWidget>

class QLabel;
class QTabWidget;

namespace wolan {

class DiagnosisPage;
class DicomSettingsGroup;
class BackupGroup;
class PacsSending;
class WorklistPanel;
class ReportPrinting;
class ExamSave;
class LoginPage;
class PasswordChangeGroup;
class RecordPage;
namespace help {
class HelpPages;
}
namespace search {
class ExportPanel;
class SearchPanel;
}
class TemplatePanes;
class ReportPreferenceGroups;
namespace x11 {
class GlobalHotKey;
}
class ReferenceListCombos;
class ReferenceListGroups;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum Page { LoginPage = 0, DiagnosisPage, RecordPage, SettingsPage, KnowledgePage, HelpPage, PageCount };

    static inline const QString kCaption = QStringLiteral("沃岚超声工作站 V3.7");
    // Asked before the window closes over an examination not yet stored.
    static inline const QString kUnsavedOnClose = QStringLiteral("当前检查尚未记录备案，确定退出吗？");

    MainWindow(Workstation& workstation, QWidget* parent = nullptr);
    ~MainWindow() override;

    Layout layout() const { return m_geometry.layout; }
    const ShellGeometry& geometry() const { return m_geometry; }
    Workstation& workstation() { return m_workstation; }

    // The named control of this layout ("登录" finds "小登录" or "大登录").
    QString controlName(const QString& name) const { return prefixedName(layout(), name); }

    HintLine& hintLine() { return *m_hintLine; }
    void setHint(const QString& text) { m_hintLine->setHint(text); }

    QTabWidget* pageControl() const { return m_pages; }
    QWidget* page(Page page) const;
    Page currentPage() const;
    void setCurrentPage(Page page);
    // Pages 诊断, 记录, 设置 and 知识 are usable only after a login.
    void setPagesUnlocked(bool unlocked);
    bool pagesUnlocked() const;

    wolan::LoginPage* loginPage() const { return m_loginPage; }
    wolan::DiagnosisPage* diagnosisPage() const { return m_diagnosisPage; }
    ReportPrinting* printing() const { return m_printing; }
    wolan::RecordPage* recordPage() const { return m_recordPage; }
    PasswordChangeGroup* passwordChangeGroup() const { return m_passwordChange; }
    // The record page's search group and export group; the export group's
    // department list follows the reference lists.
    search::SearchPanel* searchPanel() const { return m_searchPanel; }
    search::ExportPanel* exportPanel() const { return m_exportPanel; }
    // The template folder (large layout) and the personal template window.
    TemplatePanes* templatePanes() const { return m_templatePanes; }
    // The topic groups and browser boxes of "知识" and "帮助".
    help::HelpPages* helpPages() const { return m_helpPages; }
    ExamSave* examSave() const { return m_examSave; }
    DicomSettingsGroup* dicomSettings() const { return m_dicomSettings; }
    BackupGroup* backupGroup() const { return m_backup; }
    WorklistPanel* worklist() const { return m_worklist; }
    PacsSending* pacsSending() const { return m_pacs; }
    // The reference lists and the combo boxes that show them; a page with a
    // department or doctor box registers it here to be kept in step.
    ReferenceListCombos* referenceLists() const { return m_referenceLists; }
    ReferenceListGroups* referenceListGroups() const { return m_referenceListGroups; }
    ReportPreferenceGroups* preferenceGroups() const { return m_preferenceGroups; }
    // F4, claimed for the whole desktop where X11 allows it.
    x11::GlobalHotKey* grabKey() const { return m_grabKey; }

signals:
    void pageSwitched(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeInWorkArea();
    void onPageSwitched(int index);
    void buildPages();

    Workstation& m_workstation;
    const ShellGeometry& m_geometry;
    QTabWidget* m_pages = nullptr;
    QLabel* m_hintLabel = nullptr;
    HintLine* m_hintLine = nullptr;
    wolan::LoginPage* m_loginPage = nullptr;
    wolan::DiagnosisPage* m_diagnosisPage = nullptr;
    ReportPrinting* m_printing = nullptr;
    wolan::RecordPage* m_recordPage = nullptr;
    PasswordChangeGroup* m_passwordChange = nullptr;
    search::SearchPanel* m_searchPanel = nullptr;
    search::ExportPanel* m_exportPanel = nullptr;
    ReferenceListCombos* m_referenceLists = nullptr;
    ReferenceListGroups* m_referenceListGroups = nullptr;
    ExamSave* m_examSave = nullptr;
    DicomSettingsGroup* m_dicomSettings = nullptr;
    BackupGroup* m_backup = nullptr;
    WorklistPanel* m_worklist = nullptr;
    PacsSending* m_pacs = nullptr;
    TemplatePanes* m_templatePanes = nullptr;
    help::HelpPages* m_helpPages = nullptr;
    ReportPreferenceGroups* m_preferenceGroups = nullptr;
    x11::GlobalHotKey* m_grabKey = nullptr;
    bool m_activatedOnce = false;
    bool m_shownOnce = false;
};

// Captions of the pages, in order.
const QStringList& pageCaptions();

} // namespace wolan
