#include "help/help_page_layout.h"

namespace wolan::help {

namespace {

QList<QRect> radioRow(int y, int height, const QList<int>& xs, int width, int firstWidth)
{
    QList<QRect> row;
    for (int i = 0; i < xs.size(); ++i)
        row << QRect(xs[i], y, i == 0 ? firstWidth : width, height);
    return row;
}

} // namespace

const TopicGroupGeometry& topicGroupGeometry(Group group, Layout layout)
{
    static const TopicGroupGeometry smallKnowledge{
        QRect(23, 44, 944, 56),
        radioRow(20, 17, {56, 133, 201, 269, 337, 405, 473, 541, 609, 677}, 52, 68),
        QRect(23, 120, 944, 540)};
    static const TopicGroupGeometry smallHelp{
        QRect(23, 40, 944, 56),
        radioRow(20, 17, {36, 140, 244, 350, 458}, 72, 72),
        QRect(23, 116, 944, 544)};
    // The large page is about 1.28 times as wide and 134 pixels taller: the
    // rows spread by the width, the browser boxes take the extra height.
    static const TopicGroupGeometry largeKnowledge{
        QRect(30, 44, 1208, 60),
        radioRow(22, 20, {72, 170, 257, 344, 431, 518, 605, 692, 780, 867}, 66, 86),
        QRect(30, 124, 1208, 680)};
    static const TopicGroupGeometry largeHelp{
        QRect(30, 40, 1208, 60),
        radioRow(22, 20, {46, 179, 312, 448, 586}, 92, 92),
        QRect(30, 120, 1208, 684)};
    if (layout == Layout::Small)
        return group == Group::Knowledge ? smallKnowledge : smallHelp;
    return group == Group::Knowledge ? largeKnowledge : largeHelp;
}

} // namespace wolan::help
