#include "records/record_tree_model.h"
#include "records/table_job.h"

#include "platform/builtin_pictures.h"
#include "records/schema.h"

#include <algorithm>

namespace wolan {

namespace {

// One step of the ancestor walk: the node named by `parentIndex` on the
// chain (null when it is not there, or for -1), the chain cut back to the
// nodes above the new one.
template <typename Chain>
auto parentOnChain(Chain& chain, int parentIndex) -> typename Chain::value_type::second_type
{
    // A root row ends the chain, so no earlier node can become the parent of a row that follows.
    if (parentIndex == -1) {
        chain.clear();
        return nullptr;
    }
    // The chain ascends by index. With 0, 1, 5 on it, parent 1 cuts it to 0, 1 and returns node 1;
    // parent 3 also cuts it to 0, 1 but returns null.
    size_t keep = 0;
    while (keep < chain.size() && chain[keep].first < parentIndex)
        ++keep;
    typename Chain::value_type::second_type parent = nullptr;
    if (keep < chain.size() && chain[keep].first == parentIndex) {
        parent = chain[keep].second;
        ++keep;
    }
    chain.resize(keep);
    return parent;
}

} // namespace

RecordTreeModel::RecordTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
RecordTreeModel::~RecordTreeModel() = default;

void RecordTreeModel::reset()
{
    ++m_generation;
    m_folders.clear();
    m_leading.clear();
    m_roots.clear();
    m_pool.clear();
    m_texts.clear();
    m_count = 0;
}

void RecordTreeModel::clear()
{
    beginResetModel();
    reset();
    m_store = nullptr;
    endResetModel();
}

// Texts are slices of one shared string, and nodes are linked by plain pointers, so the pool must
// not move its nodes as it grows. A removed node and its text stay in memory until the next reset.
RecordTreeModel::Node* RecordTreeModel::newNode(const QString& text, int image, int selectedImage)
{
    Node& node = m_pool.emplace_back();
    node.textStart = int(m_texts.size());
    node.textLength = int(text.size());
    node.image = image;
    node.selectedImage = selectedImage;
    m_texts += text;
    return &node;
}

RecordTreeModel::Node* RecordTreeModel::newNode(const TableRow& row)
{
    Node* node = newNode(row.itemName, row.image, row.selectedImage);
    node->key = row.key;
    return node;
}

QString RecordTreeModel::textOfNode(const Node* node) const
{
    return m_texts.mid(node->textStart, node->textLength);
}

RecordTreeModel::TreeRows RecordTreeModel::readTree(const ExamTable& table)
{
    TreeRows rows;
    rows.read = table.readFolderRows(RowFields::Tree, [&](const TableRow& row) { rows.folders.push_back(row); });
    // Each folder owns the rows up to the next folder row; the last one those
    // up to the end of the table, unless the read stopped before the end.
    rows.lastRow = rows.read ? table.lastItemIndex() : rows.folders.empty() ? -1 : rows.folders.back().itemIndex;
    const int count = rows.folders.empty() ? rows.lastRow + 1
                                           : std::max(rows.lastRow, rows.folders.back().itemIndex) + 1;
    // Rows before the first folder, which only a damaged table has.
    rows.leadingRows = rows.folders.empty() ? count : rows.folders.front().itemIndex;
    if (rows.leadingRows > 0) {
        const bool leadingRead = table.readItemRange(0, rows.leadingRows - 1, RowFields::Tree, [&](const TableRow& row) {
            if (rows.leading.size() < size_t(rows.leadingRows))
                rows.leading.push_back(row);
        });
        rows.read = leadingRead && rows.read;
    }
    return rows;
}

bool RecordTreeModel::build(const ExamTable& table)
{
    return build(table, readTree(table));
}

bool RecordTreeModel::build(const ExamTable& table, TreeRows rows)
{
    beginResetModel();
    reset();
    m_store = &table.store();

    // The folders, placed by the walk over the folder rows alone: in a
    // sound table a folder's parent is a folder, so this is the tree the
    // walk over every row makes, less the patients.
    Chain chain;
    bool read = rows.read;
    for (const TableRow& row : rows.folders) {
        Node* node = newNode(row);
        node->folder = true;
        node->itemIndex = row.itemIndex;
        Node* parent = parentOnChain(chain, row.parentIndex);
        std::vector<Node*>& siblings = siblingsOf(parent);
        node->parent = parent;
        node->row = int(siblings.size());
        siblings.push_back(node);
        chain.emplace_back(node->itemIndex, node);
        m_folders.push_back(node);
    }

    const int lastRow = rows.lastRow;
    for (size_t i = 0; i < m_folders.size(); ++i) {
        Node* folder = m_folders[i];
        const int end = i + 1 < m_folders.size() ? m_folders[i + 1]->itemIndex : lastRow + 1;
        folder->ownRows = std::max(0, end - folder->itemIndex - 1);
        folder->open = folder->ownRows == 0;
    }
    m_count = m_folders.empty() ? lastRow + 1 : std::max(lastRow, m_folders.back()->itemIndex) + 1;

    // Rows before the first folder go to the root as the walk puts them.
    const int leadingRows = rows.leadingRows;
    if (leadingRows > 0) {
        std::vector<Node*> roots;
        chain.clear();
        for (const TableRow& row : rows.leading) {
            Node* node = newNode(row);
            node->itemIndex = int(m_leading.size());
            Node* parent = parentOnChain(chain, row.parentIndex);
            std::vector<Node*>& siblings = parent ? parent->children : roots;
            node->parent = parent;
            node->row = int(siblings.size());
            siblings.push_back(node);
            chain.emplace_back(node->itemIndex, node);
            m_leading.push_back(node);
        }
        if (m_leading.size() < size_t(leadingRows))
            read = false;
        m_leading.resize(size_t(leadingRows), nullptr);
        m_roots.insert(m_roots.begin(), roots.begin(), roots.end());
        for (size_t i = 0; i < m_roots.size(); ++i)
            m_roots[i]->row = int(i);
    }
    endResetModel();
    return read;
}

// Gives the last folder at or before the index, or null for a leading row. The search relies on
// m_folders ascending by itemIndex.
RecordTreeModel::Node* RecordTreeModel::folderAt(int itemIndex) const
{
    const auto after = std::upper_bound(m_folders.begin(), m_folders.end(), itemIndex,
                                        [](int item, const Node* folder) { return item < folder->itemIndex; });
    return after == m_folders.begin() ? nullptr : *(after - 1);
}

RecordTreeModel::Node* RecordTreeModel::nodeOf(int itemIndex, bool open) const
{
    if (itemIndex < 0 || itemIndex >= m_count)
        return nullptr;
    Node* folder = folderAt(itemIndex);
    if (!folder)
        return size_t(itemIndex) < m_leading.size() ? m_leading[size_t(itemIndex)] : nullptr;
    if (folder->itemIndex == itemIndex)
        return folder;
    // For a folder at 5, item 8 is at position 2 of its own rows.
    const int position = itemIndex - folder->itemIndex - 1;
    if (position >= folder->ownRows)
        return nullptr;
    if (!folder->open) {
        if (!open)
            return nullptr;
        // Opening a folder is a cache filled on demand: the model the view
        // sees gains rows, and says so, but stands for the same table.
        const_cast<RecordTreeModel*>(this)->openFolder(folder);
    }
    return size_t(position) < folder->own.size() ? folder->own[size_t(position)] : nullptr;
}

void RecordTreeModel::openFolder(Node* folder)
{
    // While a job on a worker holds the table, the folder stays unread and
    // is read when the view asks again.
    if (!hasUnreadRows(folder) || TableJob::running())
        return;
    const int first = folder->itemIndex + 1;
    const int last = folder->itemIndex + folder->ownRows;
    std::vector<Node*> made;
    std::vector<Node*> top; // the rows right under the folder, in order
    made.reserve(size_t(folder->ownRows));
    // The rows are read first, perhaps on a worker, which must not touch
    // the model; the nodes are made from them here.
    std::vector<TableRow> rows;
    bool read = false;
    const quint64 generation = m_generation;
    const auto readRows = [&](const ExamTable& table) {
        read = table.readItemRange(first, last, RowFields::Tree, [&](const TableRow& row) {
            if (rows.size() < size_t(folder->ownRows))
                rows.push_back(row);
        });
    };
    if (m_reader) {
        if (!m_reader(readRows))
            return;
    } else if (m_store) {
        readRows(ExamTable(*m_store));
    }
    // The read may have let the window's events through: the rows are
    // placed only in the tree they were read for, into a folder still
    // waiting for them.
    if (generation != m_generation || !hasUnreadRows(folder) || folder->itemIndex + folder->ownRows != last)
        return;
    // The walk of the build, from the folder down: a row whose parent is not
    // on the chain stays in the folder it follows, as the nodes after the
    // folder in pre-order are its own.
    Chain chain {{folder->itemIndex, folder}};
    for (const TableRow& row : rows) {
        Node* node = newNode(row);
        node->itemIndex = first + int(made.size());
        Node* parent = parentOnChain(chain, row.parentIndex);
        if (!parent) {
            parent = folder;
            chain.assign(1, {folder->itemIndex, folder});
        }
        node->parent = parent;
        if (parent == folder) {
            top.push_back(node);
        } else {
            node->row = int(parent->children.size());
            parent->children.push_back(node);
        }
        chain.emplace_back(node->itemIndex, node);
        made.push_back(node);
    }
    if (made.size() < size_t(folder->ownRows))
        read = false;
    made.resize(size_t(folder->ownRows), nullptr);

    // The folder's own rows come before its child folders.
    const bool inserting = !top.empty();
    if (inserting)
        beginInsertRows(indexOfNode(folder), 0, int(top.size()) - 1);
    folder->children.insert(folder->children.begin(), top.begin(), top.end());
    for (size_t i = 0; i < folder->children.size(); ++i)
        folder->children[i]->row = int(i);
    folder->own = std::move(made);
    folder->open = true;
    if (inserting)
        endInsertRows();
    if (!read)
        emit readFailed();
}

bool RecordTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return hasUnreadRows(nodeAt(parent));
}

