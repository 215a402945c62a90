// The login password: normalising what is typed, the Argon2id digest kept in
// `dlmm`, and the older reversible form still accepted.
#include "app/password.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace wolan;

TEST(Password, Normalise)
{
    struct Case {
        QString typed;
        QString normalised;
    };
    const Case cases[] = {
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("abc123"), QStringLiteral("abc123")},
        {QStringLiteral(" a b c "), QStringLiteral("abc")},
        {QStringLiteral("１２３４"), QStringLiteral("1234")},       // full-width digits
        {QStringLiteral("１　２ ３"), QStringLiteral("123")},      // full-width and half-width spaces
        {QStringLiteral("ＡｂＣ！＃"), QStringLiteral("AbC!#")},    // full-width letters and signs
        {QStringLiteral("　 　"), QStringLiteral("")},
        {QStringLiteral("密码 ９"), QStringLiteral("密码9")},       // other characters stay
        {QStringLiteral("～"), QStringLiteral("~")},                // the last full-width form
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},           // only spaces are blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(password::normalise(c.typed), c.normalised) << c.typed.toStdString();
}

TEST(Password, DigestIsSaltedAndVerified)
{
    const QString first = password::digest(QStringLiteral("1234"));
    const QString second = password::digest(QStringLiteral("1234"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(password::isDigestForm(first));
    EXPECT_FALSE(first.contains(QStringLiteral("1234")));
    EXPECT_NE(first, second); // a fresh salt each time
    for (const QString& stored : {first, second}) {
        EXPECT_TRUE(password::matches(stored, QStringLiteral("1234")));
        EXPECT_FALSE(password::matches(stored, QStringLiteral("12345")));
        EXPECT_FALSE(password::matches(stored, QStringLiteral("123")));
        EXPECT_FALSE(password::matches(stored, QString()));
    }
    // Typed with blanks and full-width digits, the same password.
    EXPECT_TRUE(password::matches(first, password::normalise(QStringLiteral("１ 2　３4"))));
    // Chinese characters survive the digest.
    EXPECT_TRUE(password::matches(password::digest(QStringLiteral("超声室")), QStringLiteral("超声室")));
}

TEST(Password, NoPassword)
{
    EXPECT_TRUE(password::digest(QString()).isEmpty());
    EXPECT_TRUE(password::matches(QString(), QString()));
    EXPECT_FALSE(password::matches(QString(), QStringLiteral("x")));
}

TEST(Password, OlderReversibleFormIsAccepted)
{
    for (const QString& plain : {QStringLiteral("0123456789"), QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                 QStringLiteral("a1b2"), QStringLiteral("A-b_9")}) {
        SCOPED_TRACE(plain.toStdString());
        const QString stored = password::legacyEncode(plain);
        EXPECT_FALSE(password::isDigestForm(stored));
        EXPECT_EQ(stored.size(), plain.size());
        EXPECT_EQ(password::legacyDecode(stored), plain);
        EXPECT_TRUE(password::matches(stored, plain));
        EXPECT_FALSE(password::matches(stored, plain + QStringLiteral("0")));
    }
    // The 36 characters are replaced; others stay as they are.
    const QString coded = password::legacyEncode(QStringLiteral("0a-Z"));
    EXPECT_NE(coded[0], QLatin1Char('0'));
    EXPECT_NE(coded[1], QLatin1Char('a'));
    EXPECT_EQ(coded.mid(2), QStringLiteral("-Z"));
    // Every one of the 36 has its own two-byte replacement.
    const QString all = password::legacyEncode(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"));
    for (QChar c : all)
        EXPECT_GT(c.unicode(), 0x7f);
    EXPECT_EQ(QSet<QChar>(all.begin(), all.end()).size(), 36);
}
