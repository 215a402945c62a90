// The rows of the field table and the read that follows it.
#include "records/field_table.h"

#include "platform/record_store.h"
#include "records/migrations.h"
#include "records/schema.h"

namespace wolan::fieldtable {

namespace {

using namespace schema;
using Reader = SqlStore::RowReader;

// Hands a member from one examination to another.
template <auto member>
void copyOf(const Examination& from, Examination& to)
{
    // The member pointer is a template argument of any type, so the one template serves QString,
    // int, ExamTime and QByteArray members, and each instance has the plain two-examination
    // signature that a table row holds and copyFields calls.
    to.*member = from.*member;
}

// Narrows the reader's integer to the int that the tree numbers and the coded members use.
int intAt(const Reader& in, int column)
{
    return int(in.integer(column));
}

// Typed texts: a header text, a long text, an identifier.
template <QString Examination::*member>
bool parseText(Examination& exam, const QString& text, QString*)
{
    // Any text is accepted, the empty one included, so the error argument stays unnamed and the
    // result is always true. Blanks are kept here; they go only when storedHeader or storedTrimmed
    // prepares the value for a save.
    exam.*member = text;
    return true;
}

// Takes the RowFields argument only to share one signature with readTime, which does depend on it.
template <QString Examination::*member>
void readText(TableRow& row, const Reader& in, int column, RowFields)
{
    row.exam.*member = in.text(column);
}

// A header text is stored without its blanks, as the pages' boxes show it.
template <QString Examination::*member>
QVariant storedHeader(const Examination& exam)
{
    return removeBlanks(exam.*member);
}

// For the long texts (findings, conclusion, remark), where blanks and line breaks are part of what
// was written and must come back unchanged.
template <QString Examination::*member>
QVariant storedAsTyped(const Examination& exam)
{
    return exam.*member;
}

// The hospital's identifiers are kept without surrounding blanks.
template <QString Examination::*member>
QVariant storedTrimmed(const Examination& exam)
{
    // Only the ends are trimmed: "  A 12 " is stored as "A 12". The examination in memory keeps
    // its untrimmed text, since trimmed() returns a copy.
    return (exam.*member).trimmed();
}

// On a refusal the examination is left as it was and the reason is written through error, which
// must therefore point to a string.
bool parseSex(Examination& exam, const QString& text, QString* error)
{
    // The check has to come before setSexCaption, which accepts any text and turns an unknown one
    // into 0; a mistyped value would otherwise pass without an error.
    if (text != sexText(Male) && text != sexText(Female)) {
        *error = QStringLiteral("性别 is 男 or 女, not %1").arg(text);
        return false;
    }
    exam.setSexCaption(text);
    return true;
}

bool parseAgeUnit(Examination& exam, const QString& text, QString* error)
{
    // setAgeUnitCaption takes every caption other than 岁 and 月 as 2, so without this test a text
    // such as 周 would be saved as days.
    if (text != ageUnitText(Years) && text != ageUnitText(Months) && text != ageUnitText(Days)) {
        *error = QStringLiteral("年龄单位 is 岁, 月 or 天, not %1").arg(text);
        return false;
    }
    exam.setAgeUnitCaption(text);
    return true;
}

bool parseAddressKind(Examination& exam, const QString& text, QString* error)
{
    // A negative code means that the text is none of the five labels. Passed on, it would become
    // -1 in the examination, and the row for kAddressKind stores a code without a text as 0, which
    // is 地址.
    if (addressKindCode(text) < 0) {
        *error = QStringLiteral("地址标识 is 地址, 住院号, 门诊号, 床号 or 部位, not %1").arg(text);
        return false;
    }
    exam.setAddressCaption(text);
    return true;
}

// Tries the date alone first, then the full date and time. Text matching neither is refused, the
// empty text too, so a time already in the examination cannot be cleared this way.
bool parseTime(Examination& exam, const QString& text, QString* error)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    QDateTime time;
    // Ten characters is the full width of YYYY-MM-DD, so 2024-03-05 becomes midnight of that day.
    // A shorter spelling such as 2024-3-5 has eight, goes on to the second pattern and fails there
    // for want of a time.
    if (date.isValid() && text.size() == 10)
        time = QDateTime(date, QTime(0, 0));
    else
        time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!time.isValid()) {
        *error = QStringLiteral("时间 is YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, not %1").arg(text);
        return false;
    }
    // Converts through ExamTime's QDateTime constructor, which would make an empty time of an
    // invalid one; the validity test above must stay ahead of it.
    exam.time = time;
    return true;
}

