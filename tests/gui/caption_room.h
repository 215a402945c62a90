#pragma once
// What a shown caption needs against the room its control gives it, as the
// control's own style lays it out: the text part of a check box or radio
// button beside its indicator, a button's contents inside its frame, a
// group box's title, a tab's text room, a combo box's field beside its
// arrow (an editable box's current text in its field), a header section's
// label, a table cell's text, a group box's frame around what it holds. Used by the window tests that walk every
// page for cut captions and overlapping controls.
#include "window/widgets/wrapping_check_box.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace wolan::test {

// One caption as shown: the room the control's style gives its text, the
// size the text takes there in the control's font, where in the room the
// text stands, and the part of the control its ancestors leave in sight.
struct CaptionFit {
    QString control;
    QString text;
    QRect room;
    QSize needed;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QRect shown;

    QRect textRect() const { return QStyle::alignedRect(Qt::LeftToRight, alignment, needed, room); }
    bool fits() const
    {
        return needed.width() <= room.width() && needed.height() <= room.height() && shown.contains(textRect());
    }
};

// The part of `w` that its ancestors leave in sight, in its own
// coordinates: a control standing partly outside its page is cut there.
inline QRect shownPart(QWidget* w)
{
    QRect part = w->rect();
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        part &= QRect(w->mapFrom(a, QPoint(0, 0)), a->size());
        if (a->isWindow())
            break;
    }
    return part;
}

namespace caption_detail {

// Plain text laid out in `room` as the styles draw item texts (mnemonic
// ampersands shown as underlines, not as characters).
inline QSize plainNeed(const QFontMetrics& metrics, const QRect& room, const QString& text, bool wrap)
{
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | (wrap ? Qt::TextWordWrap : 0);
    return metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, text).size();
}

inline QSize richNeed(const QFont& font, const QRect& room, const QString& html, bool wrap)
{
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    if (wrap)
        doc.setTextWidth(room.width());
    return QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
}

inline CaptionFit fitOf(QWidget* w, const QString& text, const QRect& room, bool wrap, Qt::Alignment alignment)
{
    return {w->objectName(), text, room, plainNeed(w->fontMetrics(), room, text, wrap), alignment, shownPart(w)};
}

inline void labelFit(QLabel* label, const std::function<void(const CaptionFit&)>& take)
{
    if (label->text().isEmpty())
        return;
    // QLabel draws inside its contents rectangle less its margin and, for a
    // framed label without an explicit indent, half an 'x' on the aligned side.
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        const Qt::Alignment a = label->alignment();
        if (a & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        else if (a & Qt::AlignRight)
            room.setRight(room.right() - indent);
    }
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QSize need = rich ? richNeed(label->font(), room, label->text(), label->wordWrap())
                            : plainNeed(label->fontMetrics(), room, label->text(), label->wordWrap());
    take({label->objectName(), label->text(), room, need, label->alignment(), shownPart(label)});
}

inline void buttonFit(QAbstractButton* button, const std::function<void(const CaptionFit&)>& take)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QStyle* style = button->style();
    QRect room;
    bool wrap = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (qobject_cast<QCheckBox*>(button)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
        wrap = qobject_cast<WrappingCheckBox*>(button) != nullptr;
    } else if (qobject_cast<QRadioButton*>(button)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (push->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        alignment = Qt::AlignCenter;
        if (push->menu())
            room.setRight(room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button));
    } else {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        room = button->rect().adjusted(frame, frame, -frame, -frame);
        alignment = Qt::AlignCenter;
    }
    if (!button->icon().isNull() && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button))
        room.setLeft(room.left() + button->iconSize().width() + 4);
    take(fitOf(button, button->text(), room, wrap, alignment));
}

inline QStyleOptionGroupBox groupOption(QGroupBox* group)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = Qt::Alignment(group->alignment());
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (group->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    return opt;
}

inline void groupFit(QGroupBox* group, const std::function<void(const CaptionFit&)>& take)
{
    if (group->title().isEmpty())
        return;
    // The style sizes the title's rectangle to the text and draws it there:
    // all of that rectangle must be in sight, within the box.
    const QStyleOptionGroupBox opt = groupOption(group);
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    const QSize text = plainNeed(group->fontMetrics(), label, group->title(), false);
    take({group->objectName(), group->title(), label.intersected(group->rect()), text.expandedTo(label.size()),
          Qt::AlignCenter, shownPart(group)});
}

inline void tabFits(QTabBar* bar, const std::function<void(const CaptionFit&)>& take)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        QStyleOptionTab opt;
        opt.initFrom(bar);
        opt.rect = bar->tabRect(i);
        opt.text = bar->tabText(i);
        opt.shape = bar->shape();
        opt.documentMode = bar->documentMode();
        opt.icon = bar->tabIcon(i);
        opt.iconSize = bar->iconSize();
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, bar);
        take({bar->parentWidget() ? bar->parentWidget()->objectName() + QStringLiteral(" tab ") + QString::number(i)
                                  : bar->objectName(),
              opt.text, room, plainNeed(bar->fontMetrics(), room, opt.text, false), Qt::AlignCenter, shownPart(bar)});
    }
}

