#pragma once
// The record tree as a model over the table's tree rows, so that a database
// of years of examinations opens at once: building reads the year and month
// rows only, and a folder's own rows (a month's patients: the rows between
// it and the next folder row) become nodes when the view opens it or a
// caller asks for one of them. Node positions follow the table: the node of
// 项目索引 i is node i in pre-order, whether its month is open or not.
#include "records/exam_table.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QHash>
#include <deque>
#include <functional>
#include <vector>

namespace wolan {

class RecordTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit RecordTreeModel(QObject* parent = nullptr);
    ~RecordTreeModel() override;

    // Empties the model and builds it from the folder rows in table order.
    // Each folder hangs under the nearest preceding folder named by its
    // 父项索引 on the current ancestor chain (one whose parent is not there
    // goes to the root). Rows before the first folder, which only a damaged
    // table has, are read at once and placed the same way. The rows of a
    // folder are read later through the store behind `table`, which must
    // stay open until the next build or clear. False when the folder rows
    // could not be read to their end (a damaged file, a failing disk): the
    // model then holds the folders read before.
    bool build(const ExamTable& table);
    // The same in two halves: the rows the build needs, read from the table
    // (on any thread: it touches no model), then the build from them on the
    // model's thread, which reads nothing. `table` is the one read.
    struct TreeRows {
        std::vector<TableRow> folders; // every year and month row
        std::vector<TableRow> leading; // rows before the first folder
        int leadingRows = 0;           // how many there should be
        int lastRow = -1;              // 项目索引 of the table's last row
        bool read = true;              // the folder rows were read to their end
    };
    static TreeRows readTree(const ExamTable& table);
    bool build(const ExamTable& table, TreeRows rows);
    void clear();

    // How a folder's rows are read when it opens: `work` reads the table
    // the model was built from, here or elsewhere (a department database on
    // a worker, the window painting meanwhile); false when it was not run,
    // the folder then staying unread until asked again. Unset, the rows are
    // read here from the store of the last build.
    using Reader = std::function<bool(const std::function<void(const ExamTable&)>& work)>;
    void setReader(Reader reader) { m_reader = std::move(reader); }

    // Rows of the table the model stands for, its folders opened or not.
    int nodeCount() const { return m_count; }
    // Nodes made since the last build: the folders and the rows of the
    // folders opened. What the model costs in memory grows with this.
    int nodesMade() const { return int(m_pool.size()); }

    // The calls by 项目索引 open the row's folder when it is not open yet.
    QModelIndex indexOfItem(int itemIndex) const;
    // 项目索引 of the node, -1 for an invalid index.
    int itemIndexOf(const QModelIndex& index) const;
    int parentItemOf(int itemIndex) const;
    int imageOf(int itemIndex) const;
    QString textOf(int itemIndex) const;
    // The key of the row the node stands for (0 when not known), which a
    // read or a deletion by 项目索引 checks on a table other workstations
    // change: a node whose row moved must not reach another row.
    qint64 keyOf(int itemIndex) const;

    void setImages(int itemIndex, int image, int selectedImage);
    // A node's caption after its row's 项目名称 changed (a corrected name).
    void setText(int itemIndex, const QString& text);
    // Appends a node for a row just added at the end of the table. A row
    // added to a month not open yet only counts until the month is opened,
    // which reads it from the table.
    bool appendItem(int parentItemIndex, const QString& text, int image, int selectedImage, qint64 key = 0);
    // Removes the nodes first..last (a whole subtree, as the table's
    // deletion found it) and renumbers the nodes after them, as the deletion
    // renumbers the rows, in open folders and closed ones alike. Should the
    // range not be the subtree of the node at `first` (a damaged table), the
    // model is built again from the table.
    bool removeSubtree(int first, int last);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // True for a folder with rows of its own not read yet.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A folder's rows could not be read to their end: it holds those read
    // before. Emitted while the view may be laying itself out; tell the
    // doctor through a queued connection.
    void readFailed();

private:
    // Nodes are small and live in a pool, their texts in one shared
    // buffer: a large tree costs a few allocations, not two per row.
    struct Node {
        Node* parent = nullptr;
        std::vector<Node*> children;
        int row = 0;       // position among the parent's children
        int itemIndex = 0; // position in pre-order
        qint64 key = 0;    // the row's key in the table
        int image = 0;
        int selectedImage = 0;
        int textStart = 0; // in m_texts
        int textLength = 0;
        // A folder's own rows: those after it up to the next folder row.
        // Once read (`open`), `own` holds their nodes by position (null for
        // a row a failed read did not reach).
        bool folder = false;
        bool open = false;
        int ownRows = 0;
        std::vector<Node*> own;
    };
    using Chain = std::vector<std::pair<int, Node*>>; // (项目索引, node) from the top down

    void reset();
    Node* newNode(const TableRow& row);
    Node* newNode(const QString& text, int image, int selectedImage);
    QString textOfNode(const Node* node) const;
    Node* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOfNode(const Node* node) const;
    const QIcon& iconFor(int image, int selectedImage) const;
    std::vector<Node*>& siblingsOf(Node* parent) { return parent ? parent->children : m_roots; }

    // The folder whose own rows hold `itemIndex` or which is that row;
    // null before the first folder.
    Node* folderAt(int itemIndex) const;
    // The node of 项目索引 `itemIndex`; with `open`, its folder is opened
    // first when needed. Null out of range or for a row not read.
    Node* nodeOf(int itemIndex, bool open) const;
    void openFolder(Node* folder);
    bool hasUnreadRows(const Node* node) const { return node && node->folder && !node->open && node->ownRows > 0; }
    // The last 项目索引 of the folder's subtree in the model.
    int lastOfFolder(const Node* folder) const;
    static int subtreeSize(const Node* node);
    // Shifts the 项目索引 of every node after `last` down by `count`.
    void renumberAfter(int last, int count);
    bool rebuild();

    std::deque<Node> m_pool;       // stable addresses; removed nodes stay until the next build
    std::vector<Node*> m_folders;  // every year and month, by 项目索引
    std::vector<Node*> m_leading;  // rows before the first folder, by 项目索引
    std::vector<Node*> m_roots;
    QString m_texts;
    int m_count = 0;
    SqlStore* m_store = nullptr; // where the folders' rows are read from
    Reader m_reader;
    quint64 m_generation = 0; // counts the builds and clears, whose nodes go
    mutable QHash<quint64, QIcon> m_icons;
};

} // namespace wolan
