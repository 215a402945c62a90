// The department database through libpq: statements with bound values in
// text form (bytes in binary), results turned into the same value kinds the
// file store gives, and the connection made again after it was lost.
#include "platform/server_store.h"

#include "platform/record_store_layout.h"
#include "platform/server_address.h"

#include <libpq-fe.h>

#include <algorithm>
#include <tuple>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wolan {

using namespace detail;

namespace {

// Type identifiers of the server's built-in types (pg_type.oid).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Booleans share BIGINT with integers, so both kinds are stored, bound and compared as numbers.
// Only a DateTime column may hold NULL; the other kinds fall back on 0, empty text or empty bytes
// when an INSERT leaves them out. storedValue turns values into what these columns accept, so the
// two switches have to change together.
QString serverColumnDefinition(const FieldDef& field)
{
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean: return quoteField(field.name) + QStringLiteral(" BIGINT NOT NULL DEFAULT 0");
    case FieldKind::Text:
    case FieldKind::Memo: return quoteField(field.name) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    case FieldKind::DateTime: return quoteField(field.name) + QStringLiteral(" TEXT DEFAULT NULL");
    case FieldKind::Bytes: return quoteField(field.name) + QStringLiteral(" BYTEA NOT NULL DEFAULT ''::bytea");
    }
    return {};
}

// Records a COPY of addRecords takes at a time, and the bytes sent to the
// server at a time.
constexpr int kRecordsPerCopy = 4000;
// 1 << 20 is 1048576 bytes. appendRows checks the size after a whole row, so a piece sent can be
// larger by up to the length of its last row.
constexpr qsizetype kCopyChunk = 1 << 20;

// A field's value as its column keeps it.
QVariant storedValue(const FieldDef& field, const QVariant& value)
{
    // A null variant becomes 0, empty text or empty bytes for every kind but DateTime, because the
    // other columns are NOT NULL and appendCopyText would write a null as \N.
    switch (field.kind) {
    case FieldKind::DateTime:
        // A value that is no QDateTime, such as a text already in the stored form, goes through
        // unchanged.
        if (value.typeId() != QMetaType::QDateTime)
            return value;
        // Kept to the second and without a zone offset: milliseconds are dropped. The fixed-width
        // form sorts as text in the order of time. An invalid date becomes NULL.
        return value.toDateTime().isValid() ? QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                                            : QVariant();
    case FieldKind::Boolean: return qlonglong(value.toBool() ? 1 : 0);
    case FieldKind::Integer: return value.toLongLong();
    case FieldKind::Bytes: return value.toByteArray();
    case FieldKind::Text:
    case FieldKind::Memo: return value.toString();
    }
    return value;
}

// A value in COPY's text form: \N for null, bytes as \\x and hex digits,
// backslashes, tabs and line ends of texts escaped.
void appendCopyText(QByteArray& out, const QVariant& value)
{
    // Tested before the type, since an invalid variant would otherwise reach the default case and
    // be written as empty text, which COPY tells apart from \N.
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? '1' : '0';
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough for a double to come back as the same value.
        out += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    case QMetaType::QByteArray:
        // The literal puts two backslashes and an x into the stream. COPY's own unescaping takes
        // one backslash away and leaves \x for the BYTEA column to read: the bytes 4A 0B are sent
        // as \\x4a0b and arrive as \x4a0b.
        out += "\\\\x";
        out += value.toByteArray().toHex();
        return;
    case QMetaType::QDateTime:
        out += value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
        return;
    default:
        break;
    }
    // Going through the UTF-8 byte by byte is enough: each byte of a multi-byte character is 0x80
    // or above, so none can be taken for a backslash, tab or line end. An unescaped tab would
    // start a new column and an unescaped line end a new row.
    const QByteArray text = value.toString().toUtf8();
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

// One value made ready for PQexecParams.
struct BoundValue {
    // Owns the bytes that execBound hands to libpq as bare pointers.
    QByteArray data;
    // 0 leaves the type for the server to work out from the statement, which is what a null gets.
    Oid type = 0;
    bool null = false;
    bool binary = false;
};

// The type is stated for each value that is not null, so the server does not have to guess it.
// Dates are spelled exactly as storedValue spells them, so a bound date can be compared with a
// stored one as text.
BoundValue bind(const QVariant& value)
{
    BoundValue out;
    if (!value.isValid() || value.isNull()) {
        out.null = true;
        return out;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Boolean fields are BIGINT columns, and the server has no comparison between a bigint and
        // a boolean, so true is sent as the number 1.
        out.type = kInt8Oid;
        out.data = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong: {
        // A value that fits spelled as integer, so that it also serves
        // where the server wants one (substr's length); it compares with
        // the BIGINT columns through their indexes all the same.
        const qlonglong number = value.toLongLong();
        // 2147483647 still goes as int4; 2147483648 and anything below -2147483648 go as int8.
        out.type = number >= INT32_MIN && number <= INT32_MAX ? kInt4Oid : kInt8Oid;
        out.data = QByteArray::number(number);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        out.type = kFloat8Oid;
        out.data = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        out.type = kByteaOid;
        out.data = value.toByteArray();
        // Sent raw with its length, so zero bytes survive and nothing has to be escaped.
        out.binary = true;
        break;
    case QMetaType::QDateTime:
        out.type = kTextOid;
        out.data = value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
        break;
    default:
        // Declared as text, not left open, so a statement that wants another type must cast it, as
        // keySetCondition does with CAST(? AS BIGINT[]).
        out.type = kTextOid;
        out.data = value.toString().toUtf8();
        break;
    }
    return out;
}

bool isIntegerType(Oid type)
{
    return type == kInt8Oid || type == kInt4Oid || type == kInt2Oid || type == kOidOid || type == kBoolOid;
}

// Gives a copy of its own, so the bytes outlive the result they were read from.
QByteArray decodeBytea(const char* text, int length)
{
    // The hex output form: \x followed by two digits per byte.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    // Otherwise the text is in the older escape form, which libpq decodes into memory it allocates
    // itself; that memory must go back through PQfreemem once the bytes are copied.
    size_t size = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(size));
    PQfreemem(raw);
    return out;
}

