// DICOM strings by character set, person names, and encoding: tables of
// bytes and what they read as, and of what must be refused.
#include "dicom/dicom_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

using namespace wolan::dicom;

namespace {

// A test name from a row's label: letters and digits, the rest '_'.
template <typename Row>
std::string labelName(const testing::TestParamInfo<Row>& info)
{
    // GoogleTest accepts only letters, digits and underscores in these names and needs them
    // unique, so two labels in one table must not differ by punctuation alone. "ISO_IR 6" becomes
    // "ISO_IR_6".
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* c = info.param.label; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// One string that must decode. The charset is the raw attribute value, in which a backslash
// separates several values and the first may be empty, as in "\\ISO 2022 IR 58".
struct Readable {
    const char* label;
    QByteArray charset;
    QByteArray bytes;
    // For a person name, ^ and = are separators at which ISO 2022 escapes lapse. That is why the
    // person name row with escapes repeats its escape after ^.
    TextKind kind;
    QString text;
};

// GB18030 and GB2312 bytes are spelled out so that the table does not lean
// on our own encoder: 张 D5C5, 三 C8FD, 王 CDF5, 乗 815C (second byte '\'),
// 李 C0EE, 四 CBC4.
const Readable kReadable[] = {
    {"no charset, ASCII", "", "Zhang^San", TextKind::PersonName, QStringLiteral("Zhang^San")},
    {"ISO_IR 6", "ISO_IR 6", "ABC 123", TextKind::Plain, QStringLiteral("ABC 123")},
    {"padded charset value", "ISO_IR 192 ", "Zhang", TextKind::Plain, QStringLiteral("Zhang")},
    {"Latin-1", "ISO_IR 100", "M\xfcller^Hans", TextKind::PersonName, QStringLiteral("Müller^Hans")},
    {"UTF-8", "ISO_IR 192", "Zhang^San=\xe5\xbc\xa0^\xe4\xb8\x89", TextKind::PersonName,
     QStringLiteral("Zhang^San=张^三")},
    {"GB18030", "GB18030", "Zhang^San=\xd5\xc5^\xc8\xfd", TextKind::PersonName, QStringLiteral("Zhang^San=张^三")},
    {"GB18030, second byte a backslash", "GB18030", "Wang=\xcd\xf5^\x81\x5c", TextKind::PersonName,
     QStringLiteral("Wang=王^乗")},
    {"GB18030 four-byte character", "GB18030", "\x81\x30\x81\x30", TextKind::Plain, QStringLiteral("\u0080")},
    {"GBK", "GBK", "\xc0\xee\xcb\xc4", TextKind::Plain, QStringLiteral("李四")},
    {"GB2312 (not DICOM, read as GB18030)", "GB2312", "\xc0\xee\xcb\xc4", TextKind::Plain, QStringLiteral("李四")},
    {"ISO 2022 IR 58 with escapes", "ISO 2022 IR 6\\ISO 2022 IR 58",
     "Zhang^San=\x1b$)A\xd5\xc5^\x1b$)A\xc8\xfd", TextKind::PersonName, QStringLiteral("Zhang^San=张^三")},
    {"ISO 2022 IR 58, escape back to ASCII", "\\ISO 2022 IR 58", "\x1b$)A\xd5\xc5\xc8\xfd\x1b(B ok",
     TextKind::Plain, QStringLiteral("张三 ok")},
    {"ISO 2022 IR 58 as the first value", "ISO 2022 IR 58", "\xd5\xc5\xc8\xfd", TextKind::Plain,
     QStringLiteral("张三")},
    {"ISO 2022 Latin-1 in G1", "ISO 2022 IR 100", "M\xfcller", TextKind::Plain, QStringLiteral("Müller")},
    {"ISO 2022, ASCII only", "ISO 2022 IR 6\\ISO 2022 IR 58", "Li^Si", TextKind::PersonName,
     QStringLiteral("Li^Si")},
};

// GoogleTest finds this overload through the row's namespace and prints the label in failure
// messages; otherwise it would dump the bytes of the struct.
void PrintTo(const Readable& row, std::ostream* out)
{
    *out << row.label;
}

class ReadableText : public testing::TestWithParam<Readable> {};

TEST_P(ReadableText, DecodesAsExpected)
{
    const Readable& row = GetParam();
    QString error;
    const auto text = decodeText(row.bytes, row.charset, row.kind, &error);
    // This has to be an assertion that stops the test, because the next line dereferences the
    // optional.
    ASSERT_TRUE(text.has_value()) << row.label << ": " << error.toStdString();
    EXPECT_EQ(*text, row.text) << row.label;
}

// Each row becomes a test of its own, such as Charsets/ReadableText.DecodesAsExpected/GBK, so one
// failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Charsets, ReadableText, testing::ValuesIn(kReadable), labelName<Readable>);

struct Refused {
    const char* label;
    QByteArray charset;
    QByteArray bytes;
    TextKind kind;
    QString mentions; // the message names this
};

// Some rows fail on the charset alone, though their bytes are plain ASCII. Others have bytes that
// do not fit: E5 BC lacks the third byte of 张, ED A0 80 would be the surrogate U+D800, and D5 is a
// lead byte without its second. In the reset row, the escape before D5C5 no longer holds after ^,
// so C8FD has no character set.
const Refused kRefused[] = {
    {"unknown charset", "ISO_IR 999", "Zhang", TextKind::Plain, QStringLiteral("ISO_IR 999")},
    {"Japanese ISO 2022 (not handled)", "ISO 2022 IR 87", "abc", TextKind::Plain, QStringLiteral("ISO 2022 IR 87")},
    {"Cyrillic (not handled)", "ISO_IR 144", "abc", TextKind::Plain, QStringLiteral("ISO_IR 144")},
    {"UTF-8 with extensions", "ISO_IR 192\\ISO 2022 IR 58", "abc", TextKind::Plain, QStringLiteral("ISO_IR 192")},
    {"extension not handled", "ISO 2022 IR 6\\ISO 2022 IR 149", "abc", TextKind::Plain,
     QStringLiteral("ISO 2022 IR 149")},
    {"charset value not text", "ISO\x01IR", "abc", TextKind::Plain, QStringLiteral("字符集")},
    {"bad UTF-8", "ISO_IR 192", "Zhang\xe5\xbc", TextKind::Plain, QStringLiteral("UTF-8")},
    {"UTF-8 surrogate", "ISO_IR 192", "\xed\xa0\x80", TextKind::Plain, QStringLiteral("UTF-8")},
    {"bad GB18030", "GB18030", "\x81\x20", TextKind::Plain, QStringLiteral("GB18030")},
    {"GB18030 cut off", "GB18030", "\xd5", TextKind::Plain, QStringLiteral("GB18030")},
    {"non-ASCII without charset", "", "Zh\xe5ng", TextKind::Plain, QStringLiteral("0008,0005")},
    {"non-ASCII in ISO_IR 6", "ISO_IR 6", "Zh\xe5ng", TextKind::Plain, QStringLiteral("ISO_IR 6")},
    {"G1 byte without G1 set", "ISO 2022 IR 6", "\xd5\xc5", TextKind::Plain, QStringLiteral("ISO 2022 IR 6")},
    {"unknown escape", "ISO 2022 IR 6\\ISO 2022 IR 58", "\x1b$B\x30\x21", TextKind::Plain,
     QStringLiteral("转义")},
    {"GB2312 reset at component", "ISO 2022 IR 6\\ISO 2022 IR 58", "\x1b$)A\xd5\xc5^\xc8\xfd", TextKind::PersonName,
     QStringLiteral("ISO 2022")},
    {"odd GB2312 bytes", "\\ISO 2022 IR 58", "\x1b$)A\xd5\xc5\xc8", TextKind::Plain, QStringLiteral("GB2312")},
};

void PrintTo(const Refused& row, std::ostream* out)
{
    *out << row.label;
}

class RefusedText : public testing::TestWithParam<Refused> {};

TEST_P(RefusedText, GivesAReasonNotText)
{
    const Refused& row = GetParam();
    QString error;
    const auto text = decodeText(row.bytes, row.charset, row.kind, &error);
    // If the text is decoded after all, the message shows what it was read as.
    EXPECT_FALSE(text.has_value()) << row.label << " read as " << text.value_or(QString()).toStdString();
    EXPECT_TRUE(error.contains(row.mentions)) << row.label << ": " << error.toStdString();
    // The reason must stay on one line.
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << row.label;
}

INSTANTIATE_TEST_SUITE_P(Charsets, RefusedText, testing::ValuesIn(kRefused), labelName<Refused>);

// A decoded name value and the form shown to the user; no bytes or charsets are involved at this
// stage.
struct Name {
    QString value;
    QString shown;
};

// The ideographic group wins when it has content, then the alphabetic, then the phonetic.
// "Zhang^San=^" has an ideographic group with only empty components, so it falls back to "Zhang
// San". Empty components leave no gap: "Smith^^^Dr" gives "Smith Dr". Chinese parts join without a
// space even when they stand in the first group, as in "张^三", and only the first of several values
// separated by a backslash is shown.
const Name kNames[] = {
    {QStringLiteral("Zhang^San=张^三"), QStringLiteral("张三")},
    {QStringLiteral("Zhang^San=张^三=zhang^san"), QStringLiteral("张三")},
    {QStringLiteral("Zhang^San"), QStringLiteral("Zhang San")},
    {QStringLiteral("Zhang^San^^^"), QStringLiteral("Zhang San")},
    {QStringLiteral("Smith^John^Paul^Dr^Jr"), QStringLiteral("Smith John Paul Dr Jr")},
    {QStringLiteral("Smith^^^Dr"), QStringLiteral("Smith Dr")},
    {QStringLiteral("Zhang^San="), QStringLiteral("Zhang San")},
    {QStringLiteral("Zhang^San=^"), QStringLiteral("Zhang San")},
    {QStringLiteral("=张^三"), QStringLiteral("张三")},
    {QStringLiteral("=张^三^^"), QStringLiteral("张三")},
    {QStringLiteral("==zhang^san"), QStringLiteral("zhang san")},
    {QStringLiteral("张^三"), QStringLiteral("张三")},
    {QStringLiteral("张三"), QStringLiteral("张三")},
    {QStringLiteral("Zhang^San  "), QStringLiteral("Zhang San")},
    {QStringLiteral("Zhang^San\\Li^Si"), QStringLiteral("Zhang San")},
    {QString(), QString()},
    {QStringLiteral("^^"), QString()},
};

TEST(PersonName, ShownName)
{
    for (const Name& row : kNames)
        EXPECT_EQ(shownPersonName(row.value), row.shown) << row.value.toStdString();
}

TEST(PersonName, Groups)
{
    // The first group ends in two empty components, which must be dropped: the expected list has
    // two entries, not four.
    const PersonNameGroups name = splitPersonName(QStringLiteral("Zhang^San^^=张^三=zhang^san"));
    EXPECT_EQ(name.alphabetic, (QStringList {QStringLiteral("Zhang"), QStringLiteral("San")}));
    EXPECT_EQ(name.ideographic, (QStringList {QStringLiteral("张"), QStringLiteral("三")}));
    EXPECT_EQ(name.phonetic, (QStringList {QStringLiteral("zhang"), QStringLiteral("san")}));
}

TEST(EncodeText, Utf8AndGb18030)
{
    const QString name = QStringLiteral("Zhang^San=张^三");
    // The expected bytes are written out, so the encoder is tested without relying on the decoder.
    // The separators ^ and = stay single ASCII bytes in both encodings.
    EXPECT_EQ(encodeText(name, NameCharset::Utf8), QByteArray("Zhang^San=\xe5\xbc\xa0^\xe4\xb8\x89"));
    EXPECT_EQ(encodeText(name, NameCharset::Gb18030), QByteArray("Zhang^San=\xd5\xc5^\xc8\xfd"));
    // Outside GBK: GB18030's four-byte form, read back unchanged.
    const QString rare = QStringLiteral("𠀀€");
    // 𠀀 lies beyond U+FFFF and takes two QChars, which must be encoded together as one character.
    // A failed decode yields an empty optional, which does not equal the text, so it fails the
    // comparison too.
    QString error;
    EXPECT_EQ(decodeText(encodeText(rare, NameCharset::Gb18030), "GB18030", TextKind::Plain, &error), rare);
    EXPECT_EQ(decodeText(encodeText(rare, NameCharset::Utf8), "ISO_IR 192", TextKind::Plain, &error), rare);
}

TEST(EncodeText, SpecificCharacterSetNamesTheEncoding)
{
    QString error;
    for (NameCharset charset : {NameCharset::Utf8, NameCharset::Gb18030}) {
        // In GB18030, 乗 is 81 5C, and 5C is also the backslash that separates values. Splitting
        // the bytes before decoding would cut this name in two.
        const QByteArray bytes = encodeText(QStringLiteral("王^乗"), charset);
        // The charset value goes straight back into decodeText, so this fails if the declared name
        // and the bytes written ever disagree, or if the decoder does not know that name.
        EXPECT_EQ(decodeText(bytes, specificCharacterSet(charset).toLatin1(), TextKind::PersonName, &error),
                  QStringLiteral("王^乗"))
            << error.toStdString();
    }
}

} // namespace