void RecordTreeModel::fetchMore(const QModelIndex& parent)
{
    openFolder(nodeAt(parent));
}

// This and the lookups by 项目索引 below pass open = true: asking about a row in an unread folder
// reads that folder and can insert rows into the view.
QModelIndex RecordTreeModel::indexOfItem(int itemIndex) const
{
    return indexOfNode(nodeOf(itemIndex, true));
}

int RecordTreeModel::itemIndexOf(const QModelIndex& index) const
{
    const Node* node = nodeAt(index);
    return node ? node->itemIndex : -1;
}

// Returns -1 for a root row and also for an index that has no node.
int RecordTreeModel::parentItemOf(int itemIndex) const
{
    const Node* node = nodeOf(itemIndex, true);
    return node && node->parent ? node->parent->itemIndex : -1;
}

qint64 RecordTreeModel::keyOf(int itemIndex) const
{
    const Node* node = nodeOf(itemIndex, true);
    return node ? node->key : 0;
}

int RecordTreeModel::imageOf(int itemIndex) const
{
    const Node* node = nodeOf(itemIndex, true);
    return node ? node->image : -1;
}

QString RecordTreeModel::textOf(int itemIndex) const
{
    const Node* node = nodeOf(itemIndex, true);
    return node ? textOfNode(node) : QString();
}

