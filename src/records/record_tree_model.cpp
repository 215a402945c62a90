#include "records/record_tree_model.h"

#include "platform/builtin_pictures.h"
#include "records/schema.h"

namespace wolan {

RecordTreeModel::RecordTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
RecordTreeModel::~RecordTreeModel() = default;

void RecordTreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_pool.clear();
    m_texts.clear();
    endResetModel();
}

RecordTreeModel::Node* RecordTreeModel::newNode(const QString& text)
{
    Node& node = m_pool.emplace_back();
    node.textStart = int(m_texts.size());
    node.textLength = int(text.size());
    m_texts += text;
    return &node;
}

QString RecordTreeModel::textOfNode(const Node* node) const
{
    return m_texts.mid(node->textStart, node->textLength);
}

bool RecordTreeModel::build(const ExamTable& table)
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_pool.clear();
    m_texts.clear();

    // This loop is the whole cost of opening a large database.
    std::vector<std::pair<int, Node*>> ancestors; // (row position, node)
    int position = 0;
    const bool read = table.forEachRow(RowFields::Tree, [&](const TableRow& row) {
        Node* node = newNode(row.itemName);
        node->image = row.image;
        node->selectedImage = row.selectedImage;
        node->itemIndex = position;

        Node* parent = nullptr;
        if (row.parentIndex == -1) {
            ancestors.clear();
        } else {
            size_t keep = 0;
            while (keep < ancestors.size() && ancestors[keep].first < row.parentIndex)
                ++keep;
            if (keep < ancestors.size() && ancestors[keep].first == row.parentIndex) {
                parent = ancestors[keep].second;
                ++keep;
            }
            ancestors.resize(keep);
        }
        std::vector<Node*>& siblings = parent ? parent->children : m_roots;
        node->parent = parent;
        node->row = int(siblings.size());
        siblings.push_back(node);
        ancestors.emplace_back(position, node);
        m_nodes.push_back(node);
        ++position;
    });
    endResetModel();
    return read;
}

QModelIndex RecordTreeModel::indexOfItem(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= nodeCount())
        return {};
    return indexOfNode(m_nodes[size_t(itemIndex)]);
}

int RecordTreeModel::itemIndexOf(const QModelIndex& index) const
{
    const Node* node = nodeAt(index);
    return node ? node->itemIndex : -1;
}

int RecordTreeModel::parentItemOf(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= nodeCount())
        return -1;
    const Node* parent = m_nodes[size_t(itemIndex)]->parent;
    return parent ? parent->itemIndex : -1;
}

int RecordTreeModel::imageOf(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < nodeCount() ? m_nodes[size_t(itemIndex)]->image : -1;
}

QString RecordTreeModel::textOf(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < nodeCount() ? textOfNode(m_nodes[size_t(itemIndex)]) : QString();
}

void RecordTreeModel::setImages(int itemIndex, int image, int selectedImage)
{
    if (itemIndex < 0 || itemIndex >= nodeCount())
        return;
    Node* node = m_nodes[size_t(itemIndex)];
    node->image = image;
    node->selectedImage = selectedImage;
    const QModelIndex index = indexOfNode(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

bool RecordTreeModel::appendItem(int parentItemIndex, const QString& text, int image, int selectedImage)
{
    Node* parent = nullptr;
    if (parentItemIndex >= 0) {
        if (parentItemIndex >= nodeCount())
            return false;
        parent = m_nodes[size_t(parentItemIndex)];
    }
    std::vector<Node*>& siblings = parent ? parent->children : m_roots;
    const int row = int(siblings.size());
    beginInsertRows(parent ? indexOfNode(parent) : QModelIndex(), row, row);
    Node* node = newNode(text);
    node->parent = parent;
    node->row = row;
    node->itemIndex = nodeCount();
    node->image = image;
    node->selectedImage = selectedImage;
    siblings.push_back(node);
    m_nodes.push_back(node);
    endInsertRows();
    return true;
}

bool RecordTreeModel::removeSubtree(int first, int last)
{
    if (first < 0 || last < first || last >= nodeCount())
        return false;
    Node* top = m_nodes[size_t(first)];
    std::vector<Node*>& siblings = top->parent ? top->parent->children : m_roots;
    beginRemoveRows(top->parent ? indexOfNode(top->parent) : QModelIndex(), top->row, top->row);
    siblings.erase(siblings.begin() + top->row);
    for (size_t i = size_t(top->row); i < siblings.size(); ++i)
        siblings[i]->row = int(i);
    m_nodes.erase(m_nodes.begin() + first, m_nodes.begin() + last + 1);
    for (size_t i = size_t(first); i < m_nodes.size(); ++i)
        m_nodes[i]->itemIndex = int(i);
    endRemoveRows();
    return true;
}

RecordTreeModel::Node* RecordTreeModel::nodeAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex RecordTreeModel::indexOfNode(const Node* node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node*>(node)) : QModelIndex();
}

QModelIndex RecordTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node* p = nodeAt(parent);
    const std::vector<Node*>& siblings = p ? p->children : m_roots;
    if (size_t(row) >= siblings.size())
        return {};
    return createIndex(row, 0, siblings[size_t(row)]);
}

QModelIndex RecordTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeAt(child);
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int RecordTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node* p = nodeAt(parent);
    return int(p ? p->children.size() : m_roots.size());
}

int RecordTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool RecordTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant RecordTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textOfNode(node);
    case Qt::DecorationRole:
        return iconFor(node->image, node->selectedImage);
    default:
        return {};
    }
}

const QIcon& RecordTreeModel::iconFor(int image, int selectedImage) const
{
    const quint64 key = (quint64(quint32(image)) << 32) | quint32(selectedImage);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        static const QList<QPixmap> pictures = pictures::recordTreePictures();
        QIcon icon;
        if (image >= 0 && image < pictures.size())
            icon.addPixmap(pictures[image], QIcon::Normal);
        if (selectedImage >= 0 && selectedImage < pictures.size())
            icon.addPixmap(pictures[selectedImage], QIcon::Selected);
        it = m_icons.insert(key, icon);
    }
    return *it;
}

} // namespace wolan
