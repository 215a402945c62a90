// The search index's query tree: its nodes, kept immutable and shared.
#include "records/search_index_query.h"

#include <QStringList>

namespace wolan::searchindex {

// Each kind uses only some of these fields; the factories leave the rest at -1, 0 or empty, so
// unused fields never make two equal queries compare as different. Operands are Query handles, so
// a larger tree shares its subtrees instead of copying them.
struct Query::Node {
    Kind kind = Kind::Every;
    int item = -1;
    int sex = 0;
    QString text;
    QList<Query> operands;
};

Query::Query() : Query(std::make_shared<const Node>()) {}

Query::Query(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

Query Query::phrase(const QString& text)
{
    return Query(std::make_shared<const Node>(Node {Kind::Phrase, -1, 0, text, {}}));
}

// The enum value doubles as the column number: Conclusion is 9, which fts5Expression writes as "c9
// : ".
Query Query::phraseIn(Item item, const QString& text)
{
    return Query(std::make_shared<const Node>(Node {Kind::Phrase, int(item), 0, text, {}}));
}

Query Query::sexEntries(int sex)
{
    return Query(std::make_shared<const Node>(Node {Kind::Sex, -1, sex, {}, {}}));
}

Query Query::everyEntry()
{
    return Query();
}

Query Query::both(const Query& a, const Query& b)
{
    return Query(std::make_shared<const Node>(Node {Kind::And, -1, 0, {}, {a, b}}));
}

Query Query::either(const Query& a, const Query& b)
{
    return Query(std::make_shared<const Node>(Node {Kind::Or, -1, 0, {}, {a, b}}));
}

Query Query::negated(const Query& a)
{
    return Query(std::make_shared<const Node>(Node {Kind::Not, -1, 0, {}, {a}}));
}

// The negation must stay the second operand of a plain And: fts5Expression looks for that shape
// and emits one binary NOT.
Query Query::butNot(const Query& a, const Query& b)
{
    return both(a, negated(b));
}

Query::Kind Query::kind() const
{
    return m_node->kind;
}

int Query::item() const
{
    return m_node->item;
}

const QString& Query::text() const
{
    return m_node->text;
}

int Query::sex() const
{
    return m_node->sex;
}

// Leaves have no operands, so check kind() first; `i` must be in range. The reference lives only
// as long as some Query holds this node.
const Query& Query::operand(int i) const
{
    return m_node->operands.at(i);
}

// Compares structure, not meaning: both(a, b) differs from both(b, a). Operands recurse through
// this operator, so shared subtrees end at the pointer test.
bool Query::operator==(const Query& other) const
{
    if (m_node == other.m_node)
        return true;
    const Node& a = *m_node;
    const Node& b = *other.m_node;
    return a.kind == b.kind && a.item == b.item && a.sex == b.sex && a.text == b.text && a.operands == b.operands;
}

QString Query::describe() const
{
    switch (kind()) {
    case Kind::Phrase:
        return item() < 0 ? QStringLiteral("phrase(%1)").arg(text())
                          : QStringLiteral("phrase(%1) in %2").arg(text()).arg(item());
    case Kind::Sex:
        return QStringLiteral("sex %1").arg(sex());
    case Kind::Every:
        return QStringLiteral("every");
    case Kind::And:
        return QStringLiteral("(%1 and %2)").arg(operand(0).describe(), operand(1).describe());
    case Kind::Or:
        return QStringLiteral("(%1 or %2)").arg(operand(0).describe(), operand(1).describe());
    case Kind::Not:
        // Needs no parentheses of its own, since And and Or bring theirs: "not (sex 1 or every)".
        return QStringLiteral("not %1").arg(operand(0).describe());
    }
    return {};
}

} // namespace wolan::searchindex
