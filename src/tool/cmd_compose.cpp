// wolanws-tool compose KIND ORGAN[=CODES] ...
//
// Composes report text from an organ selection given on the command line:
// the conclusion, the findings (as 彩超报告, or as B超报告 with --bmode) or
// the quick remark.
// Each ORGAN is the caption of an organ box (肝脏, 右肾, 测排卵, 胸腔积液 ...)
// and ticks that box; the codes after "=" are its diseases in tick order,
// added as the disease box adds them. Flags and codes are set directly,
// without the exclusion rules of the boxes, so that any selection state
// can be composed.
#include "tool/command.h"
#include "tool/flags.h"

#include "compose/catalogue.h"
#include "compose/conclusion_composer.h"
#include "compose/findings_composer.h"
#include "compose/remark_composer.h"
#include "compose/selection.h"

namespace wolan::tool {

namespace {

using compose::Box;
using compose::Selection;

// Ticks the box named by one argument; the reason when it cannot.
QString tickBox(const QString& arg, Selection& selection)
{
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? arg : arg.left(equals);
    const QString codes = equals < 0 ? QString() : arg.mid(equals + 1);
    const std::optional<Box> box = compose::boxByCaption(name);
    if (!box)
        return QStringLiteral("compose: no organ box is captioned \"%1\"").arg(name);
    selection.setTicked(*box, true);
    for (const QChar code : codes) {
        if (compose::listPosition(*box, code) == 0)
            return QStringLiteral("compose: \"%1\" is not a disease code of %2").arg(code).arg(name);
        selection.addCode(*box, code);
    }
    return {};
}

// Ticks the boxes named by the arguments and, when `bmode` is given, reads
// the --bmode switch among them. On a bad argument returns false with the
// reason in `error`.
bool parseSelection(const QStringList& args, Selection& selection, QString& error, bool* bmode = nullptr)
{
    Flags flags;
    flags.plain([&](const QString& arg) { return tickBox(arg, selection); });
    if (bmode)
        flags.toggle(QStringLiteral("--bmode"), bmode);
    const auto wrong = flags.parse(args);
    if (!wrong)
        return true;
    // Any other flag is read as the organ caption it is not.
    Selection unused;
    error = wrong->kind == FlagError::Refused ? wrong->message : tickBox(wrong->argument, unused);
    return false;
}

int composeConclusionText(const QStringList& args)
{
    Selection selection;
    QString error;
    if (!parseSelection(args, selection, error))
        return fail(error, 2);
    print(compose::composeConclusion(selection));
    return 0;
}

int composeFindingsText(const QStringList& args)
{
    Selection selection;
    QString error;
    bool bmode = false;
    if (!parseSelection(args, selection, error, &bmode))
        return fail(error, 2);
    print(compose::composeFindings(selection, bmode ? compose::ReportType::BMode : compose::ReportType::ColourDoppler));
    return 0;
}

int composeRemarkText(const QStringList& args)
{
    Selection selection;
    QString error;
    if (!parseSelection(args, selection, error))
        return fail(error, 2);
    print(compose::composeRemark(selection));
    return 0;
}

// The kinds of text `compose` can write, by their first argument.
struct ComposeKind {
    const char* name;
    int (*run)(const QStringList& args);
};

constexpr ComposeKind kKinds[] = {
    {"conclusion", composeConclusionText},
    {"findings", composeFindingsText},
    {"remark", composeRemarkText},
};

QString kindNames()
{
    QStringList names;
    for (const ComposeKind& kind : kKinds)
        names.append(QString::fromUtf8(kind.name));
    return names.join(QStringLiteral(", "));
}

int runCompose(const QStringList& args)
{
    if (args.isEmpty())
        return fail(QStringLiteral("compose: name the text to compose (%1)").arg(kindNames()), 2);
    for (const ComposeKind& kind : kKinds) {
        if (args.first() == QString::fromUtf8(kind.name))
            return kind.run(args.mid(1));
    }
    return fail(QStringLiteral("compose: unknown text \"%1\" (%2)").arg(args.first(), kindNames()), 2);
}

const bool registered = registerCommand(
    {"compose", "conclusion|remark ORGAN[=CODES] ... | findings [--bmode] ORGAN[=CODES] ...", runCompose});

} // namespace

} // namespace wolan::tool
