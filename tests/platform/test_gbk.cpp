/*
 * Checks the conversion between QString and GBK bytes in both directions, first against known byte
 * values, then by round trips over mixed, long and random input. Characters outside GBK are
 * written as four-byte GB18030 sequences, so text survives a round trip unless it holds lone
 * surrogates. Bytes that cannot be decoded become U+FFFD, and reading goes on right after them.
 */
#include "platform/gbk.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace wolan;

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

TEST(Gbk, EncodesToKnownBytesAndBack)
{
    struct Case {
        const char* text;
        const char* gbkHex;
    };
    const Case cases[] = {
        {"", ""},
        {"abc 123", "61626320313233"},
        {"肝脏", "b8ced4e0"},
        {"§", "a1ec"},
        {"★◎◆", "a1efa1f2a1f4"},
        {"　", "a1a1"},          // full-width space
        {"€", "a2e3"},           // in GBK, outside GB2312
        {"ä", "81308a31"},       // outside GBK: four GB18030 bytes
        {"𠀀", "95328236"},      // outside the BMP
        {"a肝\r\nb", "61b8ce0d0a62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both sides are compared as hex so that a failure prints readable digits.
        const QByteArray expected = hex(c.gbkHex);
        EXPECT_EQ(gbk::fromUnicode(u(c.text)).toHex(), expected.toHex());
        EXPECT_EQ(gbk::toUnicode(expected), u(c.text));
    }
}

TEST(Gbk, RoundTripsTextInsideAndOutsideGbk)
{
    // The last text holds two NUL characters, which must not end the conversion early.
    const QString texts[] = {
        u("胆囊内见一高回声团伴声影，大小mmXmm，随体位移动。★◎◆胆囊结石。"),
        u("€ 𠀀 𪚥 ä ñ ✓ 😀 한국어 ру́сский"),
        QString(QChar(0)) + u("中") + QChar(0) + u("x"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(gbk::toUnicode(gbk::fromUnicode(text)), text);
    }
}

TEST(Gbk, LongTextRoundTrips)
{
    QString text;
    // Mixing characters of one, two and four bytes shifts the character borders, so any fixed-size
    // buffer would sooner or later end inside a character.
    for (int i = 0; i < 50'000; ++i)
        text += (i % 7 == 0) ? u("𠀀") : (i % 3 == 0 ? u("a") : u("声"));
    const QByteArray bytes = gbk::fromUnicode(text);
    EXPECT_EQ(gbk::toUnicode(bytes), text);
    EXPECT_EQ(gbk::byteLength(text), bytes.size());
}

TEST(Gbk, ByteLengthCountsGbkBytes)
{
    struct Case {
        const char* text;
        int length;
    };
    // The last text has two letters and nine Chinese characters: 2 + 9 * 2 = 20.
    const Case cases[] = {
        {"", 0},       {"abc", 3},  {"肝脏", 4},   {"a肝b", 4},      {"　", 2},
        {"€", 2},      {"𠀀", 4},   {"ä", 4},     {"XX医院超声影像报告单", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gbk::byteLength(u(c.text)), c.length);
    }
}

TEST(Gbk, InvalidBytesReadAsReplacementAndReadingGoesOn)
{
    const QString bad(QChar(0xFFFD));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Only the faulty byte is consumed, not what follows it. In 81 30 81 the first byte becomes
    // U+FFFD, 30 is read as "0", and the last 81 is bad again. A stray lead byte therefore cannot
    // swallow a line end and join two lines.
    const Case cases[] = {
        {"lead byte at end", hex("61b8"), u("a") + bad},
        {"byte 0xff", hex("61ff62"), u("a") + bad + u("b")},
        {"lead byte before line end", hex("b80d0a"), bad + u("\r\n")},
        {"lead byte before blank", hex("b820ce"), bad + u(" ") + bad},
        {"incomplete four-byte sequence", hex("813081"), bad + u("0") + bad},
        {"Windows euro byte", hex("80"), u("€")},
        {"valid after invalid", hex("ffb8ce"), bad + u("肝")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbk::toUnicode(c.bytes), c.text);
    }
}

TEST(Gbk, RandomBytesNeverGiveMoreCharactersThanBytes)
{
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes(1 + int(random.bounded(4096)), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        const QString text = gbk::toUnicode(bytes);
        EXPECT_LE(text.size(), bytes.size());
        EXPECT_FALSE(text.isEmpty());
        // Whatever was decoded encodes again without loss.
        EXPECT_EQ(gbk::toUnicode(gbk::fromUnicode(text)), text);
    }
}

TEST(Gbk, LoneSurrogateIsWrittenAsQuestionMark)
{
    // A surrogate without its partner is no character and has no bytes, so this is the one loss:
    // each turns into a single "?".
    const QString text = u("a") + QChar(0xD800) + u("b") + QChar(0xDC00);
    EXPECT_EQ(gbk::fromUnicode(text), QByteArray("a?b?"));
}