// The one reader here whose work depends on how much of the row was asked for. Both branches end
// in an ExamTime, so the result holds nothing finer than seconds. A null column is handed on as a
// null QVariant in the full read, distinct from an empty text.
void readTime(TableRow& row, const Reader& in, int column, RowFields fields)
{
    // A scan reads the numbers only; a single row for a page the date-time
    // as fully as the page shows it.
    if (fields == RowFields::Everything)
        row.exam.time = RecordStore::dateTimeFromSql(in.isNull(column) ? QVariant() : QVariant(in.text(column)));
    else
        row.exam.time = ExamTime::fromStored(in.text(column));
}

// For the fields that are searched, exported and printed alike. The picture and the hospital's
// identifiers name their uses one by one, because they take part in only some of these.
constexpr unsigned kShown = Search | Export | Print;

} // namespace

// The order of the rows matters: definitions, broughtBy and ReadColumns all follow it. In each row
// the number after the size is the version that brought the field, and the RowFields value is the
// smallest read that includes it. The functions after it read, store, parse and copy the member;
// tree rows have no copy function, so copyFields passes them by.
const QList<Field>& fields()
{
    using RF = RowFields;
    // Built once, at the first call, and constant afterwards. find and ReadColumns hand out or
    // keep pointers to its elements, which stay good only because the list is never changed or
    // rebuilt.
    static const QList<Field> list {
        // The date tree inside the table.
        {kItemNumber, FieldKind::Integer, 0, 1, Tree},
        {kItemIndex, FieldKind::Integer, 0, 1, Tree, RF::Tree,
         [](TableRow& r, const Reader& in, int c, RF) { r.itemIndex = intAt(in, c); }},
        {kParentIndex, FieldKind::Integer, 0, 1, Tree, RF::Tree,
         [](TableRow& r, const Reader& in, int c, RF) { r.parentIndex = intAt(in, c); }},
        {kImageIndex, FieldKind::Integer, 0, 1, Tree, RF::Tree,
         [](TableRow& r, const Reader& in, int c, RF) { r.image = intAt(in, c); }},
        {kSelectedImageIndex, FieldKind::Integer, 0, 1, Tree, RF::Tree,
         [](TableRow& r, const Reader& in, int c, RF) { r.selectedImage = intAt(in, c); }},
        {kExpanded, FieldKind::Boolean, 0, 1, Tree, RF::Everything,
         [](TableRow& r, const Reader& in, int c, RF) { r.expanded = in.integer(c) != 0; }},
        {kCutItem, FieldKind::Boolean, 0, 1, Tree},
        {kTempOperation, FieldKind::Boolean, 0, 1, Tree},
        {kCopyIndex, FieldKind::Text, 20, 1, Tree},
        {kCopyParent, FieldKind::Text, 20, 1, Tree},
        {kItemName, FieldKind::Text, 30, 1, Tree, RF::Tree,
         [](TableRow& r, const Reader& in, int c, RF) { r.itemName = in.text(c); }},
        // The examination.
        {kName, FieldKind::Text, 30, 1, Save | kShown | Dicom, RF::TreeAndName,
         readText<&Examination::name>, storedHeader<&Examination::name>, parseText<&Examination::name>, copyOf<&Examination::name>},
        {kSex, FieldKind::Integer, 0, 1, Save | kShown | Dicom, RF::TreeAndName,
         [](TableRow& r, const Reader& in, int c, RF) { r.exam.sex = intAt(in, c); },
         [](const Examination& e) { return QVariant(e.sex == Male ? int(Male) : int(Female)); }, parseSex, copyOf<&Examination::sex>},
        {kAgeUnit, FieldKind::Integer, 0, 1, Save | kShown | Dicom, RF::Texts,
         [](TableRow& r, const Reader& in, int c, RF) { r.exam.ageUnit = intAt(in, c); },
         [](const Examination& e) {
             // A code outside Years to Days, such as the -1 of a unit not given, is stored as
             // Days. Such an examination therefore reads back with Days and not with -1.
             return QVariant(e.ageUnit >= Years && e.ageUnit <= Days ? e.ageUnit : int(Days));
         },
         parseAgeUnit, copyOf<&Examination::ageUnit>},
        {kAge, FieldKind::Text, 20, 1, Save | kShown | Dicom, RF::Texts,
         readText<&Examination::age>, storedHeader<&Examination::age>, parseText<&Examination::age>, copyOf<&Examination::age>},
        {kAddressKind, FieldKind::Integer, 0, 2, Save | kShown, RF::Texts,
         [](TableRow& r, const Reader& in, int c, RF) { r.exam.addressKind = intAt(in, c); },
         [](const Examination& e) { return QVariant(addressKindText(e.addressKind).isEmpty() ? 0 : e.addressKind); },
         parseAddressKind, copyOf<&Examination::addressKind>},
        {kAddress, FieldKind::Text, 40, 1, Save | kShown, RF::Texts,
         readText<&Examination::address>, storedHeader<&Examination::address>, parseText<&Examination::address>, copyOf<&Examination::address>},
        {kDepartment, FieldKind::Text, 30, 1, Save | kShown, RF::Texts,
         readText<&Examination::department>, storedHeader<&Examination::department>,
         parseText<&Examination::department>, copyOf<&Examination::department>},
        {kFindings, FieldKind::Memo, 0, 1, Save | kShown, RF::Texts,
         readText<&Examination::findings>, storedAsTyped<&Examination::findings>, parseText<&Examination::findings>, copyOf<&Examination::findings>},
        {kConclusion, FieldKind::Memo, 0, 1, Save | kShown | Dicom, RF::Texts,
         readText<&Examination::conclusion>, storedAsTyped<&Examination::conclusion>,
         parseText<&Examination::conclusion>, copyOf<&Examination::conclusion>},
        {kRemark, FieldKind::Memo, 0, 1, Save | kShown, RF::Texts,
         readText<&Examination::remark>, storedAsTyped<&Examination::remark>, parseText<&Examination::remark>, copyOf<&Examination::remark>},
        {kReferrer, FieldKind::Text, 30, 1, Save | kShown | Dicom, RF::TreeAndPeople,
         readText<&Examination::referrer>, storedHeader<&Examination::referrer>, parseText<&Examination::referrer>, copyOf<&Examination::referrer>},
        {kExaminer, FieldKind::Text, 30, 1, Save | kShown | Dicom, RF::TreeAndPeople,
         readText<&Examination::examiner>, storedHeader<&Examination::examiner>, parseText<&Examination::examiner>, copyOf<&Examination::examiner>},
        {kTime, FieldKind::DateTime, 0, 1, Save | kShown | Dicom, RF::Texts, readTime,
         [](const Examination& e) { return QVariant(e.time.toDateTime()); }, parseTime, copyOf<&Examination::time>},
        // Typed on the tool's command line as a file of a picture, which the
        // save turns into the stored JPEG.
        {kPicture, FieldKind::Bytes, 0, 1, Save | Print | Dicom, RF::Everything,
         [](TableRow& r, const Reader& in, int c, RF) { r.exam.picture = in.bytes(c); },
         [](const Examination& e) { return QVariant(e.picture); }, nullptr, copyOf<&Examination::picture>},
        // The hospital's identifiers.
        {kPatientId, FieldKind::Text, 64, 5, Save | Print | Dicom | Worklist | Sent, RF::Everything,
         readText<&Examination::patientId>, storedTrimmed<&Examination::patientId>,
         parseText<&Examination::patientId>, copyOf<&Examination::patientId>},
        {kAccessionNumber, FieldKind::Text, 16, 5, Save | Print | Dicom | Worklist, RF::Everything,
         readText<&Examination::accessionNumber>, storedTrimmed<&Examination::accessionNumber>,
         parseText<&Examination::accessionNumber>, copyOf<&Examination::accessionNumber>},
        {kStudyUid, FieldKind::Text, 64, 5, Save | Dicom | Worklist | Sent, RF::Everything,
         readText<&Examination::studyUid>, storedTrimmed<&Examination::studyUid>,
         parseText<&Examination::studyUid>, copyOf<&Examination::studyUid>},
        // The examination's identity: stored by a save, never shown.
        {kExamId, FieldKind::Text, 32, migrations::kExamIdVersion, Save, RF::Everything,
         readText<&Examination::examId>, storedTrimmed<&Examination::examId>,
         parseText<&Examination::examId>, copyOf<&Examination::examId>},
        // The study's instances as first sent.
        {kSeriesUids, FieldKind::Text, 130, migrations::kInstancesVersion, Save | Dicom | Sent, RF::Everything,
         readText<&Examination::seriesUids>, storedTrimmed<&Examination::seriesUids>,
         parseText<&Examination::seriesUids>, copyOf<&Examination::seriesUids>},
        {kImageInstances, FieldKind::Text, 1400, migrations::kInstancesVersion, Save | Dicom | Sent, RF::Everything,
         readText<&Examination::imageInstances>, storedTrimmed<&Examination::imageInstances>,
         parseText<&Examination::imageInstances>, copyOf<&Examination::imageInstances>},
        {kReportInstance, FieldKind::Text, 90, migrations::kInstancesVersion, Save | Dicom | Sent, RF::Everything,
         readText<&Examination::reportInstance>, storedTrimmed<&Examination::reportInstance>,
         parseText<&Examination::reportInstance>, copyOf<&Examination::reportInstance>},
        // What the worklist gave beyond the boxes.
        {kPersonName, FieldKind::Text, 200, migrations::kInstancesVersion, Save | Dicom | Worklist, RF::Everything,
         readText<&Examination::personName>, storedTrimmed<&Examination::personName>,
         parseText<&Examination::personName>, copyOf<&Examination::personName>},
        {kBirthDate, FieldKind::Text, 8, migrations::kInstancesVersion, Save | Dicom | Worklist, RF::Everything,
         readText<&Examination::birthDate>, storedTrimmed<&Examination::birthDate>,
         parseText<&Examination::birthDate>, copyOf<&Examination::birthDate>},
        {kRequestedProcedure, FieldKind::Text, 128, migrations::kInstancesVersion, Save | Dicom | Worklist, RF::Everything,
         readText<&Examination::requestedProcedure>, storedTrimmed<&Examination::requestedProcedure>,
         parseText<&Examination::requestedProcedure>, copyOf<&Examination::requestedProcedure>},
    };
    return list;
}

