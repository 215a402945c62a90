/*
 * Turns an examination into the plain values a report is drawn from. fromPage and fromRecord both
 * format their texts through printedTexts and finish in withPreferences, which settles the logo.
 * fromStoredRecord builds on fromRecord and adds the key and the signature, and fromStoredRow
 * looks the row up first. The picture travels as an image or as undecoded JPEG bytes, and
 * pictureImage chooses between them on demand.
 */
#include "report/report_values.h"

#include "platform/jpeg.h"
#include "records/schema.h"

namespace wolan::report {

namespace {

// Compared with logoChoice as exact text; any other choice, even an empty one, lets the logo
// through.
const QString kLogoHidden = QStringLiteral("不显");

ReportValues withPreferences(ReportValues values, const ReportPreferences& preferences)
{
    if (preferences.logoChoice != kLogoHidden)
        values.logo = preferences.logo;
    return values;
}

// CR LF stays; a bare LF or a bare CR becomes CR LF.
QString crLfLineEnds(const QString& text)
{
    // Text without a line end is handed back as it is, sharing its data.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
            // The LF of a CR LF pair is skipped because the pair is already written: "a\r\nb\nc"
            // gives "a\r\nb\r\nc", while "\r\r\n" counts as two line ends.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

ReportValues ReportValues::fromPage(ReportSource source, const Examination& exam, const QString& sexBoxText,
                                    const QImage& picture, const ReportPreferences& preferences)
{
    ReportValues values;
    values.source = source;
    values.texts = printedTexts(exam, preferences.title);
    // Must follow printedTexts, whose result replaces every text including the sex caption.
    values.texts.sex = schema::removeBlanks(sexBoxText);
    values.picture = picture;
    return withPreferences(std::move(values), preferences);
}

ReportValues ReportValues::fromRecord(const Examination& exam, const ReportPreferences& preferences)
{
    ReportValues values;
    values.source = ReportSource::RecordPage;
    values.texts = printedTexts(exam, preferences.title);
    // The picture stays null here, which is what makes pictureImage turn to these bytes.
    values.pictureJpeg = exam.picture;
    return withPreferences(std::move(values), preferences);
}

ReportValues ReportValues::fromStoredRecord(const ExamTable& table, const TableRow& row,
                                            const ReportPreferences& preferences)
{
    ReportValues values = fromRecord(row.exam, preferences);
    values.examKey = row.key;
    values.signOff = currentSignOff(table, row.key);
    return values;
}

std::optional<ReportValues> ReportValues::fromStoredRow(const ExamTable& table, int itemIndex,
                                                        const ReportPreferences& preferences)
{
    const std::optional<TableRow> row = table.row(itemIndex);
    if (!row || !schema::isPatientImage(row->image))
        return std::nullopt;
    return fromStoredRecord(table, *row, preferences);
}

QImage ReportValues::pictureImage() const
{
    // A given image wins over the bytes; with neither, the null image itself is returned.
    if (!picture.isNull() || pictureJpeg.isEmpty())
        return picture;
    return jpeg::decode(pictureJpeg);
}

QString reportDateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

SignOff currentSignOff(const ExamTable& table, qint64 key)
{
    const ExamHistory history = table.history(key);
    if (!history.ok || history.signOff.state != SignState::Signed)
        return SignOff();
    return history.signOff;
}

QString reviewerLine(const SignOff& signOff)
{
    // Trimmed before the test, so a display name of blanks alone also falls back to the signer.
    const QString display = signOff.signerDisplay.trimmed();
    const QString name = display.isEmpty() ? signOff.signer.trimmed() : display;
    if (signOff.state != SignState::Signed || name.isEmpty() || !signOff.at.isValid())
        return QString();
    // The format is spelled with digits only, whatever the locale.
    const QString time = signOff.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Both values go in with one arg call, so a "%2" inside a name is not taken for the time's
    // place.
    return QStringLiteral("审核医师 %1 %2").arg(name, time);
}

PrintedTexts printedTexts(const Examination& exam, const QString& title)
{
    PrintedTexts t;
    t.title = title;
    t.name = schema::removeBlanks(exam.name);
    t.sex = exam.sexCaption();
    // Joined before the blanks are removed, so a blank between number and unit goes too: "45 "
    // with "岁" gives "45岁".
    t.age = schema::removeBlanks(exam.age + exam.ageUnitCaption());
    t.addressCaption = exam.addressCaption();
    t.address = schema::removeBlanks(exam.address);
    t.department = schema::removeBlanks(exam.department);
    t.findings = crLfLineEnds(exam.findings);
    t.conclusion = crLfLineEnds(exam.conclusion);
    t.remark = crLfLineEnds(exam.remark);
    t.date = reportDateText(exam.time.date());
    t.referrer = exam.referrer;
    t.examiner = exam.examiner;
    return t;
}

} // namespace wolan::report
