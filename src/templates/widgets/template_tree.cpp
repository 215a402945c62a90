/*
 * Shows the template file as a two-level tree, organs on top and their diseases below. The image
 * number stored in an item also tells its kind: 0 is a closed organ, 2 an open one and 4 a
 * disease. Expanding and collapsing switch an organ between 0 and 2, and the lookups read the kind
 * from the same number, so changing the numbering affects both.
 */
#include "templates/widgets/template_tree.h"

#include "platform/builtin_pictures.h"
#include "platform/ini_lines.h"
#include "templates/template_document.h"
#include "templates/template_file.h"

#include <QFocusEvent>

namespace wolan::templates {

TemplateTree::TemplateTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A picture pair per kind: the plain one, and the other shown while the
    // item is selected.
    const QList<QPixmap> pictures = pictures::templateTreePictures();
    // Pair k serves the image numbers 2k and 2k + 1. The bound leaves out a last picture without a
    // partner.
    for (int i = 0; i + 1 < pictures.size(); i += 2) {
        QIcon icon;
        icon.addPixmap(pictures[i], QIcon::Normal);
        icon.addPixmap(pictures[i + 1], QIcon::Selected);
        m_icons.append(icon);
    }
    connect(this, &QTreeWidget::itemExpanded, this, &TemplateTree::expanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TemplateTree::collapsed);
}

QStringList TemplateTree::loadTemplateTree(const TemplateFile& file)
{
    // One read of the file for the whole tree.
    const TemplateDocument doc(ini::readFileBytes(file.path()).value_or(QByteArray()));
    const QStringList organs = doc.sections();

    setUpdatesEnabled(false);
    m_filling = true;
    // Deletes the old items, so item pointers obtained before a reload must not be used
    // afterwards.
    clear();
    for (qsizetype o = 0; o < organs.size(); ++o) {
        auto* organ = new QTreeWidgetItem(this, {organs[o]});
        setImages(organ, 0, 1);
        // Numbers count from 1, for organs over the tree and for diseases within their organ.
        organ->setData(0, ValueRole, int(o + 1));
        const QStringList diseases = doc.keys(organs[o]);
        for (qsizetype d = 0; d < diseases.size(); ++d) {
            auto* disease = new QTreeWidgetItem(organ, {diseases[d]});
            setImages(disease, 4, 5);
            disease->setData(0, ValueRole, int(d + 1));
        }
    }
    m_filling = false;
    setUpdatesEnabled(true);
    return organs;
}

bool TemplateTree::isOrganItem(const QTreeWidgetItem* item)
{
    // A null item is not an organ. An item without image data reads as 0 and would count as one,
    // so images are set right after creation.
    return item && image(item) < 4;
}

int TemplateTree::image(const QTreeWidgetItem* item)
{
    return item->data(0, ImageRole).toInt();
}

int TemplateTree::selectedImage(const QTreeWidgetItem* item)
{
    return item->data(0, SelectedImageRole).toInt();
}

TemplateItem TemplateTree::itemOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    if (isOrganItem(item))
        return {item->text(0), QString()};
    return {item->parent() ? item->parent()->text(0) : QString(), item->text(0)};
}

QTreeWidgetItem* TemplateTree::selectedItem() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QTreeWidgetItem* TemplateTree::organItem(const QString& organ) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (sameName(topLevelItem(i)->text(0), organ))
            return topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TemplateTree::diseaseItem(const QString& organ, const QString& disease) const
{
    QTreeWidgetItem* parent = organItem(organ);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (sameName(parent->child(i)->text(0), disease))
            return parent->child(i);
    return nullptr;
}

void TemplateTree::setImages(QTreeWidgetItem* item, int image, int selectedImage)
{
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    // Both numbers of a pair lead to one icon: 4 / 2 is 2, the third. A missing icon leaves the
    // item without a picture.
    item->setIcon(0, m_icons.value(image / 2));
}

void TemplateTree::expanded(QTreeWidgetItem* item)
{
    // Only a closed organ changes, so a disease keeps its 4 and remains a disease to isOrganItem.
    if (!m_filling && image(item) == 0)
        setImages(item, 2, 3);
    // With nothing selected, the opened item becomes the current one.
    if (!selectedItem())
        setCurrentItem(item);
}

void TemplateTree::collapsed(QTreeWidgetItem* item)
{
    if (!m_filling && image(item) == 2)
        setImages(item, 0, 1);
}

void TemplateTree::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    // A popup such as the context menu takes the focus only for a while, so it is not reported as
    // leaving the tree.
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLost();
}

} // namespace wolan::templates
