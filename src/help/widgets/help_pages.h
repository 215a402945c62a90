#pragma once
// The 知识 and 帮助 pages: on each a group of radio buttons choosing a topic
// and a browser box showing it from the help file in the run directory.
#include "help/help_topics.h"
#include "window/window_layout.h"

#include <QObject>

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace wolan::help {

class HelpBrowser;

class TopicGroup : public QObject {
    Q_OBJECT
public:
    // Builds the group box and the browser box on `canvas`, whose origin is
    // the window's; the first topic is marked.
    TopicGroup(Group group, QWidget* canvas, Layout layout, QString chmPath, QObject* parent = nullptr);

    HelpBrowser* browser() const { return m_browser; }
    QRadioButton* radio(int topic) const;
    // The page of the marked radio button in the browser; nothing when none
    // is marked.
    void showMarked();

private:
    void showTopic(int topic);

    Group m_group;
    QString m_chmPath;
    QGroupBox* m_box = nullptr;
    QButtonGroup* m_buttons = nullptr;
    HelpBrowser* m_browser = nullptr;
};

class HelpPages : public QObject {
    Q_OBJECT
public:
    HelpPages(QWidget* knowledgeCanvas, QWidget* helpCanvas, Layout layout, const QString& runDir,
              QObject* parent = nullptr);

    TopicGroup& group(Group group) const { return group == Group::Knowledge ? *m_knowledge : *m_help; }

    // The page became current: the help file is written back when missing
    // or altered, then the marked topic is shown.
    void pageShown(Group group);

private:
    QString m_runDir;
    TopicGroup* m_knowledge = nullptr;
    TopicGroup* m_help = nullptr;
};

} // namespace wolan::help