void RecordTreeModel::setImages(int itemIndex, int image, int selectedImage)
{
    Node* node = nodeOf(itemIndex, true);
    if (!node)
        return;
    node->image = image;
    node->selectedImage = selectedImage;
    const QModelIndex index = indexOfNode(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void RecordTreeModel::setText(int itemIndex, const QString& text)
{
    Node* node = nodeOf(itemIndex, true);
    if (!node || textOfNode(node) == text)
        return;
    // The old text stays in the buffer unused until the next build.
    node->textStart = int(m_texts.size());
    node->textLength = int(text.size());
    m_texts += text;
    const QModelIndex index = indexOfNode(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

// The new row takes the index m_count, the end of the table. It must be in the table as well,
// since an unread folder only counts it here and gets its node from the table later.
bool RecordTreeModel::appendItem(int parentItemIndex, const QString& text, int image, int selectedImage, qint64 key)
{
    Node* parent = nullptr;
    if (parentItemIndex >= 0) {
        // A parent that is a folder comes back without being read. A parent among a folder's own
        // rows opens that folder, and if it is the last one, the counting branch below no longer
        // applies.
        parent = nodeOf(parentItemIndex, true);
        if (!parent)
            return false;
    }
    const bool folder = image >= schema::FolderImage;
    Node* owner = m_folders.empty() ? nullptr : m_folders.back(); // whose own rows a row joins
    if (!folder && owner && !owner->open) {
        // Read with the others when the month is opened.
        ++owner->ownRows;
        ++m_count;
        if (owner->ownRows == 1 && owner->children.empty()) {
            const QModelIndex index = indexOfNode(owner); // it has rows to show now
            emit dataChanged(index, index);
        }
        return true;
    }
    std::vector<Node*>& siblings = siblingsOf(parent);
    const int row = int(siblings.size());
    beginInsertRows(indexOfNode(parent), row, row);
    Node* node = newNode(text, image, selectedImage);
    node->key = key;
    node->parent = parent;
    node->row = row;
    node->itemIndex = m_count;
    siblings.push_back(node);
    if (folder) {
        node->folder = true;
        // A new folder owns nothing yet, so there is nothing to read; rows appended next get their
        // nodes directly.
        node->open = true;
        m_folders.push_back(node);
    } else if (owner) {
        // Keeps own as long as ownRows, so positions still follow from the index. With the last
        // folder at 5 owning 3 rows, m_count is 9 and the new node lands at position 3.
        owner->own.push_back(node);
        ++owner->ownRows;
    } else {
        m_leading.push_back(node);
    }
    ++m_count;
    endInsertRows();
    return true;
}

// Skips the folders nested under this one and stops before the next that is not. With folder 0
// holding folders 1 and 5 and another root folder at 9, the last row of folder 0 is 8. The rows
// themselves need not have been read.
int RecordTreeModel::lastOfFolder(const Node* folder) const
{
    const auto isUnder = [folder](const Node* node) {
        for (const Node* p = node->parent; p; p = p->parent) {
            if (p == folder)
                return true;
        }
        return false;
    };
    auto next = std::upper_bound(m_folders.begin(), m_folders.end(), folder->itemIndex,
                                 [](int item, const Node* f) { return item < f->itemIndex; });
    while (next != m_folders.end() && isUnder(*next))
        ++next;
    return next == m_folders.end() ? m_count - 1 : (*next)->itemIndex - 1;
}

// Counts the node itself and the descendants that have nodes; rows of an unread folder are not
// included.
int RecordTreeModel::subtreeSize(const Node* node)
{
    int size = 0;
    std::vector<const Node*> pending {node};
    while (!pending.empty()) {
        const Node* at = pending.back();
        pending.pop_back();
        ++size;
        pending.insert(pending.end(), at->children.begin(), at->children.end());
    }
    return size;
}

// Expects the removed entries to be out of the lists already, and moves the indices above last
// down by count. Null slots are skipped.
void RecordTreeModel::renumberAfter(int last, int count)
{
    const auto shift = [&](Node* node) {
        if (node && node->itemIndex > last)
            node->itemIndex -= count;
    };
    for (Node* node : m_leading)
        shift(node);
    // Folders before the removed rows own rows before them too.
    auto folder = std::upper_bound(m_folders.begin(), m_folders.end(), last,
                                   [](int item, const Node* f) { return item < f->itemIndex; });
    // The folder before the removed rows may own rows after them: when row 3 of a folder at 1 with
    // rows 2 to 4 goes, row 4 becomes 3. So the walk starts one folder earlier.
    if (folder != m_folders.begin())
        --folder;
    for (; folder != m_folders.end(); ++folder) {
        shift(*folder);
        for (Node* node : (*folder)->own)
            shift(node);
    }
}

// The range is inclusive and must be one whole subtree. Where it does not match the nodes, the
// tree is read again from the table, so the rows have to be deleted there before this is called.
bool RecordTreeModel::removeSubtree(int first, int last)
{
    if (first < 0 || last < first || last >= m_count)
        return false;
    const int count = last - first + 1;
    Node* folder = folderAt(first);
    Node* top = nullptr;
    bool ownRows = false; // removing rows of a folder's own, or leading, rows
    int position = 0;     // of `first` among those rows
    if (folder && folder->itemIndex == first) {
        if (lastOfFolder(folder) != last)
            return rebuild();
        top = folder;
    } else {
        ownRows = true;
        const int base = folder ? folder->itemIndex + 1 : 0;
        const int rows = folder ? folder->ownRows : int(m_leading.size());
        position = first - base;
        // A subtree that starts among a folder's own rows must also end among them.
        if (last - base >= rows)
            return rebuild();
        // An unread folder has no nodes to compare or remove; lowering its row count is enough.
        if (!folder || folder->open) {
            top = folder ? folder->own[size_t(position)] : m_leading[size_t(position)];
            // A row a failed read did not reach has no node, nor the rows after it.
            if (top && subtreeSize(top) != count)
                return rebuild();
        }
    }

    if (top) {
        std::vector<Node*>& siblings = siblingsOf(top->parent);
        // Announcing the top node covers its descendants too, as Qt treats them as removed with
        // their parent.
        beginRemoveRows(indexOfNode(top->parent), top->row, top->row);
        siblings.erase(siblings.begin() + top->row);
        for (size_t i = size_t(top->row); i < siblings.size(); ++i)
            siblings[i]->row = int(i);
    }
    if (!ownRows) {
        // Drops the folder and those nested in it; the lists of rows they own go out of use with
        // them.
        const auto begin = std::lower_bound(m_folders.begin(), m_folders.end(), first,
                                            [](const Node* f, int item) { return f->itemIndex < item; });
        const auto end = std::upper_bound(begin, m_folders.end(), last,
                                          [](int item, const Node* f) { return item < f->itemIndex; });
        m_folders.erase(begin, end);
    } else if (folder) {
        if (folder->open)
            folder->own.erase(folder->own.begin() + position, folder->own.begin() + position + count);
        folder->ownRows -= count;
    } else {
        m_leading.erase(m_leading.begin() + position, m_leading.begin() + position + count);
    }
    m_count -= count;
    // Runs before endRemoveRows, so code reacting to that signal already sees the new indices and
    // count.
    renumberAfter(last, count);
    if (top)
        endRemoveRows();
    else if (folder && folder->ownRows == 0 && folder->children.empty()) {
        const QModelIndex index = indexOfNode(folder); // nothing left to show under it
        emit dataChanged(index, index);
    }
    return true;
}

// Returns false when there is no store or the read fails. The reset invalidates the indexes that
// views hold, so what they had expanded or selected is lost.
bool RecordTreeModel::rebuild()
{
    return m_store && build(ExamTable(*m_store));
}

RecordTreeModel::Node* RecordTreeModel::nodeAt(const QModelIndex& index) const
{
    // An invalid index stands for the invisible root, represented here by null; indexOfNode maps
    // null back the same way.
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

// Counts only the children that have nodes, so an unread folder can report 0 while hasChildren
// says true. That lets a view offer to expand it, and the expansion then triggers fetchMore.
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
    return rowCount(parent) > 0 || hasUnreadRows(nodeAt(parent));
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
    // Both numbers share one 64-bit key: images 4 and 5 give 0x0000000400000005. The casts to
    // quint32 stop a -1 in the lower half from spreading into the upper one.
    const quint64 key = (quint64(quint32(image)) << 32) | quint32(selectedImage);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        // Loaded when an icon is first needed, then shared by later calls.
        static const QList<QPixmap> pictures = pictures::recordTreePictures();
        QIcon icon;
        if (image >= 0 && image < pictures.size())
            icon.addPixmap(pictures[image], QIcon::Normal);
        if (selectedImage >= 0 && selectedImage < pictures.size())
            icon.addPixmap(pictures[selectedImage], QIcon::Selected);
        // Cached even when a number lies outside the picture list, in which case no picture is
        // added for that mode.
        it = m_icons.insert(key, icon);
    }
    return *it;
}

} // namespace wolan