inline void comboFits(QComboBox* combo, const std::function<void(const CaptionFit&)>& take)
{
    // An editable box shows its current text in its field, scrolled to the
    // end when it is too long (the first characters go); a list box shows
    // its items as they are, so each of them must fit.
    if (combo->isEditable()) {
        QLineEdit* edit = combo->lineEdit();
        if (!edit || combo->currentText().isEmpty())
            return;
        constexpr int kLineEditMargin = 2;
        const QMargins margins = edit->textMargins();
        const QRect inEdit = edit->contentsRect().adjusted(kLineEditMargin + margins.left(), margins.top(),
                                                           -kLineEditMargin - margins.right(), -margins.bottom());
        const QRect room(edit->mapTo(combo, inEdit.topLeft()), inEdit.size());
        take({combo->objectName(), combo->currentText(), room,
              QSize(edit->fontMetrics().horizontalAdvance(combo->currentText()), edit->fontMetrics().height()),
              Qt::AlignLeft | Qt::AlignVCenter, shownPart(combo)});
        return;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = false;
    opt.frame = combo->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i)
        take(fitOf(combo, combo->itemText(i), room, false, Qt::AlignLeft | Qt::AlignVCenter));
}

// A spin box (the date boxes) shows its text in its inner line edit, which
// keeps two pixels of its own on each side.
inline void spinFit(QAbstractSpinBox* spin, const std::function<void(const CaptionFit&)>& take)
{
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    if (!edit || spin->text().isEmpty())
        return;
    constexpr int kLineEditMargin = 2;
    const QMargins margins = edit->textMargins();
    const QRect room = edit->contentsRect().adjusted(kLineEditMargin + margins.left(), margins.top(),
                                                     -kLineEditMargin - margins.right(), -margins.bottom());
    take({spin->objectName(), spin->text(), room,
          QSize(edit->fontMetrics().horizontalAdvance(spin->text()), edit->fontMetrics().height()),
          Qt::AlignLeft | Qt::AlignVCenter, shownPart(edit)});
}

inline void headerFits(QHeaderView* header, const std::function<void(const CaptionFit&)>& take)
{
    QAbstractItemModel* model = header->model();
    if (!model)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.section = section;
        opt.text = text;
        opt.orientation = header->orientation();
        opt.textAlignment = header->defaultAlignment();
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            opt.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                   : QStyleOptionHeader::SortUp;
        const int pos = header->sectionViewportPosition(section);
        opt.rect = header->orientation() == Qt::Horizontal ? QRect(pos, 0, header->sectionSize(section), header->height())
                                                           : QRect(0, pos, header->width(), header->sectionSize(section));
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
        take({header->parentWidget()->objectName() + QStringLiteral(" header ") + QString::number(section), text, room,
              plainNeed(header->fontMetrics(), room, text, false), header->defaultAlignment(), shownPart(header)});
    }
}

// The cells of a table (or of a list-like tree, its rows without branches)
// in sight: each text within its cell less the margin the style keeps on
// either side and its icon, or the view cuts it ("张…").
inline void tableCellFits(QAbstractItemView* table, const std::function<void(const CaptionFit&)>& take)
{
    QAbstractItemModel* model = table->model();
    if (!model)
        return;
    auto* tree = qobject_cast<QTreeView*>(table);
    auto* grid = qobject_cast<QTableView*>(table);
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QRect sight = table->viewport()->rect();
    for (int row = 0; row < model->rowCount(table->rootIndex()); ++row) {
        if ((grid && grid->isRowHidden(row)) || (tree && tree->isRowHidden(row, table->rootIndex())))
            continue;
        for (int column = 0; column < model->columnCount(table->rootIndex()); ++column) {
            if ((grid && grid->isColumnHidden(column)) || (tree && tree->isColumnHidden(column)))
                continue;
            const QModelIndex index = model->index(row, column, table->rootIndex());
            const QRect cell = table->visualRect(index);
            if (!sight.intersects(cell))
                continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            QFont font = table->font();
            if (const QVariant f = index.data(Qt::FontRole); f.isValid())
                font = f.value<QFont>();
            const QFontMetrics metrics(font);
            QRect room = cell.adjusted(margin, 0, -margin, 0);
            if (index.data(Qt::DecorationRole).isValid())
                room.setLeft(room.left() + table->iconSize().width() + margin);
            take({table->objectName() + QStringLiteral(" cell %1,%2").arg(row).arg(column), text, room,
                  QSize(metrics.horizontalAdvance(text), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  sight});
        }
    }
}

} // namespace caption_detail

// Every caption of `w` itself (not of its children).
inline void captionFits(QWidget* w, const std::function<void(const CaptionFit&)>& take)
{
    using namespace caption_detail;
    if (auto* label = qobject_cast<QLabel*>(w))
        labelFit(label, take);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        buttonFit(button, take);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        groupFit(group, take);
    else if (auto* bar = qobject_cast<QTabBar*>(w))
        tabFits(bar, take);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        comboFits(combo, take);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spinFit(spin, take);
    else if (auto* header = qobject_cast<QHeaderView*>(w))
        headerFits(header, take);
    if (auto* table = qobject_cast<QTableView*>(w))
        tableCellFits(table, take);
    else if (auto* tree = qobject_cast<QTreeView*>(w); tree && !tree->rootIsDecorated())
        tableCellFits(tree, take);
}

// The inside of the frame a group box draws (below its title's line), in
// the box's coordinates: what the box holds must stand there.
inline QRect groupFrameRect(QGroupBox* group)
{
    const QStyleOptionGroupBox opt = caption_detail::groupOption(group);
    return group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, group);
}

// The part of a group box its title takes, in the box's coordinates (empty
// without a title).
inline QRect groupTitleRect(QGroupBox* group)
{
    if (group->title().isEmpty())
        return {};
    const QStyleOptionGroupBox opt = caption_detail::groupOption(group);
    return group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
}

} // namespace wolan::test
