// UIDs: the 2.25 form of UUIDs, and numbers under a configured root.
#include "dicom/dicom_uid.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

namespace wolan::dicom {

namespace {

using Uint128 = unsigned __int128;

// A fixed namespace for the name-based study UIDs, so that another program's
// version 5 UUIDs of the same names never equal ours.
const QUuid kStudyNamespace(QStringLiteral("{6f1c2b7e-3d4a-5e8f-9a0b-1c2d3e4f5a6b}"));

Uint128 toNumber(const QByteArray& sixteenBytes)
{
    Uint128 value = 0;
    for (int i = 0; i < 16; ++i)
        value = (value << 8) | uchar(sixteenBytes[i]);
    return value;
}

QString decimal(Uint128 value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    while (value != 0) {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

QString uuidUid(const QUuid& uuid)
{
    return QStringLiteral("2.25.") + decimal(toNumber(uuid.toRfc4122()));
}

// The digits that fit after "root." within 64 characters, at most 38 (a
// 128-bit number has 39 and its first digit is not free), taken from the
// 128-bit `value`; the first is never 0.
QString numberAfterRoot(const QString& root, Uint128 value)
{
    const int room = qMin(38, kMaxUidLength - int(root.size()) - 1);
    QString digits = decimal(value).right(room);
    while (digits.size() < room)
        digits.prepend(QLatin1Char('0'));
    if (digits[0] == QLatin1Char('0'))
        digits[0] = QChar(u'1' + int(value % 9));
    return root + QLatin1Char('.') + digits;
}

} // namespace

bool isValidUid(const QString& uid)
{
    if (uid.isEmpty() || uid.size() > kMaxUidLength)
        return false;
    qsizetype partStart = 0;
    for (qsizetype i = 0; i <= uid.size(); ++i) {
        if (i == uid.size() || uid[i] == QLatin1Char('.')) {
            const qsizetype length = i - partStart;
            if (length == 0)
                return false;
            if (length > 1 && uid[partStart] == QLatin1Char('0'))
                return false;
            partStart = i + 1;
        } else if (uid[i] < QLatin1Char('0') || uid[i] > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool isValidUidRoot(const QString& root, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (root.isEmpty())
        return fail(QString());
    if (!isValidUid(root))
        return fail(QStringLiteral("UID根“%1”不对：只能是数字和点，点不在头尾、不相连，各段不以0开头").arg(root));
    if (root.size() > kMaxUidRootLength)
        return fail(QStringLiteral("UID根“%1”太长：最多%2个字符").arg(root).arg(kMaxUidRootLength));
    return true;
}

QString newUid(const QString& root)
{
    if (!isValidUidRoot(root))
        return uuidUid(QUuid::createUuid());
    quint64 halves[2];
    QRandomGenerator::system()->fillRange(halves);
    return numberAfterRoot(root, (Uint128(halves[0]) << 64) | halves[1]);
}

QString derivedStudyUid(const QString& root, const QByteArray& identity)
{
    if (!isValidUidRoot(root))
        return uuidUid(QUuid::createUuidV5(kStudyNamespace, identity));
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return numberAfterRoot(root, toNumber(hash.left(16)));
}

} // namespace wolan::dicom
