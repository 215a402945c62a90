#pragma once
// The search group "搜索" of the record page: the five boxes (a double
// click empties one), the scope label with its spinner, "搜索" and the
// clear/stop button, and the results list. The scan runs on a worker (see
// scan_run.h) while the click's handler lets the window's events run, so
// the list is whole when the click returns; the matches join the list at
// each of the window's turns. A second "搜索" during a scan ends it and
// starts the new one; closing the window or the database ends it too.
// On a department database the choice "待审核" under the buttons lists the
// examinations waiting for a reviewer's signature in the same list.
#include "search/record_search.h"
#include "window/window_layout.h"

#include <QObject>
#include <functional>
#include <memory>

class QAbstractSpinBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace wolan::search {

class SearchPanel : public QObject {
    Q_OBJECT
public:
    static inline const QString kSearchCaption = QStringLiteral("搜索");
    static inline const QString kSearchingCaption = QStringLiteral("正搜索中…");
    static inline const QString kClearCaption = QStringLiteral("清空");
    static inline const QString kStopCaption = QStringLiteral("停止搜索");

    // What the window lends the group: its message boxes and its hint line.
    struct Hooks {
        std::function<void(const QString& title, const QString& text, bool warning)> message;
        std::function<void(QWidget* control, std::function<QString()> hint)> attachHint;
    };

    // The open examination database, null when none; a scan holds it for
    // its length.
    using Database = std::function<std::shared_ptr<ExamTable>()>;

    // Builds the group on `page` at `rect` in the window's layout.
    SearchPanel(QWidget* page, const QRect& rect, Layout layout, Database database, Hooks hooks);
    ~SearchPanel() override;

    QGroupBox* group() const { return m_group; }
    QTreeWidget* results() const { return m_results; }
    QCheckBox* pendingChoice() const { return m_pendingChoice; }
    Scope scope() const { return m_scope; }
    bool searching() const { return m_active != nullptr; }
    // How long the worker scans between two turns of the window (0: the
    // window has a turn after every row).
    void setEventSlice(int ms) { m_sliceMs = ms; }

    void search();
    void clearOrStop();
    // Ends a running scan and waits for its worker (the matches so far stay).
    void cancel();
    // The rows first..last (项目索引) were deleted and the later ones moved
    // up: their results go and the later results follow their rows, so
    // that a pick never shows another examination.
    void rowsDeleted(int first, int last);

    // A database was opened: "待审核" is offered on a department database
    // only (the list moves down for it), and nothing found in the one
    // before stays listed.
    void databaseOpened();
    // "待审核" ticked: lists the examinations awaiting a signature, newest
    // first, read on a worker. Again after a signature while it is ticked.
    void listPendingReview();
    void refreshPendingReview();

    // Hints that name the scope.
    QString keywordHint() const;
    QString exclusionHint() const;
    QString scopeLabelHint() const;
    QString exclusionLabelHint() const;

    // Item data roles of the results list.
    static constexpr int kItemIndexRole = Qt::UserRole;
    static constexpr int kPictureRole = Qt::UserRole + 1;
    static constexpr int kKeyRole = Qt::UserRole + 2;

signals:
    // A result was clicked: show the row with this 项目索引 through the tree.
    void resultPicked(int itemIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ActiveScan;

    void stepScope(int steps);
    void addResult(const SearchResult& result);
    void flushResults();
    // The columns at their widths of the layout, and widened to what is shown.
    void resetColumnWidths();
    void widenColumnsFor(const QList<QTreeWidgetItem*>& items);
    void onResultClicked();
    void pendingChoiceToggled(bool ticked);
    void setSearchRunning(bool running);

    Layout m_layout;
    Hooks m_hooks;
    Database m_database;
    int m_sliceMs = EventSlices::kDefaultSliceMs;
    ActiveScan* m_active = nullptr; // the scan running, on the stack of its search()
    Scope m_scope = Scope::AllItems;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_referrer = nullptr;
    QLineEdit* m_examiner = nullptr;
    QLineEdit* m_keyword = nullptr;
    QLineEdit* m_exclusion = nullptr;
    QLabel* m_scopeLabel = nullptr;
    QAbstractSpinBox* m_spinner = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QTreeWidget* m_results = nullptr;
    QCheckBox* m_pendingChoice = nullptr;
    QList<QTreeWidgetItem*> m_pending; // found, not yet in the list
};

} // namespace wolan::search
