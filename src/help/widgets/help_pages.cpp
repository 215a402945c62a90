/*
 * Builds the radio buttons and browser box of both pages and turns a click or a page change into a
 * page load. The topic index doubles as the button id, so a click leads straight to the topic's
 * page in the table. Both groups read the same file, which is checked before the marked topic is
 * loaded.
 */
#include "help/widgets/help_pages.h"

#include "help/widgets/help_browser.h"
#include "help/help_file.h"
#include "help/help_page_layout.h"
#include "window/widgets/place_control.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace wolan::help {

TopicGroup::TopicGroup(Group group, QWidget* canvas, Layout layout, QString chmPath, QObject* parent)
    : QObject(parent), m_group(group), m_chmPath(std::move(chmPath))
{
    const GroupNames& names = groupNames(group);
    const TopicGroupGeometry& geometry = topicGroupGeometry(group, layout);
    m_box = place<QGroupBox>(layout, canvas, names.groupBox, geometry.groupBox, names.caption);
    m_buttons = new QButtonGroup(this);
    const QList<Topic>& list = topics(group);
    for (int i = 0; i < list.size(); ++i) {
        auto* radio = place<QRadioButton>(layout, m_box, list[i].name, geometry.radios[i], list[i].caption);
        m_buttons->addButton(radio, i);
    }
    // idClicked does not fire for setChecked(), so marking the first topic loads nothing; the
    // first load waits for showMarked() or a click.
    m_buttons->button(0)->setChecked(true);
    connect(m_buttons, &QButtonGroup::idClicked, this, &TopicGroup::showTopic);

    m_browser = place<HelpBrowser>(layout, canvas, names.browser, geometry.browser);
}

QRadioButton* TopicGroup::radio(int topic) const
{
    // Null for an index without a button.
    return qobject_cast<QRadioButton*>(m_buttons->button(topic));
}

void TopicGroup::showMarked()
{
    // checkedId() is -1 when no button is marked.
    const int marked = m_buttons->checkedId();
    if (marked >= 0)
        showTopic(marked);
}

void TopicGroup::showTopic(int topic)
{
    m_browser->showPage(m_chmPath, topics(m_group)[topic].page);
}

HelpPages::HelpPages(QWidget* knowledgeCanvas, QWidget* helpCanvas, Layout layout, const QString& runDir,
                     QObject* parent)
    : QObject(parent), m_runDir(runDir)
{
    const QString chmPath = helpFilePath(runDir);
    m_knowledge = new TopicGroup(Group::Knowledge, knowledgeCanvas, layout, chmPath, this);
    m_help = new TopicGroup(Group::Help, helpCanvas, layout, chmPath, this);
}

void HelpPages::pageShown(Group shown)
{
    // A failed write does not stop the page: the browser still tries whatever file is there.
    ensureHelpFile(m_runDir);
    group(shown).showMarked();
}

} // namespace wolan::help