// Turns one cell into a number, double, byte array or string by the column's type. Results are
// asked for in text form by execBound, hence the parsing. The value holds copies, so a caller may
// keep it after the result is cleared.
QVariant valueAt(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    const Oid type = PQftype(result, column);
    // A boolean arrives as t or f, which the integer conversion below would read as 0, so it has
    // to be taken first although isIntegerType counts it in.
    if (type == kBoolOid)
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    if (isIntegerType(type))
        return QVariant(qlonglong(QByteArray::fromRawData(text, length).toLongLong()));
    // NUMERIC becomes a double as well, which holds about 15 to 17 digits; the server's sum() over
    // a BIGINT column is such a NUMERIC.
    if (type == kFloat4Oid || type == kFloat8Oid || type == kNumericOid)
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    if (type == kByteaOid)
        return QVariant(decodeBytea(text, length));
    return QVariant(QString::fromUtf8(text, length));
}

// Reads cells straight from the result without making a variant of each. query() moves one such
// object from row to row, so a callback must take what it needs during its call and not keep the
// reader.
class ServerRow final : public SqlStore::RowReader {
public:
    explicit ServerRow(const PGresult* result) : m_result(result) {}
    void setRow(int row) { m_row = row; }
    qint64 integer(int column) const override
    {
        // NULL reads as 0 here and as empty in text() and bytes(); isNull() tells it from a real 0
        // or an empty value.
        if (PQgetisnull(m_result, m_row, column))
            return 0;
        const char* text = PQgetvalue(m_result, m_row, column);
        if (PQftype(m_result, column) == kBoolOid)
            return text[0] == 't' ? 1 : 0;
        // libpq ends each value with a zero byte, which strtoll relies on. Reading stops at the
        // first character that is no digit, so a NUMERIC of 12.7 gives 12.
        return std::strtoll(text, nullptr, 10);
    }
    QString text(int column) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        return QString::fromUtf8(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
    }
    QByteArray bytes(int column) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        const char* text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        if (PQftype(m_result, column) == kByteaOid)
            return decodeBytea(text, length);
        // A column of another type gives the bytes of its text form.
        return QByteArray(text, length);
    }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }
private:
    // Not owned: the ResultHolder in query() keeps it alive while rows are read.
    const PGresult* m_result;
    int m_row = 0;
};

// Clears the result on every way out of a scope. PQclear accepts null, so a call that returned no
// result needs no special case.
struct ResultHolder {
    PGresult* result = nullptr;
    ~ResultHolder() { PQclear(result); }
};

// Runs one statement with its values bound (texts, bytes in binary).
PGresult* execBound(PGconn* conn, const QByteArray& text, const QVariantList& values)
{
    // The pointers collected below lead into these byte arrays, so the vector has to stay
    // unchanged until PQexecParams has returned.
    std::vector<BoundValue> bound;
    bound.reserve(size_t(values.size()));
    for (const QVariant& value : values)
        bound.push_back(bind(value));
    std::vector<Oid> types;
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    for (const BoundValue& value : bound) {
        types.push_back(value.type);
        // A null pointer is how libpq is told of NULL. An empty text still has a pointer to a zero
        // byte, so '' and NULL stay apart.
        data.push_back(value.null ? nullptr : value.data.constData());
        // libpq uses the length for binary values and ignores it for texts.
        lengths.push_back(int(value.data.size()));
        formats.push_back(value.binary ? 1 : 0);
    }
    // PQexecParams accepts a single command per call, which is why exec splits its SQL first. The
    // closing 0 asks for results in text form, as valueAt and ServerRow expect.
    return PQexecParams(conn, text.constData(), int(bound.size()), types.data(), data.data(), lengths.data(),
                        formats.data(), 0);
}

// A notice from the server (a dropped table that was not there, say) is
// not an error; it goes nowhere rather than to stderr.
void ignoreNotice(void*, const PGresult*) {}

// libpq's and the server's words for each kind of failure (the server's
// SQLSTATE does not reach a client whose connection failed).
struct FailureKind {
    const char* reason;
    QStringList phrases;
};

// Tried from top to bottom, the first kind that matches giving the reason, so the order counts for
// a message that holds phrases of two kinds.
const QList<FailureKind>& failureKinds()
{
    static const QList<FailureKind> kinds {
        {"密码错误", {QStringLiteral("password authentication failed")}},
        {"数据库不存在", {QStringLiteral("database \""), QStringLiteral("\" does not exist")}},
        {"没有访问权限",
         {QStringLiteral("permission denied"), QStringLiteral("not permitted to log in"),
          QStringLiteral("no pg_hba.conf entry"), QStringLiteral("pg_hba.conf rejects"),
          QStringLiteral("role \"")}},
        {"服务器未响应",
         {QStringLiteral("Connection refused"), QStringLiteral("timeout expired"), QStringLiteral("timed out"),
          QStringLiteral("could not translate host name"), QStringLiteral("Network is unreachable"),
          QStringLiteral("No route to host"), QStringLiteral("server closed the connection unexpectedly"),
          QStringLiteral("the database system is starting up"), QStringLiteral("the database system is shutting down"),
          QStringLiteral("could not connect to server"), QStringLiteral("Connection reset")}},
    };
    return kinds;
}

