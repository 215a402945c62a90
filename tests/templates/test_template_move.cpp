// Cut and move of organs and diseases, in every position, checked against
// the plain list move the doctor means: the new order, and every template
// with its text still there.
#include "templates/template_file.h"
#include "templates/template_file_fixture.h"
#include "templates/default_template.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::templates;
using namespace wolan::test;

namespace {

// Moves organs and diseases through TemplateFile::move and compares the file with a move worked
// out on a plain list of names. The loops write a file of four organs with four diseases each,
// then try source and target positions with both placements, starting from a new file each round.
// A move that would change nothing must answer Dropped and leave the bytes alone. The later tests
// use small files of their own for refusals, a missing final line end, comments and names written
// twice.
const QStringList kOrgans = {u"甲"_qs, u"乙"_qs, u"丙"_qs, u"丁"_qs};
// No name may appear in both lists, because listMove tells organs from diseases by looking the
// moved name up in kOrgans.
const QStringList kDiseases = {u"一"_qs, u"二"_qs, u"三"_qs, u"四"_qs};

// Four organs of four diseases each; every value names its place.
QString fourByFour()
{
    QStringList all;
    for (const QString& organ : kOrgans) {
        all << u"["_qs + organ + u"]"_qs;
        // 三 of 乙 gets 乙三描述★◎◆乙三结论, so a text that ends up under the wrong name is noticed. The
        // file has 4 × (1 + 4) = 20 lines.
        for (const QString& disease : kDiseases)
            all << disease + u"="_qs + organ + disease + u"描述★◎◆"_qs + organ + disease + u"结论"_qs;
    }
    return lines(all);
}

// The order a move gives, or nothing when it would change nothing.
std::optional<QStringList> listMove(QStringList list, qsizetype from, qsizetype to, Placement placement)
{
    // An item stays put when dropped on itself, before its next neighbour or after its previous
    // one. With four items that is 8 + 3 + 3 = 14 of the 32 combinations, leaving 18 real moves.
    if (from == to || (placement == Placement::Before && from == to - 1)
        || (placement == Placement::After && from == to + 1))
        return std::nullopt;
    const QString moved = list.takeAt(from);
    // Taking the item out shifts those behind it, so the target is found again by name. Moving 0
    // after 2 leaves 乙丙丁, finds 丙 at 1 and inserts at 2, which gives 乙丙甲丁.
    const qsizetype target = list.indexOf(kOrgans.contains(moved) ? kOrgans[to] : kDiseases[to]);
    list.insert(placement == Placement::Before ? target : target + 1, moved);
    return list;
}

const char* placementName(Placement p)
{
    return p == Placement::Before ? "before" : "after";
}

} // namespace

TEST_F(TemplateFileTest, OrganMovesInEveryPosition)
{
    for (qsizetype from = 0; from < kOrgans.size(); ++from) {
        for (qsizetype to = 0; to < kOrgans.size(); ++to) {
            for (Placement p : {Placement::Before, Placement::After}) {
                SCOPED_TRACE(testing::Message() << from << " " << placementName(p) << " " << to);
                // Each round needs the original order, since the indexes refer to kOrgans and not
                // to what the last move left behind.
                putText(fourByFour());
                const TemplateContent before = content();
                const QByteArray beforeBytes = bytes();
                const auto expected = listMove(kOrgans, from, to, p);
                const TemplateChange result = file().move({kOrgans[from], {}}, {kOrgans[to], {}}, p);
                if (!expected) {
                    EXPECT_EQ(result, TemplateChange::Dropped);
                    EXPECT_EQ(bytes(), beforeBytes);
                    continue;
                }
                // A failure here ends the whole test, so the remaining combinations are not tried;
                // the trace names the one that failed.
                ASSERT_EQ(result, TemplateChange::Done);
                EXPECT_EQ(organs(), *expected);
                // Each organ keeps its diseases, in order, with their texts.
                TemplateContent reordered;
                // Builds the expected content by picking the old entries in the new order, so a
                // lost, doubled or altered template shows up as well as a wrong position.
                for (const QString& organ : *expected)
                    for (const auto& entry : before)
                        if (entry.first == organ)
                            reordered.push_back(entry);
                EXPECT_EQ(content(), reordered);
                // A move only reorders whole lines, and the file already ends with a line end, so
                // the size cannot change.
                EXPECT_EQ(bytes().size(), beforeBytes.size());
            }
        }
    }
}

