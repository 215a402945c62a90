#pragma once
// A query of the search index as a small tree, which each kind of index
// (the file's FTS5 parts, the server's text vectors) translates into its
// own query language. The leaves are a phrase in one item or in any item,
// the entries of one stored 性别, and every entry; the inner nodes join
// them with and, or and not. A phrase is a text matched with letter case
// ignored by simple folding, its characters one after another inside one
// item (never across two).
#include <QList>
#include <QString>

#include <memory>

namespace wolan::searchindex {

// The 14 items the keyword search reads, in the order of the index's
// columns c0..c13 (the order of search::allItemTexts).
enum Item {
    ItemName, Name, Sex, AgeUnit, Age, AddressKind, Address, Department, Findings, Conclusion, Remark,
    Referrer, Examiner, Time, kItemCount
};

class Query {
public:
    enum class Kind {
        Phrase, // `text` in item `item`, or in any item when item() < 0
        Sex,    // the entries whose stored 性别 is sex() (1, 2; any other: the rest)
        Every,  // every entry
        And,
        Or,
        Not,    // every entry that `operand(0)` does not match
    };

    // Every entry: the default.
    Query();
    static Query phrase(const QString& text);
    static Query phraseIn(Item item, const QString& text);
    static Query sexEntries(int sex);
    static Query everyEntry();
    static Query both(const Query& a, const Query& b);
    static Query either(const Query& a, const Query& b);
    static Query negated(const Query& a);
    // a and not b.
    static Query butNot(const Query& a, const Query& b);

    Kind kind() const;
    int item() const;           // a phrase's item, -1 for any
    const QString& text() const; // a phrase's text
    int sex() const;
    // The operands of And and Or (two) and of Not (one).
    const Query& operand(int i) const;

    // The same tree.
    bool operator==(const Query& other) const;
    // A readable form, for test failures: phrase("肝") in 9, sex 1, ...
    QString describe() const;

private:
    struct Node;
    explicit Query(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node; // shared: copies are cheap, nodes never change
};

} // namespace wolan::searchindex
