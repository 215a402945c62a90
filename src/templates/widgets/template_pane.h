#pragma once
// One template pane: a template tree beside the four field boxes, the edit
// mode box, "还原", the call/save button, a hint line and the two menus.
// The personal template window and the template folder of the large window
// are each one pane over the same file; every change is done by
// templates::TemplateFile, and the pane only shows the outcome. After a
// change the pane emits `templatesChanged` so the other pane rebuilds.
#include "templates/widgets/template_pane_layout.h"
#include "templates/template_file.h"

#include <QObject>
#include <QStringList>

#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidgetItem;
class QWidget;

namespace wolan {

class HintLine;
class ReportBoxes;
struct Workstation;
namespace templates { class TemplateTree; }

class TemplatePane : public QObject {
    Q_OBJECT
public:
    TemplatePane(QWidget* host, TemplatePaneLayout::Kind kind, Workstation& workstation,
                 ReportBoxes& reports, QObject* parent = nullptr);

    templates::TemplateTree* tree() const { return m_tree; }
    QLineEdit* organBox() const { return m_organ; }
    QLineEdit* diseaseBox() const { return m_disease; }
    QPlainTextEdit* descriptionBox() const { return m_description; }
    QPlainTextEdit* conclusionBox() const { return m_conclusion; }
    QCheckBox* editModeBox() const { return m_editMode; }
    QMenu* treeMenu() const { return m_treeMenu; }
    QMenu* fieldMenu() const { return m_fieldMenu; }
    HintLine& hints() const { return *m_hints; }

    // Rebuilds the tree from the file.
    void loadTemplateTree();
    // Another pane changed the file: rebuild, and forget the template last
    // shown here, which may be gone.
    void templatesChangedElsewhere();
    // The window closes: nothing remembered, nothing cut.
    void forget();
    void clearNameBoxes();

    bool isEditMode() const;
    void setFieldFontSize(int size, bool save);
    const std::optional<templates::TemplateItem>& cutItem() const { return m_cut; }

    // The tree menu's commands, acting on the selected item.
    void rename();
    void cut();
    void moveBefore() { move(templates::Placement::Before); }
    void moveAfter() { move(templates::Placement::After); }
    void deleteItem();

signals:
    void templatesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* host);
    void buildMenus(QWidget* host);
    void attachHints(QWidget* host);
    void selectionChanged();
    void editModeChanged(bool editing);
    void confirm();
    void call();
    void save();
    void restore();
    void move(templates::Placement placement);
    void renameEnded();
    void showTemplate(const QString& organ, const QString& disease);
    void openTreeMenu(const QPoint& viewportPos);
    void openFieldMenu(QPlainTextEdit* box, const QPoint& globalPos);
    void tell(const QString& text);
    void changed();

    const TemplatePaneLayout& m_layout;
    Workstation& m_workstation;
    ReportBoxes& m_reports;
    templates::TemplateFile m_file;

    templates::TemplateTree* m_tree = nullptr;
    QLineEdit* m_organ = nullptr;
    QLineEdit* m_disease = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_conclusion = nullptr;
    QCheckBox* m_editMode = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_confirm = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_hintLabel = nullptr;
    HintLine* m_hints = nullptr;
    QMenu* m_treeMenu = nullptr;
    QMenu* m_fieldMenu = nullptr;
    QAction* m_clearDescription = nullptr;
    QAction* m_clearConclusion = nullptr;

    QStringList m_organs;           // as the tree shows them
    QString m_rememberedOrgan;      // the template last shown by a disease selection or a save
    QString m_rememberedDisease;
    std::optional<templates::TemplateItem> m_cut;
    QTreeWidgetItem* m_renaming = nullptr;
    templates::TemplateItem m_renamedFrom;
};

} // namespace wolan
