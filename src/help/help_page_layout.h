#pragma once
// Where the topic group and the browser box of the 知识 and 帮助 pages stand
// in each layout, in window coordinates.
#include "help/help_topics.h"
#include "window/window_layout.h"

#include <QList>
#include <QRect>

namespace wolan::help {

struct TopicGroupGeometry {
    QRect groupBox;
    QList<QRect> radios; // inside the group box, in topic order
    QRect browser;
};

const TopicGroupGeometry& topicGroupGeometry(Group group, Layout layout);

} // namespace wolan::help
