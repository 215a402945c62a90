/*
 * Gives the quick template's controls their fixed hint lines. boxHint words three boxes itself,
 * since they are ticked directly or stand in for the adnexa, and passes the rest to organTabHint,
 * so both show the same general instruction.
 */
#include "compose/selection_hints.h"

namespace wolan::compose {

QString boxHint(Box box)
{
    switch (box) {
    case Ovulation:
        return QStringLiteral("勾选择测排卵选择框后描述双侧卵巢情况，故不用再勾选左右附件选择框。");
    case PleuralEffusion:
        return QStringLiteral("有胸腔积液直接勾选。");
    case Ascites:
        return QStringLiteral("有腹腔积液直接勾选。");
    default:
        return organTabHint();
    }
}

QString organTabHint()
{
    return QStringLiteral("器官正常单击勾选；器官异常右击弹出疾病列表框，勾选疾病项后点击确定并退出。");
}

QString clearSelectionHint()
{
    return QStringLiteral("清空快捷模板当前所有选项。");
}

QString nextPageHint()
{
    return QStringLiteral("点击翻到下一页。");
}

QString previousPageHint()
{
    return QStringLiteral("点击回到上一页。");
}

QString quickConclusionHint()
{
    return QStringLiteral("勾选完所有正常和异常选项后，快捷模板据此生成超声提示。");
}

} // namespace wolan::compose
