#pragma once
// The record tree ("记录树型框") as a view over RecordTreeModel, with its
// behaviour: only mouse clicks ask for a record to be shown, expanding and
// collapsing a folder is written back to its row, and the right-click menu
// "树形框右键" counts or deletes by node kind. On a department database the
// tree follows what other workstations save and delete.
#include "records/exam_table.h"
#include "records/record_tree_model.h"

#include <QTreeView>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace wolan {

// Where the menu opens: at the pointer's x, and on the 30-pixel row grid
// of the tree, 22 pixels below the top of the row the pointer is in.
QPoint treeMenuPosition(const QPoint& pointer, int treeTop);

// What the doctor is told, under the title "提示", when the database fails.
inline const QString kTreeReadFailed = QStringLiteral("读取数据库失败，记录树中的记录可能不全。");
inline const QString kDeletionFailed = QStringLiteral("删除失败，数据库未作任何改动。");
// Told under "提示" when a node's row moved or went before the doctor's
// action reached it.
inline const QString kChangedElsewhere = QStringLiteral("记录已被其他工作站更改，记录树已刷新，请重新选择。");

class ChangeWatch;
class TableUpkeep;

class RecordTreeView : public QTreeView {
    Q_OBJECT
public:
    // How the view asks and tells; the window passes its message boxes.
    // `warn` reports a failure of the database.
    struct Dialogs {
        std::function<bool(const QString& title, const QString& text)> ask;
        std::function<void(const QString& title, const QString& text)> inform;
        std::function<void(const QString& title, const QString& text)> warn;
    };

    RecordTreeView(const QString& prefix, std::function<ExamTable*()> database, QWidget* parent = nullptr);
    ~RecordTreeView() override;

    RecordTreeModel* treeModel() const { return m_model; }
    // Gives back what a deletion left for later, once the doctor pauses.
    TableUpkeep* upkeep() const { return m_upkeep; }
    QMenu* menu() const { return m_menu; }
    // A further entry of the menu, offered on patient nodes while
    // `offered` says so; it acts on the current item.
    QAction* addPatientAction(const QString& text, std::function<bool()> offered);
    // The open table as the workstation holds it, so that a deletion run on
    // a worker (a department database) keeps it alive until it has ended.
    void setSharedDatabase(std::function<std::shared_ptr<ExamTable>()> database)
    {
        m_sharedDatabase = std::move(database);
    }
    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    // Runs `work` on the open table: on a department database on a worker,
    // the window painting meanwhile (TableJob), on a file here. False, with
    // nothing run, when there is no table or another job holds it.
    bool runOnTable(const std::function<void(ExamTable&)>& work) const;

    // Builds the tree from the database, every folder collapsed; empty when
    // there is none. A month's patients are read when it is opened. When the
    // table cannot be read to its end the tree holds the rows read before,
    // and the doctor is told (kTreeReadFailed).
    // On a department database the view also starts hearing other
    // workstations' changes, until clear().
    void build();
    void clear();
    bool building() const { return m_building; }

    // Builds the tree anew from the table as it is now, keeping the folders
    // the doctor opened, the current item and the top row where their rows
    // still are (found by key, as their 项目索引 may have moved). False, the
    // doctor told, when the table could not be read; a table out of reach
    // leaves the tree as it was.
    bool refresh();
    // The same a moment from now, once what is under way is handled; calls
    // made meanwhile make one refresh.
    void refreshSoon();
    // Whether the view hears another workstation's changes.
    bool watching() const { return m_watch != nullptr; }

    // A failure of the database told under "提示", with the reason when the
    // server could not be reached; `later`: once the event under way (a
    // click) is handled.
    void warnFailure(const QString& text, bool later = false);
    // The text of such a message.
    QString failureText(const QString& text) const;

    // 项目索引 of the current item, -1 when there is none.
    int currentItem() const;
    // Makes an item current as the system does: the record page does not
    // follow; -1 leaves no item current.
    void setCurrentItem(int itemIndex);

    // The menu's actions on the current item. A deletion that fails changes
    // nothing, in the table and in the tree, and the doctor is told
    // (kDeletionFailed).
    void deleteCurrent();
    void countCurrent();

signals:
    // Show the record of this item on the record page (-1: nothing left).
    void showRecordRequested(int itemIndex);
    // The rows first..last (项目索引) went and the rows after them moved up.
    void rowsDeleted(int first, int last);
    // The tree was built anew after the table changed underneath it.
    void refreshed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Holds back refreshes while the view acts on item indexes it read (a
    // menu open, a deletion under way); one held back runs afterwards.
    class RefreshHold {
    public:
        explicit RefreshHold(RecordTreeView& view);
        ~RefreshHold();
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;
    private:
        RecordTreeView& m_view;
    };
    struct OpenState;

    void onExpansion(const QModelIndex& index, bool expanded);
    void warn(const QString& text);
    void watchTable();
    void onRefreshDue();
    // refresh(); `tellUnreachable`: the doctor is told when the table
    // cannot be read at all (the tree then stays as it was).
    // The rows a build needs, read on a worker for a department database;
    // with `probe`, after asking (twice) whether the table answers. False
    // when it does not, or while another job holds the table.
    bool readTreeRows(ExamTable* table, bool probe, RecordTreeModel::TreeRows* rows);
    bool rebuild(bool tellUnreachable);
    void tellWaitingFailure();
    // Whether the row at `itemIndex` is still the node's row: always on a
    // file, which only this program changes; on a department database as
    // read now.
    enum class NodeRow { Same, Moved, Unread };
    NodeRow nodeRow(int itemIndex) const;
    // The same, the doctor told when not: the tree refreshed when the row
    // moved.
    bool nodeStillThere(int itemIndex);
    OpenState openState() const;
    void restoreOpenState(const OpenState& state);
    bool isAncestorOrSelf(int ancestor, int item) const;
    NodeKind kindOf(int itemIndex) const;

    std::function<ExamTable*()> m_database;
    std::function<std::shared_ptr<ExamTable>()> m_sharedDatabase;
    RecordTreeModel* m_model = nullptr;
    TableUpkeep* m_upkeep = nullptr;
    Dialogs m_dialogs;
    QMenu* m_menu = nullptr;
    QAction* m_dayCount = nullptr;
    QAction* m_monthCount = nullptr;
    QAction* m_yearCount = nullptr;
    QAction* m_separator = nullptr;
    QAction* m_deletePatient = nullptr;
    QAction* m_deleteMonth = nullptr;
    QAction* m_deleteYear = nullptr;
    QList<QPair<QAction*, std::function<bool()>>> m_patientActions;
    bool m_building = false;
    bool m_mouseDriven = false;
    std::unique_ptr<ChangeWatch> m_watch;
    const ExamTable* m_watched = nullptr; // the table m_watch hears
    QTimer* m_refreshTimer = nullptr;
    int m_holds = 0;
    bool m_refreshHeld = false;
    QString m_failureToTell; // told once the event under way is handled
};

} // namespace wolan