// One phrase would not do for the missing database: 'permission denied for database "x"' holds its
// first part and 'role "y" does not exist' its second. With both required, the two messages go on
// to the access group instead.
bool matches(const QString& text, const FailureKind& kind)
{
    // "数据库不存在" needs both of its parts; the others any one.
    if (QLatin1String(kind.reason) == QLatin1String("数据库不存在"))
        return std::all_of(kind.phrases.begin(), kind.phrases.end(), [&](const QString& p) { return text.contains(p); });
    return std::any_of(kind.phrases.begin(), kind.phrases.end(), [&](const QString& p) { return text.contains(p); });
}

} // namespace

// Gives a reason to show, followed by the original words on one line. The missing password comes
// first because it asks the user to act; a wrong password is not caught there and is found through
// its phrase.
QString connectionFailureReason(const QString& message, bool needsPassword)
{
    if (needsPassword || message.contains(QLatin1String("no password supplied")))
        return QStringLiteral("需要密码：请点“服务器”输入密码");
    // libpq's text spans lines (the server tried, a hint under it).
    QStringList parts;
    // Blank lines are dropped and runs of spaces collapsed, so the phrases are looked for in one
    // continuous line.
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            parts << line.simplified();
    }
    const QString text = parts.join(QLatin1Char(' '));
    for (const FailureKind& kind : failureKinds()) {
        if (matches(text, kind))
            return QString::fromUtf8(kind.reason) + QStringLiteral("：") + text;
    }
    // A message that fits no kind, for instance one in another language, is returned without a
    // reason in front.
    return text;
}

