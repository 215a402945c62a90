/*
 * Holds the fixed topic and name tables of both groups, built on first use and returned by
 * reference. A topic's position is its identity: the pages use it as button id and as index into
 * the radio rectangles, so the ten and five entries must match that geometry in order and number.
 */
#include "help/help_topics.h"

namespace wolan::help {

namespace {

// The control name is the caption plus a fixed suffix unless `name` replaces the caption there:
// "软件使用" with "使用方法" is named "使用方法单选框" but still shows "软件使用".
Topic topic(const char* caption, const char* page, const char* name = nullptr)
{
    const QString text = QString::fromUtf8(caption);
    return {(name ? QString::fromUtf8(name) : text) + QStringLiteral("单选框"), text, QString::fromUtf8(page)};
}

} // namespace

const QList<Topic>& topics(Group group)
{
    static const QList<Topic> knowledge = {
        topic("参考值", "/参考值.htm"), topic("头颅", "/头颅.htm"), topic("颈部", "/颈部.htm"),
        topic("胸部", "/胸部.htm"),     topic("腹部", "/腹部.htm"), topic("外阴", "/外阴.htm"),
        topic("四肢", "/四肢.htm"),     topic("体表", "/体表.htm"), topic("妇科", "/妇科.htm"),
        topic("孕产", "/孕产.htm"),
    };
    static const QList<Topic> help = {
        topic("欢迎使用", "/帮助首页.htm"),
        topic("设备连接", "/物理连接.htm"),
        topic("软件使用", "/软件使用.htm", "使用方法"),
        topic("技术支持", "/技术支持.htm"),
        topic("其他软件", "/其他软件.htm"),
    };
    return group == Group::Knowledge ? knowledge : help;
}

const GroupNames& groupNames(Group group)
{
    static const GroupNames knowledge{QStringLiteral("知识分组框"), QStringLiteral("选项"),
                                      QStringLiteral("知识超文本浏览框")};
    static const GroupNames help{QStringLiteral("帮助分组框"), QStringLiteral("帮助"),
                                 QStringLiteral("帮助超文本浏览框")};
    return group == Group::Knowledge ? knowledge : help;
}

} // namespace wolan::help