TEST_F(TemplateFileTest, DiseaseMovesInEveryPositionWithinItsOrgan)
{
    // An organ from the middle has neighbours on both sides, so a move that spills over either
    // border is caught below.
    const QString organ = kOrgans[1];
    for (qsizetype from = 0; from < kDiseases.size(); ++from) {
        for (qsizetype to = 0; to < kDiseases.size(); ++to) {
            for (Placement p : {Placement::Before, Placement::After}) {
                SCOPED_TRACE(testing::Message() << from << " " << placementName(p) << " " << to);
                putText(fourByFour());
                const TemplateContent before = content();
                const QByteArray beforeBytes = bytes();
                const auto expected = listMove(kDiseases, from, to, p);
                const TemplateChange result = file().move({organ, kDiseases[from]}, {organ, kDiseases[to]}, p);
                if (!expected) {
                    EXPECT_EQ(result, TemplateChange::Dropped);
                    EXPECT_EQ(bytes(), beforeBytes);
                    continue;
                }
                ASSERT_EQ(result, TemplateChange::Done);
                EXPECT_EQ(diseases(organ), *expected);
                for (const QString& disease : kDiseases)
                    EXPECT_EQ(file().readTemplate(organ, disease),
                              (TemplateText{organ + disease + u"描述"_qs, organ + disease + u"结论"_qs}));
                // The other organs are untouched.
                TemplateContent others = content();
                // Index 1 is the organ that was changed, matching kOrgans[1]; content() keeps file
                // order, so the other three can be compared directly.
                others.erase(others.begin() + 1);
                TemplateContent othersBefore = before;
                othersBefore.erase(othersBefore.begin() + 1);
                EXPECT_EQ(others, othersBefore);
            }
        }
    }
}

TEST_F(TemplateFileTest, DiseaseMovesIntoAnotherOrganAtEveryPosition)
{
    // 乙's diseases are renamed first so that no name clashes with 丙's.
    for (qsizetype to = 0; to < kDiseases.size(); ++to) {
        for (Placement p : {Placement::Before, Placement::After}) {
            SCOPED_TRACE(testing::Message() << placementName(p) << " " << to);
            putText(fourByFour());
            // Only 三 is moved, so only 三 needs a new name. Under its old one the move would be
            // refused as DuplicateDisease.
            ASSERT_EQ(file().renameDisease(kOrgans[1], kDiseases[2], u"外来"_qs), TemplateChange::Done);
            ASSERT_EQ(file().move({kOrgans[1], u"外来"_qs}, {kOrgans[2], kDiseases[to]}, p), TemplateChange::Done);
            QStringList expected = kDiseases;
            // The item comes from another organ, so nothing in the target list shifts and the
            // index can be used as it is: before 2 inserts at 2, after 2 at 3.
            expected.insert(p == Placement::Before ? to : to + 1, u"外来"_qs);
            EXPECT_EQ(diseases(kOrgans[2]), expected);
            EXPECT_EQ(diseases(kOrgans[1]), QStringList({kDiseases[0], kDiseases[1], kDiseases[3]}));
            // The texts still say 乙三, since neither the rename nor the move touches the value.
            EXPECT_EQ(file().readTemplate(kOrgans[2], u"外来"_qs),
                      (TemplateText{u"乙三描述"_qs, u"乙三结论"_qs}));
        }
    }
}

TEST_F(TemplateFileTest, MovesThatAreRefused)
{
    putText(fourByFour());
    const QByteArray before = bytes();
    const struct {
        const char* what;
        TemplateItem cut;
        TemplateItem target;
        TemplateChange expected;
    } cases[] = {
        {"disease onto organ", {u"甲"_qs, u"一"_qs}, {u"乙"_qs, {}}, TemplateChange::DiseaseOntoOrgan},
        {"organ onto disease", {u"甲"_qs, {}}, {u"乙"_qs, u"一"_qs}, TemplateChange::OrganOntoDisease},
        {"same name in the target organ", {u"甲"_qs, u"一"_qs}, {u"乙"_qs, u"三"_qs}, TemplateChange::DuplicateDisease},
        {"cut organ no longer there", {u"戊"_qs, {}}, {u"乙"_qs, {}}, TemplateChange::Dropped},
        {"target disease no longer there", {u"甲"_qs, u"一"_qs}, {u"甲"_qs, u"九"_qs}, TemplateChange::Dropped},
    };
    // The duplicate is looked for in the whole target organ: 一 is dropped on 三 but clashes with
    // the 一 that 乙 already has. A cut item or target that is gone gives Dropped, not Missing as in
    // rename and delete.
    for (const auto& c : cases) {
        for (Placement p : {Placement::Before, Placement::After}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << placementName(p));
            EXPECT_EQ(file().move(c.cut, c.target, p), c.expected);
            EXPECT_EQ(bytes(), before);
        }
    }
}