// Opens a connection that the caller owns and must end with PQfinish. On failure it returns null
// and, where error is given, sets it to text made for the user; nothing is left open.
pg_conn* connectToServer(const QString& address, QString* error)
{
    // This array, the password and the limits are named variables because the value list holds
    // pointers into them, which must stay valid until PQconnectdbParams returns.
    const QByteArray dbname = address.trimmed().toUtf8();
    // A password typed on the login page without "记住密码" is kept for
    // this run only; a remembered one is in the password file, which libpq
    // reads by itself.
    const QByteArray password = serveraddress::sessionPassword(address).toUtf8();
    // A lock waited for, a statement and a transaction left idle are ended
    // by the server; a peer gone silent is noticed within seconds by the
    // keep-alives and the limit on unacknowledged data.
    const QByteArray limits = QStringLiteral("-c lock_timeout=%1 -c statement_timeout=%2 "
                                             "-c idle_in_transaction_session_timeout=%3")
                                  .arg(ServerStore::kChangeLockWaitMs)
                                  .arg(ServerStore::kStatementLimitMs)
                                  .arg(ServerStore::kIdleTransactionLimitMs)
                                  .toLatin1();
    // The two lists are read in parallel, so a setting added to one needs its partner at the same
    // place in the other. Connecting may take 5 seconds. Keep-alives start after 5 idle seconds
    // and give up after 3 unanswered probes 2 seconds apart, about 11 seconds in all; sent data
    // may stay unacknowledged for 10000 ms.
    std::vector<const char*> keys {"dbname", "connect_timeout", "client_encoding", "application_name",
                                   "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                   "tcp_user_timeout", "options"};
    std::vector<const char*> values {dbname.constData(), "5", "UTF8", "wolanws", "1", "5", "2", "3", "10000",
                                     limits.constData()};
    // Left out when there is none for this run, so that libpq looks for a password by its own
    // means.
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    // libpq finds the end of the lists by the null keyword.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname: the address is a URI whose parts and parameters count,
    // the settings above coming first and being overridden by the URI's own.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    // libpq returns null here only when it cannot allocate the connection object; other failures
    // show in the status below.
    if (!conn) {
        if (error)
            *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // A failed attempt still leaves an object to be freed, and its message belongs to that object,
    // so the text is taken before PQfinish.
    if (PQstatus(conn) != CONNECTION_OK) {
        if (error)
            *error = connectionFailureReason(QString::fromUtf8(PQerrorMessage(conn)), PQconnectionNeedsPassword(conn));
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeReceiver(conn, ignoreNotice, nullptr);
    return conn;
}

ServerStore::~ServerStore()
{
    if (m_conn)
        PQfinish(m_conn);
}

// Hands out a store only once the field list has been read and checked against the tables. On any
// failure the half-made store goes away here and closes its connection.
std::unique_ptr<ServerStore> ServerStore::open(const QString& address, const QString& name, QString* error)
{
    std::unique_ptr<ServerStore> store(new ServerStore);
    store->m_address = address.trimmed();
    // m_address stays complete because connected() needs it to connect again; m_path is the form
    // without a password.
    store->m_path = serveraddress::withoutPassword(address);
    store->m_name = name;
    QString why;
    store->m_conn = connectToServer(store->m_address, &why);
    if (!store->m_conn) {
        if (error)
            *error = why;
        return nullptr;
    }
    if (!store->loadFieldList()) {
        if (error)
            *error = store->m_error;
        return nullptr;
    }
    // A store that opened starts with no error text.
    store->m_error.clear();
    return store;
}

// The return value says whether the question could be answered, *has what the answer was. When the
// connection fails, *has is left untouched.
bool ServerStore::hasRecordTable(const QString& address, bool* has, QString* error)
{
    std::unique_ptr<ServerStore> probe(new ServerStore);
    probe->m_address = address.trimmed();
    probe->m_conn = connectToServer(probe->m_address, error);
    if (!probe->m_conn)
        return false;
    *has = false;
    // to_regclass gives NULL for an unknown name where a plain SELECT from the table would be an
    // error. The boolean comes back as 1 or 0 through valueAt.
    const bool ok = probe->exec(QStringLiteral("SELECT to_regclass('field_list') IS NOT NULL"), {},
                                [&](const QVariantList& row) { *has = row.value(0).toLongLong() != 0; });
    if (!ok && error)
        *error = probe->m_error;
    return ok;
}

// The tables, the view, the field list and setupSql are made in one transaction. The server treats
// CREATE TABLE like any other change, so a failure half way leaves none of it behind.
bool ServerStore::create(const QString& address, const QList<FieldDef>& fields, QString* error,
                         const QStringList& setupSql)
{
    std::unique_ptr<ServerStore> store = openForCreation(address, QString(), error);
    if (!store)
        return false;
    Transaction transaction(*store);
    if (!transaction.active() || !store->createTables(fields, setupSql) || !transaction.commit()) {
        if (error)
            *error = store->m_error;
        return false;
    }
    return true;
}

// Connects as open() does but reads no field list, as there is none yet. m_fields stays empty
// until createTables, called inside a transaction, has read the list back.
std::unique_ptr<ServerStore> ServerStore::openForCreation(const QString& address, const QString& name, QString* error)
{
    std::unique_ptr<ServerStore> store(new ServerStore);
    store->m_address = address.trimmed();
    store->m_path = serveraddress::withoutPassword(address);
    store->m_name = name;
    store->m_conn = connectToServer(store->m_address, error);
    if (!store->m_conn)
        return nullptr;
    return store;
}

// Splits the fields between the main table and the large one, lists them in field_list and reads
// everything back. It insists on an open transaction so that the caller can undo the tables
// already made when a later step fails.
bool ServerStore::createTables(const QList<FieldDef>& fields, const QStringList& setupSql)
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    // BY DEFAULT lets a row bring its own id, as addRecords does, while addRecord leaves the id
    // out and gets the next one. A large row's rid repeats the id of its main row.
    QString smallColumns = QStringLiteral("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    QString largeColumns = QStringLiteral("rid BIGINT PRIMARY KEY");
    for (const FieldDef& field : fields) {
        // Checked before the first statement, so a name that cannot be used costs no rollback.
        if (isReservedName(field.name) || field.name.isEmpty())
            return fail(QStringLiteral("cannot name a field \"%1\"").arg(field.name));
        (isLarge(field.kind) ? largeColumns : smallColumns) += QStringLiteral(", ") + serverColumnDefinition(field);
    }
    // Starts as true, so that an answer without a row would stop the creation rather than let it
    // go on.
    bool has = true;
    if (!exec(QStringLiteral("SELECT to_regclass('field_list') IS NOT NULL"), {},
              [&](const QVariantList& row) { has = row.value(0).toLongLong() != 0; }))
        return false;
    if (has)
        return fail(QStringLiteral("the database already holds a record table"));
    // The view comes last because it refers to the two tables. Each step runs only when the ones
    // before it succeeded.
    bool ok = exec(QStringLiteral("CREATE TABLE field_list(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                  "kind TEXT NOT NULL, width INTEGER NOT NULL DEFAULT 0)"))
        && exec(QStringLiteral("CREATE TABLE %1(%2)").arg(QLatin1String(kMainTable), smallColumns))
        && exec(QStringLiteral("CREATE TABLE %1(%2)").arg(QLatin1String(kLargeTable), largeColumns))
        && exec(viewSql(fields));
    // Positions start at 1 and keep the order of the list; loadFieldList sorts by them and expects
    // the tables' columns in that same order.
    for (int i = 0; ok && i < fields.size(); ++i)
        ok = exec(QStringLiteral("INSERT INTO field_list(pos, name, kind, width) VALUES(?, ?, ?, ?)"),
                  {i + 1, fields[i].name, QString::fromLatin1(kindName(fields[i].kind)), fields[i].width});
    // Each text may hold several statements, as exec splits them.
    for (const QString& sql : setupSql)
        ok = ok && exec(sql);
    // Reading the list back fills m_fields and checks the new tables with the same tests an opened
    // database has to pass.
    return ok && loadFieldList();
}

// Reads the fields and proves that both tables have exactly their columns. Its messages keep two
// cases apart: a database that belongs to something else and one of this kind that is damaged.
// m_fields is replaced at the very end, so a failed load leaves the old list in place.
bool ServerStore::loadFieldList()
{
    QList<FieldDef> fields;
    bool kindsKnown = true;
    bool has = false;
    if (!exec(QStringLiteral("SELECT to_regclass('field_list') IS NOT NULL"), {},
              [&](const QVariantList& row) { has = row.value(0).toLongLong() != 0; }))
        return false;
    if (!has)
        return fail(kNotWorkstationDatabase + QStringLiteral("：it holds no table field_list"));
    // A field list of other columns is another application's table.
    QStringList listColumns;
    // From the catalogue, which shows every column whatever the rights.
    if (!exec(QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = to_regclass('field_list') "
                             "AND attnum > 0 AND NOT attisdropped"),
              {}, [&](const QVariantList& row) { listColumns << row[0].toString(); }))
        return false;
    for (const char* column : {"pos", "name", "kind", "width"}) {
        if (!listColumns.contains(QLatin1String(column)))
            return fail(kNotWorkstationDatabase + QStringLiteral("：its table field_list has no column %1")
                                                      .arg(QLatin1String(column)));
    }
    if (!exec(QStringLiteral("SELECT name, kind, width FROM field_list ORDER BY pos"), {},
              [&](const QVariantList& row) {
                  FieldDef field;
                  field.name = row[0].toString();
                  field.width = row[2].toInt();
                  // kindFromName stands first so that it runs for each row and fills in the kind;
                  // one unknown kind keeps kindsKnown false for the rest.
                  kindsKnown = kindFromName(row[1].toString(), &field.kind) && kindsKnown;
                  fields << field;
              }))
        return fail(m_error.contains(QLatin1String("permission denied"))
                        ? QStringLiteral("没有访问权限：") + m_error
                        : QStringLiteral("damaged field list: %1").arg(m_error));
    if (!kindsKnown)
        return fail(QStringLiteral("damaged field list: unknown field kind"));
    // With fields a, b and c of which b is large, the main table must have id, a, c and the large
    // one rid, b, in that order.
    for (const char* table : {kMainTable, kLargeTable}) {
        const bool large = std::strcmp(table, kLargeTable) == 0;
        QStringList expected {QLatin1String(large ? "rid" : "id")};
        for (const FieldDef& field : fields) {
            if (isLarge(field.kind) == large)
                expected << field.name;
        }
        QStringList actual;
        if (!exec(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"),
                  {QLatin1String(table)}, [&](const QVariantList& row) { actual << row[0].toString(); }))
            return false;
        // A table of that name with none of the fields is another
        // application's; one with some of them is this one's, damaged.
        const bool ours = std::any_of(actual.begin(), actual.end(), [&](const QString& column) {
            // The key column does not count as a sign, since a foreign table may well have an id
            // too.
            return column != expected.first() && expected.contains(column);
        });
        // If id, a, c is expected, a table with id, a shares the field a and is reported below as
        // damaged; one with id, x shares none and is reported here as foreign.
        if (actual != expected && (!ours || actual.isEmpty()))
            return fail(kNotWorkstationDatabase + QStringLiteral("：its table %1 has other columns").arg(QLatin1String(table)));
        if (actual != expected)
            return fail(QStringLiteral("damaged database: the field list does not match table %1").arg(QLatin1String(table)));
    }
    m_fields = fields;
    return true;
}

// ---------------------------------------------------------------- SQL text

QString ServerStore::serverPlaceholders(const QString& sql, int* count)
{
    // Rewrites ? and ?N as $1, $2 and so on, numbered as SQLite does it: a bare ? gets one more
    // than the highest number so far. 'a = ?2 AND b = ?' becomes 'a = $2 AND b = $3' with a count
    // of 3. A question mark outside quotes is taken for a placeholder, so the SQL must not use one
    // as an operator.
    QString out;
    out.reserve(sql.size() + 16);
    int next = 0;
    int highest = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            // A doubled quote inside a text, as in 'it''s', closes it and opens it again at once,
            // so it needs no case of its own.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c != QLatin1Char('?')) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && sql[j].isDigit())
            ++j;
        int number = 0;
        if (j > i + 1) {
            number = sql.mid(i + 1, j - i - 1).toInt();
            // Stops on the last digit, and the loop's ++i then moves past it.
            i = j - 1;
        } else {
            number = ++next;
        }
        next = std::max(next, number);
        highest = std::max(highest, number);
        out += QLatin1Char('$') + QString::number(number);
    }
    // The highest number, not how many placeholders there are: '?1 = ?1' needs one value.
    if (count)
        *count = highest;
    return out;
}

// Cuts at each semicolon outside quotes and drops blank pieces, so 'A; B;' gives two statements
// and a semicolon within a quoted text stays. Dollar quotes are not known here, so a function body
// must not be passed through it.
QStringList ServerStore::splitStatements(const QString& sql)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

// ---------------------------------------------------------------- running

bool ServerStore::connected() const
{
    // The status tells what libpq has noticed so far, without asking the server. A connection that
    // broke while idle still looks good here; the next statement then fails, and the call after
    // that connects again.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return true;
    // Inside a transaction the work done so far is gone with the
    // connection: the caller's rollback ends it before a new one is made.
    if (m_transactionDepth > 0)
        return fail(kConnectionLost);
    // PQreset repeats the attempt with the parameters of the old connection. If that fails, the
    // object is given up and connectToServer starts afresh, looking up the session password again.
    if (m_conn) {
        PQreset(m_conn);
        if (PQstatus(m_conn) == CONNECTION_OK) {
            PQsetNoticeReceiver(m_conn, ignoreNotice, nullptr);
            return true;
        }
        PQfinish(m_conn);
        // Set to null so that the destructor does not finish the same connection twice if the new
        // attempt fails.
        m_conn = nullptr;
    }
    QString why;
    m_conn = connectToServer(m_address, &why);
    return m_conn || fail(kConnectionLost);
}

// Once the connection is gone, its fixed message replaces whatever libpq said; otherwise the
// server's own words are kept.
bool ServerStore::failFromServer(const QString& what) const
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return fail(kConnectionLost);
    return fail(what.trimmed());
}

// Runs a single statement with its share of the values. *used is the position in the list that
// exec carries from one statement to the next. Given 'UPDATE t SET a = ?; DELETE FROM u WHERE b =
// ?' and two values, both statements are numbered from $1; the first takes value 0 and the second
// value 1.
bool ServerStore::runOne(const QString& sql, const QVariantList& values, int* used,
                         const std::function<void(const QVariantList&)>& row) const
{
    int count = 0;
    const QByteArray text = serverPlaceholders(sql, &count).toUtf8();
    // Checked just before this statement, so those ahead of it in the same text have already run.
    if (*used + count > values.size())
        return fail(QStringLiteral("fewer values than placeholders"));
    ResultHolder holder;
    holder.result = execBound(m_conn, text, values.mid(*used, count));
    *used += count;
    // No result at all, as when the statement could not be sent, counts as a fatal error; its
    // message then has to come from the connection.
    const ExecStatusType status = holder.result ? PQresultStatus(holder.result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return failFromServer(QString::fromUtf8(holder.result ? PQresultErrorMessage(holder.result)
                                                              : PQerrorMessage(m_conn)));
    // Rows are passed on after the whole result has arrived, so the callback may use the
    // connection for other statements.
    if (row && status == PGRES_TUPLES_OK) {
        const int rows = PQntuples(holder.result);
        const int columns = PQnfields(holder.result);
        QVariantList values;
        for (int r = 0; r < rows; ++r) {
            values.clear();
            for (int c = 0; c < columns; ++c)
                values << valueAt(holder.result, r, c);
            row(values);
        }
    }
    return true;
}

// Runs one or more statements in turn and stops at the first failure. It opens no transaction, so
// outside one the statements before the failure stay done. The callback gets the rows of every
// statement that returns some.
bool ServerStore::exec(const QString& sql, const QVariantList& values,
                       const std::function<void(const QVariantList& row)>& row) const
{
    if (!connected())
        return false;
    int used = 0;
    for (const QString& statement : splitStatements(sql)) {
        if (!runOne(statement, values, &used, row))
            return false;
    }
    // Found after all statements have run, so false here does not mean that nothing was changed.
    if (used != values.size())
        return fail(QStringLiteral("more values than placeholders"));
    return true;
}

// For a single statement that returns rows; one that merely completes, such as an UPDATE without
// RETURNING, is reported as a failure. The values must match the placeholders exactly, which is
// checked before anything is sent.
bool ServerStore::query(const QString& sql, const QVariantList& values,
                        const std::function<void(const RowReader& row)>& row) const
{
    if (!connected())
        return false;
    int count = 0;
    const QByteArray text = serverPlaceholders(sql, &count).toUtf8();
    if (count != values.size())
        return fail(QStringLiteral("the values do not match the placeholders"));
    // The whole result is read before the rows are handed over, so that
    // `row` may run other statements on this connection.
    ResultHolder holder;
    holder.result = execBound(m_conn, text, values);
    if (!holder.result || PQresultStatus(holder.result) != PGRES_TUPLES_OK)
        return failFromServer(QString::fromUtf8(holder.result ? PQresultErrorMessage(holder.result)
                                                              : PQerrorMessage(m_conn)));
    ServerRow reader(holder.result);
    const int rows = PQntuples(holder.result);
    for (int r = 0; r < rows; ++r) {
        reader.setRow(r);
        row(reader);
    }
    return true;
}

// 0 also stands for a failed query, with the reason left in the error text.
int ServerStore::recordCount() const
{
    int count = 0;
    exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kMainTable)), {},
         [&](const QVariantList& row) { count = row.value(0).toInt(); });
    return count;
}

