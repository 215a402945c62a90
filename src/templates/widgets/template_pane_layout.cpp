/*
 * Supplies the fixed geometry, object names, hint texts and font setting key for the two kinds of
 * template pane. Two builder functions each fill one layout, and templatePaneLayout hands out a
 * reference to the one asked for. TemplatePane keeps that reference and reads it while it builds
 * its widgets and menus, and again when a font size is saved.
 */
#include "templates/widgets/template_pane_layout.h"


namespace wolan {

namespace {

// Texts that both layouts use stand here once; hints that differ in wording between the window and
// the folder are written out in the builders.
const QString kTreeHint = QStringLiteral("单击个人模板树某项可显示其模板内容，右击某项可弹出菜单进行指定操作。");
const QString kRestoreHint = QStringLiteral("恢复到器官、疾病原模板内容");
const QString kSaveHint = QStringLiteral("保存当前模板内容");
const QString kOrganEditHint = QStringLiteral("若输入模板树没有的器官名视为新器官；想改器官名请右击模板树指定项。");
const QString kDiseaseEditHint = QStringLiteral("若输入模板树此器官没有的疾病视为新疾病；想改疾病名请右击模板树指定项。");
const QString kEditModeEditHint = QStringLiteral("取消勾选可返回个人模板调用状态。");

TemplatePaneLayout windowLayout()
{
    TemplatePaneLayout l;
    l.kind = TemplatePaneLayout::Window;
    l.tree = QStringLiteral("模板窗树型框");
    l.organBox = QStringLiteral("模板窗器官编辑框");
    l.diseaseBox = QStringLiteral("模板窗疾病编辑框");
    l.descriptionBox = QStringLiteral("模板窗描述编辑框");
    l.conclusionBox = QStringLiteral("模板窗结论编辑框");
    l.editModeBox = QStringLiteral("模板窗选择框");
    l.restoreButton = QStringLiteral("模板窗复原按钮");
    l.confirmButton = QStringLiteral("模板窗确认按钮");
    l.group = QStringLiteral("模板窗分组框");
    l.hintLabel = QStringLiteral("提示标签");
    l.treeMenu = QStringLiteral("模板窗树型框右键");
    l.fieldMenu = QStringLiteral("模板窗输入右键");
    // Each layout names its own key, so a font size chosen in one pane does not change the one
    // stored for the other.
    l.fontSetting = WorkstationSettings::Key::TemplateWindowFontSize;

    l.treeRect = QRect(6, 6, 260, 353);
    // Rectangles up to here are in host coordinates, those that follow are relative to this one:
    // the organ box at (70, 22) lands at (344, 24) on the host.
    l.groupRect = QRect(274, 2, 674, 359);
    l.organLabelRect = QRect(12, 24, 56, 20);
    l.organRect = QRect(70, 22, 170, 24);
    l.diseaseLabelRect = QRect(252, 24, 56, 20);
    l.diseaseRect = QRect(310, 22, 170, 24);
    l.editModeRect = QRect(496, 22, 160, 24);
    // Ends at x = 482, short of the restore button at 494. At 22 pixels high it is meant for a
    // single line.
    l.hintRect = QRect(12, 52, 470, 22);
    l.restoreRect = QRect(494, 50, 78, 26);
    l.confirmRect = QRect(580, 50, 78, 26);
    l.descriptionLabelRect = QRect(12, 80, 40, 18);
    l.descriptionRect = QRect(12, 98, 646, 124);
    l.conclusionLabelRect = QRect(12, 226, 40, 18);
    l.conclusionRect = QRect(12, 244, 646, 106);

    // In each pair the text for edit mode comes first and the one for call mode second; swapping
    // them would show the wrong hint without any error.
    l.confirmHint = {kSaveHint, QStringLiteral("点击调用把当前描述和结论分别加到主界面超声所见及超声提示中")};
    l.restoreHint = {kRestoreHint, kRestoreHint};
    l.editModeHint = {kEditModeEditHint, QStringLiteral("点击勾选可进入个人模板编辑状态，以便修改或添加个人模板。")};
    const QString callOrganHint = QStringLiteral("当前调用状态下修改文字不影响原模板。双击可清空其内容。");
    l.organHint = {kOrganEditHint, callOrganHint};
    l.diseaseHint = {kDiseaseEditHint, callOrganHint};
    l.descriptionHint = {QStringLiteral("双击描述输入框可清空其内容，右击描述输入框可弹出菜单。"),
                         QStringLiteral("当前调用状态下修改文字不影响原模板。双击可清空其内容，右击描述输入框可弹出菜单。")};
    l.conclusionHint = {QStringLiteral("双击结论输入框可清空其内容，右击结论输入框可弹出菜单。"),
                        QStringLiteral("当前调用状态下修改文字不影响原模板。双击可清空其内容，右击结论输入框可弹出菜单。")};
    l.treeHint = kTreeHint;
    return l;
}

TemplatePaneLayout folderLayout()
{
    TemplatePaneLayout l;
    l.kind = TemplatePaneLayout::Folder;
    // No group name is set in this layout: TemplatePane makes a named group box for the window
    // kind only. groupRect is still needed, as it places the plain widget that holds the fields.
    l.tree = QStringLiteral("模板夹树型框");
    l.organBox = QStringLiteral("模板夹器官编辑框");
    l.diseaseBox = QStringLiteral("模板夹疾病编辑框");
    l.descriptionBox = QStringLiteral("模板夹描述编辑框");
    l.conclusionBox = QStringLiteral("模板夹结论编辑框");
    l.editModeBox = QStringLiteral("模板夹选择框");
    l.restoreButton = QStringLiteral("模板夹还原按钮");
    l.confirmButton = QStringLiteral("模板夹确认按钮");
    l.hintLabel = QStringLiteral("模板夹提示透明标签");
    l.treeMenu = QStringLiteral("模板夹树型框右键");
    l.fieldMenu = QStringLiteral("模板夹输入右键");
    l.fontSetting = WorkstationSettings::Key::TemplateFolderFontSize;

    // The folder page is about 611 by 255: the tree on the left, the
    // fields in a borderless group on the right.
    l.treeRect = QRect(2, 2, 178, 250);
    // Ends at x = 610, just inside the page. Buttons, hint and text boxes share the right edge 420
    // within it, so a wider box has to be matched by a wider group.
    l.groupRect = QRect(184, 0, 426, 254);
    l.organLabelRect = QRect(2, 5, 52, 18);
    l.organRect = QRect(54, 2, 150, 22);
    l.diseaseLabelRect = QRect(212, 5, 52, 18);
    l.diseaseRect = QRect(264, 2, 156, 22);
    l.editModeRect = QRect(2, 28, 130, 22);
    l.restoreRect = QRect(304, 27, 56, 24);
    l.confirmRect = QRect(364, 27, 56, 24);
    // The hint has two lines of its own beside the description's label: the
    // row of the buttons leaves it too little room for the tree's hint.
    l.hintRect = QRect(46, 52, 374, 28);
    l.descriptionLabelRect = QRect(2, 54, 40, 16);
    // The rows below are packed tightly: this box ends at 158, the conclusion's label runs from
    // 160 to 176, and its box follows at once and ends at 252 of 254. Any added height must be
    // taken from another row.
    l.descriptionRect = QRect(2, 82, 418, 76);
    l.conclusionLabelRect = QRect(2, 160, 40, 16);
    l.conclusionRect = QRect(2, 176, 418, 76);

    l.confirmHint = {kSaveHint, QStringLiteral("点击调用把当前描述和结论分别加到超声所见及超声提示中")};
    l.restoreHint = {kRestoreHint, kRestoreHint};
    l.editModeHint = {kEditModeEditHint, QStringLiteral("勾选可进入个人模板编辑状态，以便修改或添加个人模板。")};
    l.organHint = {kOrganEditHint, QStringLiteral("当前调用状态下修改文字不影响原模板。双击器官输入框可清空其内容。")};
    l.diseaseHint = {kDiseaseEditHint, QStringLiteral("当前调用状态下修改文字不影响原模板。双击疾病输入框可清空其内容。")};
    l.descriptionHint = {QStringLiteral("双击描述输入框可清空其内容，右击描述输入框可弹出菜单。"),
                         QStringLiteral("当前调用状态下修改文字不影响原模板。右击描述输入框可弹出菜单。")};
    l.conclusionHint = {QStringLiteral("双击结论输入框可清空其内容，右击结论输入框可弹出菜单。"),
                        QStringLiteral("当前调用状态下修改文字不影响原模板。右击结论输入框可弹出菜单。")};
    l.treeHint = kTreeHint;
    return l;
}

} // namespace

// Both layouts are built on the first call and live until the program ends, so callers may hold
// the reference. Building them that late also means the string constants above exist by then, as
// long as no static initialiser elsewhere calls this.
const TemplatePaneLayout& templatePaneLayout(TemplatePaneLayout::Kind kind)
{
    static const TemplatePaneLayout window = windowLayout();
    static const TemplatePaneLayout folder = folderLayout();
    return kind == TemplatePaneLayout::Window ? window : folder;
}

} // namespace wolan
