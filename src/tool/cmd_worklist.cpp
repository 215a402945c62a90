// wolanws-tool worklist --aet AE --peer AE@HOST:PORT [--date YYYY-MM-DD]
// [--charset utf8|gb18030] [--modality US] [--timeout SECONDS]: the
// Modality Worklist query as the window sends it, for the day (today by
// default). Prints one line per scheduled step, in scheduled order, fields
// separated by tabs: name, sex (男, 女 or empty), birth date (YYYY-MM-DD or
// empty), patient ID, accession number, scheduled time (YYYY-MM-DD HH:MM).
// Tabs and line breaks inside a field print as spaces. A failed query
// prints its reason on stderr and exits 2; a wrong command line exits 1.
// Answers that could not be read are left out, and a line on stderr says
// so (exit 0).
#include "dicom/worklist.h"
#include "tool/command.h"
#include "tool/flags.h"

namespace wolan::tool {

namespace {

QString field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int runWorklist(const QStringList& args)
{
    const QString usage = QStringLiteral(
        "usage: wolanws-tool worklist --aet AE --peer AE@HOST:PORT [--date YYYY-MM-DD] [--charset utf8|gb18030] "
        "[--modality US] [--timeout SECONDS]");
    QString aet, peerText, dateText, charsetText, timeoutText;
    QString modality = QStringLiteral("US");
    const auto wrong = Flags()
                           .value(QStringLiteral("--aet"), &aet)
                           .value(QStringLiteral("--peer"), &peerText)
                           .value(QStringLiteral("--date"), &dateText)
                           .value(QStringLiteral("--charset"), &charsetText)
                           .value(QStringLiteral("--modality"), &modality)
                           .value(QStringLiteral("--timeout"), &timeoutText)
                           .parse(args);
    if (wrong)
        return fail(wrong->kind == FlagError::Refused ? wrong->message : usage, 1);
    if (aet.isEmpty() || peerText.isEmpty())
        return fail(usage, 1);

    dicom::WorklistQuery query;
    if (!dicom::isValidAeTitle(aet))
        return fail(dicom::aeTitleRefusal(aet), 1);
    query.ownAeTitle = aet;
    QString error;
    const auto peer = dicom::parsePeer(peerText, &error);
    if (!peer)
        return fail(error, 1);
    query.provider = *peer;
    query.date = dateText.isEmpty() ? QDate::currentDate() : QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!query.date.isValid())
        return fail(QStringLiteral("--date is YYYY-MM-DD, not \"%1\"").arg(dateText), 1);
    const QString charset = charsetText.toLower();
    if (charset.isEmpty() || charset == QLatin1String("utf8") || charset == QLatin1String("utf-8"))
        query.charset = dicom::NameCharset::Utf8;
    else if (charset == QLatin1String("gb18030"))
        query.charset = dicom::NameCharset::Gb18030;
    else
        return fail(QStringLiteral("--charset is utf8 or gb18030, not \"%1\"").arg(charsetText), 1);
    query.modality = modality;
    if (!timeoutText.isEmpty()) {
        bool ok = false;
        query.timeoutSeconds = timeoutText.toInt(&ok);
        if (!ok || query.timeoutSeconds < 1 || query.timeoutSeconds > 120)
            return fail(QStringLiteral("--timeout is 1 to 120 seconds"), 1);
    }

    const dicom::WorklistResult result = dicom::queryWorklist(query);
    if (!result.ok)
        return fail(result.error, 2);
    QString out;
    for (const dicom::WorklistEntry& entry : result.entries) {
        const QString sex = entry.sex == 1 ? QStringLiteral("男") : entry.sex == 2 ? QStringLiteral("女") : QString();
        out += QStringList {field(entry.name),
                            sex,
                            entry.birthDate.isValid() ? entry.birthDate.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                            field(entry.patientId),
                            field(entry.accessionNumber),
                            entry.scheduledStart.toString(QStringLiteral("yyyy-MM-dd HH:mm"))}
                   .join(QLatin1Char('\t'))
               + QLatin1Char('\n');
    }
    print(out);
    if (!result.error.isEmpty())
        fail(result.error, 0);
    return 0;
}

const bool registered = registerCommand(
    {"worklist", "--aet AE --peer AE@HOST:PORT [--date YYYY-MM-DD] [--charset utf8|gb18030] [--modality US] [--timeout SECONDS]",
     runWorklist});

} // namespace

} // namespace wolan::tool