// Fields not named get their column's default. Inside a caller's transaction this one is nested as
// a savepoint, so a failure can be undone without losing the caller's earlier work.
bool ServerStore::addRecord(const QList<QPair<QString, QVariant>>& values)
{
    QStringList smallNames, largeNames;
    QVariantList smallValues, largeValues;
    for (const auto& [fieldName, value] : values) {
        const int index = indexOfField(m_fields, fieldName);
        if (index < 0)
            return fail(QStringLiteral("no field \"%1\"").arg(fieldName));
        const FieldDef& field = m_fields[index];
        (isLarge(field.kind) ? largeNames : smallNames) << quoteField(field.name);
        (isLarge(field.kind) ? largeValues : smallValues) << storedValue(field, value);
    }
    Transaction transaction(*this);
    if (!transaction.active())
        return false;
    // The identity column counts from 1, so 0 can stand for no key received.
    qint64 id = 0;
    // SQL allows no empty column list, hence DEFAULT VALUES when only large fields were given.
    const QString small = smallNames.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING id").arg(QLatin1String(kMainTable))
        : QStringLiteral("INSERT INTO %1(%2) VALUES(%3) RETURNING id")
              .arg(QLatin1String(kMainTable), smallNames.join(QLatin1String(", ")),
                   QStringList(smallNames.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    if (!exec(small, smallValues, [&](const QVariantList& row) { id = row.value(0).toLongLong(); }) || id == 0)
        return false;
    // A large row is written even when no large field was given, so each record added here has its
    // partner under the same key.
    largeNames.prepend(QStringLiteral("rid"));
    largeValues.prepend(id);
    if (!exec(insertSql(kLargeTable, nullptr, largeNames), largeValues))
        return false;
    return transaction.commit();
}

// Pulls records from next, each with one value per field in the order of m_fields, and writes them
// in batches through COPY. Batches already written stay in the transaction when a later one fails,
// so the caller has to roll back.
bool ServerStore::addRecords(const std::function<bool(QVariantList& values)>& next)
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    // Positions in m_fields of the fields each table holds; the column names below are built in
    // the same order, so values and columns line up.
    QList<int> small, large;
    QStringList smallColumns {QStringLiteral("id")}, largeColumns {QStringLiteral("rid")};
    for (int i = 0; i < m_fields.size(); ++i) {
        const bool isLong = isLarge(m_fields[i].kind);
        (isLong ? large : small) << i;
        (isLong ? largeColumns : smallColumns) << quoteField(m_fields[i].name);
    }
    std::vector<QVariantList> batch;
    QVariantList values;
    for (bool more = true; more;) {
        batch.clear();
        // When next runs dry, the batch begun is still written: 9000 records go as 4000, 4000 and
        // 1000. After exactly 8000 a third round starts, finds nothing and stops at the empty
        // batch.
        while (int(batch.size()) < kRecordsPerCopy && (more = next(values))) {
            if (values.size() != m_fields.size())
                return fail(QStringLiteral("a record of %1 values for %2 fields").arg(values.size()).arg(m_fields.size()));
            for (int i = 0; i < values.size(); ++i)
                values[i] = storedValue(m_fields[i], values[i]);
            batch.push_back(values);
        }
        if (batch.empty())
            break;
        // Keys from the table's own sequence, so that later saves go on after them.
        QList<qint64> ids;
        // The keys are fetched ahead because COPY returns none and both tables need the same one.
        // The sequence does not take numbers back, so a rollback leaves a gap.
        ids.reserve(qsizetype(batch.size()));
        if (!query(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, 'id')) FROM generate_series(1, ?)"),
                   {QLatin1String(kMainTable), int(batch.size())},
                   [&](const RowReader& row) { ids << row.integer(0); })
            || ids.size() != qsizetype(batch.size()))
            return m_error.isEmpty() ? fail(QStringLiteral("no keys for the records")) : false;
        for (const auto& [table, columns, which] :
             {std::tuple {kMainTable, &smallColumns, &small}, std::tuple {kLargeTable, &largeColumns, &large}}) {
            // Starts again for each table, so the batch is gone through twice, with the same key
            // for a record in both rows.
            size_t at = 0;
            const QList<int>& fieldsHere = *which;
            if (!appendRows(QLatin1String(table), *columns, [&](QVariantList& row) {
                    if (at == batch.size())
                        return false;
                    row.clear();
                    row << ids[qsizetype(at)];
                    for (int field : fieldsHere)
                        row << batch[at][field];
                    ++at;
                    return true;
                }))
                return false;
        }
    }
    return true;
}

