#include "report/report_values.h"

#include "platform/jpeg.h"
#include "records/record_page_content.h"
#include "records/schema.h"

namespace wolan::report {

namespace {

const QString kLogoHidden = QStringLiteral("不显");

ReportValues withPreferences(ReportValues values, const ReportPreferences& preferences)
{
    values.title = preferences.title;
    if (preferences.logoChoice != kLogoHidden)
        values.logo = preferences.logo;
    return values;
}

// CR LF stays; a bare LF or a bare CR becomes CR LF.
QString crLfLineEnds(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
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

// The record page shows 性别 1 as "男" and 2 as "女"; another code shows
// nothing of its own.
QString storedSexText(int code)
{
    if (code == schema::Male)
        return QStringLiteral("男");
    if (code == schema::Female)
        return QStringLiteral("女");
    return QString();
}

} // namespace

ReportValues ReportValues::fromPage(ReportSource source, const ReportFields& fields, const QImage& picture,
                                    const ReportPreferences& preferences)
{
    ReportValues values;
    values.source = source;
    values.fields = fields;
    values.picture = picture;
    return withPreferences(std::move(values), preferences);
}

ReportValues ReportValues::fromRecord(const ReportFields& fields, const QByteArray& pictureJpeg,
                                      const ReportPreferences& preferences)
{
    ReportValues values;
    values.source = ReportSource::RecordPage;
    values.fields = fields;
    values.pictureJpeg = pictureJpeg;
    return withPreferences(std::move(values), preferences);
}

std::optional<ReportValues> ReportValues::fromStoredRow(const RecordStore& store, int itemIndex,
                                                        const ReportPreferences& preferences)
{
    const RecordPageContent content = readRecordPageContent(store, itemIndex);
    if (!content.found || !content.patient)
        return std::nullopt;
    ReportFields fields;
    fields.name = content.name;
    fields.sex = storedSexText(content.sex);
    fields.age = content.age;
    fields.ageUnit = schema::ageUnitText(content.ageUnit);
    fields.addressCaption = schema::addressKindText(content.addressKind);
    fields.address = content.address;
    fields.department = content.department;
    fields.findings = content.findings;
    fields.conclusion = content.conclusion;
    fields.remark = content.remark;
    fields.referrer = content.referrer;
    fields.examiner = content.examiner;
    fields.date = content.time.date();
    return fromRecord(fields, content.picture, preferences);
}

QImage ReportValues::pictureImage() const
{
    if (!picture.isNull() || pictureJpeg.isEmpty())
        return picture;
    return jpeg::decode(pictureJpeg);
}

QByteArray readStoredPicture(const RecordStore& store, int recordNumber)
{
    QByteArray bytes;
    if (recordNumber < 1)
        return bytes;
    store.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id LIMIT 1 OFFSET ?")
                   .arg(quoteField(schema::kPicture), QLatin1String(RecordStore::kView)),
               {recordNumber - 1}, [&](const QVariantList& row) { bytes = row[0].toByteArray(); });
    return bytes;
}

QString reportDateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

PrintedTexts printedTexts(const ReportValues& values)
{
    const ReportFields& f = values.fields;
    PrintedTexts t;
    t.title = values.title;
    t.name = schema::removeBlanks(f.name);
    t.sex = schema::removeBlanks(f.sex);
    t.age = schema::removeBlanks(f.age + f.ageUnit);
    t.addressCaption = f.addressCaption;
    t.address = schema::removeBlanks(f.address);
    t.department = schema::removeBlanks(f.department);
    t.findings = crLfLineEnds(f.findings);
    t.conclusion = crLfLineEnds(f.conclusion);
    t.remark = crLfLineEnds(f.remark);
    t.date = reportDateText(f.date);
    t.referrer = f.referrer;
    t.examiner = f.examiner;
    return t;
}

} // namespace wolan::report
