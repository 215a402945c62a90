#pragma once
// A template tree: organs at the root, their diseases below, built from the
// template file. Items carry the picture numbers of the six tree pictures
// (closed folder 0/1, open folder 2/3, document 4/5, plain/selected) and
// their 1-based position: an organ's among the organs, a disease's among its
// organ's diseases. Organ items start collapsed and switch to the open
// folder while expanded.
#include <QStringList>
#include <QTreeWidget>

namespace wolan::templates {

class TemplateFile;
struct TemplateItem;

class TemplateTree : public QTreeWidget {
    Q_OBJECT
public:
    enum Role { ImageRole = Qt::UserRole + 1, SelectedImageRole, ValueRole };

    explicit TemplateTree(QWidget* parent = nullptr);

    // Rebuilds the tree from the file and returns the organ list it shows.
    QStringList loadTemplateTree(const TemplateFile& file);

    static bool isOrganItem(const QTreeWidgetItem* item);
    static int image(const QTreeWidgetItem* item);
    static int selectedImage(const QTreeWidgetItem* item);
    // The organ, or the organ and disease, an item stands for.
    static TemplateItem itemOf(const QTreeWidgetItem* item);

    QTreeWidgetItem* selectedItem() const;
    QTreeWidgetItem* organItem(const QString& organ) const;
    QTreeWidgetItem* diseaseItem(const QString& organ, const QString& disease) const;

    // Sets both picture numbers and shows the matching picture.
    void setImages(QTreeWidgetItem* item, int image, int selectedImage);

signals:
    // The tree lost the input focus to something other than its own popup
    // menu.
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void expanded(QTreeWidgetItem* item);
    void collapsed(QTreeWidgetItem* item);

    QList<QIcon> m_icons; // index: the plain picture number / 2
    bool m_filling = false;
};

} // namespace wolan::templates