// Sends rows as one COPY. While it runs the connection accepts no other statement, so next must
// not use this store. Values are written as they come, so the caller has already converted them
// with storedValue.
bool ServerStore::appendRows(const QString& table, const QStringList& quotedColumns,
                             const std::function<bool(QVariantList& values)>& next)
{
    if (!connected())
        return false;
    const QByteArray sql = QStringLiteral("COPY %1(%2) FROM STDIN").arg(table, quotedColumns.join(QLatin1String(", "))).toUtf8();
    {
        ResultHolder start;
        start.result = PQexec(m_conn, sql.constData());
        if (!start.result || PQresultStatus(start.result) != PGRES_COPY_IN)
            return failFromServer(QString::fromUtf8(start.result ? PQresultErrorMessage(start.result) : PQerrorMessage(m_conn)));
    }
    QByteArray buffer;
    // The extra 65536 bytes leave room for the row that carries the buffer past the chunk size.
    buffer.reserve(kCopyChunk + 65536);
    QVariantList values;
    QString why;
    // The first problem is kept in why and ends the loop. The steps after it still run, as the
    // connection must be brought out of COPY in either case.
    while (why.isEmpty() && next(values)) {
        if (values.size() != quotedColumns.size()) {
            why = QStringLiteral("a row of %1 values for %2 columns").arg(values.size()).arg(quotedColumns.size());
            break;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                buffer += '\t';
            appendCopyText(buffer, values[i]);
        }
        buffer += '\n';
        if (buffer.size() >= kCopyChunk) {
            if (PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
                why = QString::fromUtf8(PQerrorMessage(m_conn));
            buffer.clear();
        }
    }
    // The rest that did not fill a chunk; it is not sent once something went wrong.
    if (why.isEmpty() && !buffer.isEmpty() && PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
        why = QString::fromUtf8(PQerrorMessage(m_conn));
    // An abandoned COPY ends with an error on the server, which the
    // caller's rollback clears.
    if (PQputCopyEnd(m_conn, why.isEmpty() ? nullptr : "the rows could not be sent") != 1 && why.isEmpty())
        why = QString::fromUtf8(PQerrorMessage(m_conn));
    // The server's verdict, such as a duplicate key, arrives here. The results must be read until
    // null, or the connection would refuse the next command.
    while (PGresult* result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && why.isEmpty())
            why = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    return why.isEmpty() || failFromServer(why);
}

// ---------------------------------------------------------------- transactions

bool ServerStore::begin()
{
    if (!connected())
        return false;
    // The outermost level is a real transaction, deeper ones are savepoints. They can share a name
    // because the server keeps older ones beneath and RELEASE or ROLLBACK TO takes the newest.
    const QString sql = m_transactionDepth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT wolan_nested");
    if (!exec(sql))
        return false;
    // Counted after the server agreed, so a failed begin needs no commit or rollback.
    ++m_transactionDepth;
    return true;
}

bool ServerStore::commit()
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // The level ends even without a connection. The count has to get back to 0 before
        // connected() will connect again.
        --m_transactionDepth;
        return fail(kConnectionLost);
    }
    // Lowered before the answer is known: this level is over whether or not the server accepts.
    // From 2 to 1 a savepoint is released, from 1 to 0 the transaction is committed.
    --m_transactionDepth;
    const QString sql = m_transactionDepth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE wolan_nested");
    ResultHolder holder;
    // Sent directly, not through exec: at depth 0 exec could connect anew, and a COMMIT there
    // would succeed without having kept anything.
    holder.result = PQexec(m_conn, sql.toUtf8().constData());
    if (!holder.result || PQresultStatus(holder.result) != PGRES_COMMAND_OK) {
        const QString why = QString::fromUtf8(holder.result ? PQresultErrorMessage(holder.result) : PQerrorMessage(m_conn));
        // A refused COMMIT must not leave the server in a transaction that the count no longer
        // knows of.
        if (m_transactionDepth == 0 && m_conn && PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "ROLLBACK"));
        return failFromServer(why);
    }
    // A COMMIT of a transaction the server had already given up answers
    // ROLLBACK: nothing was kept.
    if (m_transactionDepth == 0 && std::strcmp(PQcmdStatus(holder.result), "ROLLBACK") == 0)
        return fail(QStringLiteral("the transaction was abandoned"));
    return true;
}