TEST_F(TemplateFileTest, DefaultFileExamples)
{
    put(defaultTemplateFile());
    const auto gallbladder = diseases(u"胆囊"_qs);
    ASSERT_EQ(file().move({u"胆囊"_qs, {}}, {u"胰腺"_qs, {}}, Placement::After), TemplateChange::Done);
    EXPECT_EQ(organs(), QStringList({u"肝脏"_qs, u"胰腺"_qs, u"胆囊"_qs}));
    EXPECT_EQ(diseases(u"胆囊"_qs), gallbladder);
    EXPECT_EQ(bytes().size(), 742);

    // Starts over from the default order, as the first example has moved 胆囊 to the end.
    put(defaultTemplateFile());
    ASSERT_EQ(file().move({u"肝脏"_qs, u"肝囊肿"_qs}, {u"胆囊"_qs, u"正常"_qs}, Placement::Before), TemplateChange::Done);
    EXPECT_EQ(diseases(u"胆囊"_qs), QStringList({u"肝囊肿"_qs, u"正常"_qs, u"胆囊结石"_qs}));
    EXPECT_EQ(diseases(u"肝脏"_qs), QStringList({u"正常"_qs}));
    EXPECT_EQ(file().readTemplate(u"胆囊"_qs, u"肝囊肿"_qs).conclusion, u"肝囊肿。"_qs);

    // Moving 正常 of 肝脏 into 胆囊, which has a 正常 of its own.
    EXPECT_EQ(file().move({u"肝脏"_qs, u"正常"_qs}, {u"胆囊"_qs, u"胆囊结石"_qs}, Placement::After),
              TemplateChange::DuplicateDisease);
}

TEST_F(TemplateFileTest, MovesAtTheEndOfAFileWithoutFinalLineEnd)
{
    putText(u"[甲]\r\n一=a\r\n[乙]\r\n二=b"_qs);
    ASSERT_EQ(file().move({u"甲"_qs, {}}, {u"乙"_qs, {}}, Placement::After), TemplateChange::Done);
    // The last line had no line end, so one must be added before [甲] can follow it; otherwise the
    // header would run into 二=b. The file now ends with a line end too.
    EXPECT_EQ(text(), u"[乙]\r\n二=b\r\n[甲]\r\n一=a\r\n"_qs);
    ASSERT_EQ(file().move({u"甲"_qs, u"一"_qs}, {u"乙"_qs, u"二"_qs}, Placement::After), TemplateChange::Done);
    // 甲 has lost its only disease but keeps its header, so it remains as an empty organ.
    EXPECT_EQ(text(), u"[乙]\r\n二=b\r\n一=a\r\n[甲]\r\n"_qs);
    putText(u"[甲]\r\n一=a\r\n[乙]\r\n二=b"_qs);
    // This time the moved part is the one without a line end, and it needs one before [甲] comes
    // after it.
    ASSERT_EQ(file().move({u"乙"_qs, {}}, {u"甲"_qs, {}}, Placement::Before), TemplateChange::Done);
    EXPECT_EQ(text(), u"[乙]\r\n二=b\r\n[甲]\r\n一=a\r\n"_qs);
}

TEST_F(TemplateFileTest, MovesKeepLinesTheTreesDoNotShow)
{
    // An organ written twice reads as one; moving it takes every part along.
    // Comments inside a section travel with it; lines above the first
    // section stay where they are.
    putText(lines({u"; 开头的说明"_qs, u"[甲]"_qs, u"一=a"_qs, u"; 甲的说明"_qs, u"[乙]"_qs, u"二=b"_qs,
                   u"[甲]"_qs, u"三=c"_qs, u"一=旧的一"_qs}));
    // Both [甲] parts move behind 乙 in their old order and are not merged into one section.
    ASSERT_EQ(file().move({u"甲"_qs, {}}, {u"乙"_qs, {}}, Placement::After), TemplateChange::Done);
    EXPECT_EQ(text(), lines({u"; 开头的说明"_qs, u"[乙]"_qs, u"二=b"_qs, u"[甲]"_qs, u"一=a"_qs, u"; 甲的说明"_qs,
                             u"[甲]"_qs, u"三=c"_qs, u"一=旧的一"_qs}));
    // 一 stands in both parts but is listed once, at the place of its first line.
    EXPECT_EQ(diseases(u"甲"_qs), QStringList({u"一"_qs, u"三"_qs}));

    // A disease written twice moves with both lines, the one that counts first.
    ASSERT_EQ(file().move({u"甲"_qs, u"一"_qs}, {u"甲"_qs, u"三"_qs}, Placement::After), TemplateChange::Done);
    EXPECT_EQ(diseases(u"甲"_qs), QStringList({u"三"_qs, u"一"_qs}));
    // The first line of a repeated name gives the value. If the two lines swapped places in the
    // move, 旧的一 would take over from a.
    EXPECT_EQ(file().readTemplate(u"甲"_qs, u"一"_qs).description, u"a"_qs);
    EXPECT_TRUE(text().contains(u"一=旧的一"_qs));
}
