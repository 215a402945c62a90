#pragma once
// What differs between the two template panes, the personal template window
// "个人模板" and the template folder of the large window: control names,
// places, hover hints and the font-size setting. One table each; the pane
// itself runs the same logic for both.
#include "preferences/workstation_settings.h"

#include <QRect>
#include <QString>

namespace wolan {

struct TemplatePaneLayout {
    enum Kind { Window, Folder };

    struct Hint {
        QString edit; // shown in edit mode
        QString call; // shown in call mode
    };

    Kind kind;
    // Control names.
    QString tree, organBox, diseaseBox, descriptionBox, conclusionBox, editModeBox, restoreButton,
        confirmButton, group, hintLabel, treeMenu, fieldMenu;
    WorkstationSettings::Key fontSetting; // the field font size's setting

    // Places in the host's coordinates (the window's client area, or the
    // folder page); the group's controls in the group's own coordinates.
    QRect treeRect, groupRect, organLabelRect, organRect, diseaseLabelRect, diseaseRect, editModeRect,
        restoreRect, confirmRect, hintRect, descriptionLabelRect, descriptionRect, conclusionLabelRect,
        conclusionRect;

    Hint confirmHint, restoreHint, editModeHint, organHint, diseaseHint, descriptionHint, conclusionHint;
    QString treeHint;
};

const TemplatePaneLayout& templatePaneLayout(TemplatePaneLayout::Kind kind);

// Client size of the personal template window.
inline constexpr QSize kTemplateWindowClientSize{954, 365};

} // namespace wolan