void ServerStore::rollback()
{
    if (m_transactionDepth == 0)
        return;
    --m_transactionDepth;
    // The server drops an unfinished transaction along with its connection, so lowering the count
    // is all that is left to do.
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    const QString error = m_error;
    if (m_transactionDepth == 0) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the work but keeps the savepoint. Without the RELEASE it would stay
        // on top, and the next outer level of the same name would release this one instead of its
        // own.
        PQclear(PQexec(m_conn, "ROLLBACK TO wolan_nested"));
        PQclear(PQexec(m_conn, "RELEASE wolan_nested"));
    }
    m_error = error;
}

// Takes the lock shared by all who change the database. The server frees it when the transaction
// ends, so there is no unlock; outside a transaction it would be gone as soon as the statement
// finished.
bool ServerStore::lockChanges()
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    if (!connected())
        return false;
    // The wait is bounded by the connection's lock_timeout, which holds for
    // advisory locks too: a room whose transaction stalls holding the lock
    // makes the others give up after that long, not wait without end.
    ResultHolder holder;
    // Run directly rather than through exec because the SQLSTATE is needed, which exec does not
    // pass on; the placeholder is therefore already in the server's form.
    holder.result = execBound(m_conn, "SELECT pg_advisory_xact_lock($1)", {kChangeLockKey});
    if (holder.result && PQresultStatus(holder.result) == PGRES_TUPLES_OK)
        return true;
    // The code is the same in every server language, unlike the message. After this failure the
    // transaction accepts nothing more until it is rolled back.
    const char* state = holder.result ? PQresultErrorField(holder.result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::strcmp(state, "55P03") == 0) // lock_not_available
        return fail(kChangesBusy);
    return failFromServer(QString::fromUtf8(holder.result ? PQresultErrorMessage(holder.result) : PQerrorMessage(m_conn)));
}