// Matches the whole name exactly, case included. The caller must be ready for a null pointer when
// no field has that name.
const Field* find(const QString& name)
{
    for (const Field& field : fields()) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Copies the fields marked with the given use and leaves the others in the target alone. Empty
// values are copied as well and replace what was there. With Worklist, for instance, the patient's
// identifiers, full name, birth date and requested procedure are taken over, while findings and
// conclusion stay.
void copyFields(const Examination& from, Examination& to, Use use)
{
    for (const Field& field : fields()) {
        if (field.copy && field.usedBy(use))
            field.copy(from, to);
    }
}

// The fields of a database at the given version, in table order and not in the order they were
// added: kAddressKind came with version 2, so definitions(1) lacks it and definitions(2) has it
// between kAge and kAddress.
QList<FieldDef> definitions(int version)
{
    QList<FieldDef> list;
    for (const Field& field : fields()) {
        if (field.since <= version)
            list << field.definition();
    }
    return list;
}

// Only the fields new in exactly this version, where definitions also gives the earlier ones. For
// 5 the list includes the patient ID, accession number and study UID; for a version that added no
// field it is empty.
QList<FieldDef> broughtBy(int version)
{
    QList<FieldDef> list;
    for (const Field& field : fields()) {
        if (field.since == version)
            list << field.definition();
    }
    return list;
}

ReadColumns::ReadColumns(const SqlStore& store, RowFields fields) : m_fields(fields)
{
    // The namespace is spelled out because the parameter named fields hides the function.
    for (const Field& field : fieldtable::fields()) {
        // A column the store has no name for is left out, so a database from before that field can
        // still be read: the SELECT does not ask for it and the row's member keeps the value it
        // had.
        if (field.readBy(fields) && !store.fieldName(field.name).isEmpty())
            m_read << &field;
    }
}

// Follows the order of m_read, on which fill depends. The caller must put these names into its
// SELECT together and unchanged in order.
QStringList ReadColumns::names() const
{
    QStringList names;
    for (const Field* field : m_read)
        names << quoteField(field->name);
    return names;
}

// Changes only the members whose columns were chosen, so a row used again keeps older values in
// the rest. The reader must come from a SELECT built with this object's names().
void ReadColumns::fill(TableRow& row, const SqlStore::RowReader& in) const
{
    // Column numbers start at 1 for the first name: with three names, the columns read are 1, 2
    // and 3. m_fields goes along so that readTime can choose between its quick and its full
    // reading.
    for (int i = 0; i < m_read.size(); ++i)
        m_read[i]->read(row, in, i + 1, m_fields);
}

} // namespace wolan::fieldtable
