#pragma once
// The topics of the 知识 and 帮助 pages: each radio button's name, caption
// and the page of the help file it shows.
#include <QList>
#include <QString>

namespace wolan::help {

enum class Group { Knowledge, Help };

struct Topic {
    QString name;    // control name without the layout prefix
    QString caption;
    QString page;    // path inside the help file
};

struct GroupNames {
    QString groupBox; // without the layout prefix
    QString caption;
    QString browser;  // without the layout prefix
};

// Left to right; the first is the one marked when the window is created.
const QList<Topic>& topics(Group group);
const GroupNames& groupNames(Group group);

} // namespace wolan::help