// The server delivers the notice when the transaction commits and discards it on a rollback, so
// listeners do not hear of changes they cannot read yet.
bool ServerStore::announceChange()
{
    if (m_transactionDepth == 0)
        return fail(QStringLiteral("no transaction"));
    return exec(QStringLiteral("SELECT pg_notify(?, '')"), {QString::fromLatin1(kChangeChannel)});
}

// Tells which server process serves this connection, 0 without one. It does not connect by itself,
// and after a reconnection the number is another, so it should not be kept.
int ServerStore::backendPid() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK ? PQbackendPID(m_conn) : 0;
}

QString ServerStore::columnDefinition(const FieldDef& field) const
{
    return serverColumnDefinition(field);
}

// Looks in the current schema alone and finds tables, not views. *exists is false after a failed
// query too, so the return value has to be checked first.
bool ServerStore::tableExists(const QString& name, bool* exists) const
{
    *exists = false;
    return exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?"),
                {name}, [&](const QVariantList&) { *exists = true; });
}

// One placeholder takes a set of any size, so the statement's text does not depend on the number
// of keys. It needs the text made by keySetValue. The column goes in as given, so it must already
// be quoted where that is needed.
QString ServerStore::keySetCondition(const QString& column) const
{
    return QStringLiteral("%1 = ANY(CAST(? AS BIGINT[]))").arg(column);
}

// Writes the keys from first up to but not including last as an array literal: 3, 7 and 12 give
// {3,7,12}. An empty range gives {}, which matches no row.
QVariant ServerStore::keySetValue(const qint64* first, const qint64* last) const
{
    QString text;
    // A guess of 8 characters a key, comma included; longer keys merely make the text grow.
    text.reserve((last - first) * 8 + 2);
    text += QLatin1Char('{');
    for (const qint64* key = first; key != last; ++key) {
        if (key != first)
            text += QLatin1Char(',');
        text += QString::number(*key);
    }
    text += QLatin1Char('}');
    return text;
}

// Takes three values in this order: the lowest key, the highest key and the set from keySetValue.
// The range lets the index narrow the rows, and the set then picks among them.
QString ServerStore::keyRunCondition(const QString& column) const
{
    // A semi-join on "+id" hashes the set once; "= ANY" of an array cast
    // from text would be searched through for every row.
    return QStringLiteral("%1 BETWEEN ? AND ? AND +%1 IN (SELECT unnest(CAST(? AS BIGINT[])))").arg(column);
}

QString ServerStore::withLongFields() const
{
    // The left join keeps a record that has no large row, its long fields then being NULL. As rid
    // is the primary key, LIMIT 1 takes nothing away; it keeps the planner from merging the
    // subquery into the join, so the large row is looked up by key for each record.
    return QStringLiteral("%1 LEFT JOIN LATERAL (SELECT * FROM %2 WHERE rid = %1.id LIMIT 1) AS l ON true")
        .arg(QLatin1String(kMainTable), QLatin1String(kLargeTable));
}

} // namespace wolan
