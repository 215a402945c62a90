#pragma once
// The record tree as a model over the table's tree rows, so that a database
// of years of examinations opens at once: building reads four small columns
// in one pass and makes one light node per row; the view asks only for the
// nodes it shows. Node positions follow the table: the node of 项目索引 i is
// node i in pre-order.
#include "records/exam_table.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QHash>
#include <deque>
#include <vector>

namespace wolan {

class RecordTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit RecordTreeModel(QObject* parent = nullptr);
    ~RecordTreeModel() override;

    // Empties the model and builds it from the rows in table order. Each
    // row hangs under the nearest preceding row named by its 父项索引 on the
    // current ancestor chain (a row whose parent is not there goes to the
    // root). False when the table could not be read to its end (a damaged
    // file, a failing disk): the model then holds the rows read before.
    bool build(const ExamTable& table);
    void clear();

    int nodeCount() const { return int(m_nodes.size()); }
    QModelIndex indexOfItem(int itemIndex) const;
    // 项目索引 of the node, -1 for an invalid index.
    int itemIndexOf(const QModelIndex& index) const;
    int parentItemOf(int itemIndex) const;
    int imageOf(int itemIndex) const;
    QString textOf(int itemIndex) const;

    void setImages(int itemIndex, int image, int selectedImage);
    // Appends a node for a row just added at the end of the table.
    bool appendItem(int parentItemIndex, const QString& text, int image, int selectedImage);
    // Removes the nodes first..last (a whole subtree) and renumbers the
    // nodes after them, as the deletion renumbers the rows.
    bool removeSubtree(int first, int last);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    // Nodes are small and live in a pool, their texts in one shared
    // buffer: a large tree costs a few allocations, not two per row.
    struct Node {
        Node* parent = nullptr;
        std::vector<Node*> children;
        int row = 0;       // position among the parent's children
        int itemIndex = 0; // position in pre-order
        int image = 0;
        int selectedImage = 0;
        int textStart = 0; // in m_texts
        int textLength = 0;
    };

    Node* newNode(const QString& text);
    QString textOfNode(const Node* node) const;
    Node* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOfNode(const Node* node) const;
    const QIcon& iconFor(int image, int selectedImage) const;

    std::deque<Node> m_pool;     // stable addresses; removed nodes stay until the next build
    std::vector<Node*> m_nodes;  // by 项目索引
    QString m_texts;
    std::vector<Node*> m_roots;
    mutable QHash<quint64, QIcon> m_icons;
};

} // namespace wolan
