#include "search/index_query.h"

#include "records/schema.h"
#include "records/search_index.h"

#include <optional>
#include <vector>

namespace wolan::search {

namespace {

constexpr char32_t kCodePoints = 0x110000;

// The code points that another code point folds to, worked out once.
const std::vector<bool>& foldTargets()
{
    static const std::vector<bool> targets = [] {
        std::vector<bool> t(kCodePoints, false);
        for (char32_t c = 0; c < kCodePoints; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c && folded < kCodePoints)
                t[folded] = true;
        }
        return t;
    }();
    return targets;
}

// How the index serves a part.
enum class PartUse {
    Exact,    // the phrase finds exactly the items that hold the part
    Superset, // the phrase finds them and some others
    None,     // the phrase may miss some: a surrogate without its partner,
              // which the rules may find as half of a pair in an item
};

PartUse useOf(const QString& part)
{
    PartUse use = PartUse::Exact;
    const qsizetype size = part.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = part[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= size || !part[i + 1].isLowSurrogate())
                return PartUse::None;
            c = QChar::surrogateToUcs4(part[i], part[i + 1]);
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return PartUse::None;
        }
        if (hasCasePartner(c) || foldTargets()[c])
            use = PartUse::Superset;
    }
    return use;
}

// A formula over index queries, with the constants kept apart, so that
// the tree the index gets never holds one.
struct Term {
    enum Kind { False, True, Query } kind = False;
    searchindex::Query query;

    static Term of(const searchindex::Query& query) { return {Query, query}; }
};

const Term kTrue {Term::True, {}};
const Term kFalse {Term::False, {}};

Term both(const Term& a, const Term& b)
{
    if (a.kind == Term::False || b.kind == Term::False)
        return kFalse;
    if (a.kind == Term::True)
        return b;
    if (b.kind == Term::True)
        return a;
    return Term::of(searchindex::Query::both(a.query, b.query));
}

Term either(const Term& a, const Term& b)
{
    if (a.kind == Term::True || b.kind == Term::True)
        return kTrue;
    if (a.kind == Term::False)
        return b;
    if (b.kind == Term::False)
        return a;
    return Term::of(searchindex::Query::either(a.query, b.query));
}

// a and not b.
Term butNot(const Term& a, const Term& b)
{
    if (a.kind == Term::False || b.kind == Term::True)
        return kFalse;
    if (b.kind == Term::False)
        return a;
    if (a.kind == Term::True)
        return Term::of(searchindex::Query::negated(b.query));
    return Term::of(searchindex::Query::butNot(a.query, b.query));
}

// Builds the formula; every atom stands either only as it is or only
// negated, so widening an atom that stands as it is, or dropping a negated
// one, widens the whole: the result is then a superset, and not exact.
class Formula {
public:
    bool exact = true;

    // An item (or any item) holds the part, as it stands in the formula.
    Term holds(std::optional<searchindex::Item> item, const QString& part)
    {
        switch (useOf(part)) {
        case PartUse::Exact:
            break;
        case PartUse::Superset:
            exact = false;
            break;
        case PartUse::None:
            // Every row, wider than any phrase.
            exact = false;
            return kTrue;
        }
        return Term::of(atom(item, part));
    }

    // The same atom where it stands negated: kept only when exact, else
    // dropped (FALSE, so that "a NOT it" is a).
    Term holdsNegated(std::optional<searchindex::Item> item, const QString& part)
    {
        if (useOf(part) == PartUse::Exact)
            return Term::of(atom(item, part));
        exact = false;
        return kFalse;
    }

private:
    static searchindex::Query atom(std::optional<searchindex::Item> item, const QString& part)
    {
        return item ? searchindex::Query::phraseIn(*item, part) : searchindex::Query::phrase(part);
    }
};

// The entries of rows whose stored sex the text names by the 男/女 rule.
Term sexOf(const QString& text)
{
    if (text == QStringLiteral("男"))
        return Term::of(searchindex::Query::sexEntries(schema::Male));
    if (text == QStringLiteral("女"))
        return Term::of(searchindex::Query::sexEntries(schema::Female));
    return kFalse;
}

} // namespace

bool isFoldStable(const QString& part)
{
    return useOf(part) == PartUse::Exact;
}

IndexQuery indexQueryFor(const SearchInput& in)
{
    Formula f;
    using searchindex::Item;
    Term term = kTrue;
    // rowMatches: name, referrer and examiner contained as typed.
    if (!in.name.isEmpty())
        term = both(term, f.holds(Item::Name, in.name));
    if (!in.referrer.isEmpty())
        term = both(term, f.holds(Item::Referrer, in.referrer));
    if (!in.examiner.isEmpty())
        term = both(term, f.holds(Item::Examiner, in.examiner));

    if (in.wantsLongTexts()) {
        // keywordTestPasses.
        Term keyword;
        switch (in.scope) {
        case Scope::Conclusion:
        case Scope::Findings: {
            const Item item = in.scope == Scope::Conclusion ? Item::Conclusion : Item::Findings;
            keyword = in.keyword.isEmpty() ? kTrue : f.holds(item, in.keyword);
            if (!in.exclusion.isEmpty())
                keyword = butNot(keyword, f.holdsNegated(item, in.exclusion));
            break;
        }
        case Scope::Other:
            keyword = kFalse;
            break;
        case Scope::AllItems: {
            // A keyword 男/女 passes the rows of that sex whatever their
            // texts; an exclusion 男/女 fails them; then the texts:
            //   not X-held and (sex(K) or (not sex(X) and K-held)).
            const Term held = in.keyword.isEmpty() ? kTrue : f.holds(std::nullopt, in.keyword);
            const Term sexX = sexOf(in.exclusion);
            keyword = either(sexOf(in.keyword), butNot(held, sexX));
            if (!in.exclusion.isEmpty())
                keyword = butNot(keyword, f.holdsNegated(std::nullopt, in.exclusion));
            break;
        }
        }
        term = both(term, keyword);
    }

    IndexQuery query;
    query.exact = f.exact;
    switch (term.kind) {
    case Term::False:
        query.use = IndexQuery::Use::NoPatient;
        query.exact = true;
        break;
    case Term::True:
        // Every patient row: exact only when nothing is asked of them.
        if (f.exact) {
            query.use = IndexQuery::Use::Index;
            query.expression = searchindex::Query::everyEntry();
        } else {
            query.use = IndexQuery::Use::FullScan;
        }
        break;
    case Term::Query:
        query.use = IndexQuery::Use::Index;
        query.expression = term.query;
        break;
    }
    return query;
}

} // namespace wolan::search
