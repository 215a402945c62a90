// Building a template tree from the file: items, pictures and positions,
// and the pictures following expand and collapse.
#include "templates/default_template.h"
#include "templates/template_file_fixture.h"
#include "templates/widgets/template_tree.h"

#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::templates;
using namespace wolan::test;

namespace {

// Loads template files into a TemplateTree and compares its items with the file: the names, the
// one-based positions, and the pair of normal and selected picture numbers that this helper reads.
// Organs are the top-level items and diseases their children, and the list that the load returns
// is in the order of the top-level items. An organ's pair changes as it is expanded or collapsed,
// and loading again resets it.
std::pair<int, int> images(const QTreeWidgetItem* item)
{
    return {TemplateTree::image(item), TemplateTree::selectedImage(item)};
}

} // namespace

TEST_F(TemplateFileTest, TreeOfTheDefaultFile)
{
    put(defaultTemplateFile());
    TemplateTree tree;
    EXPECT_EQ(tree.loadTemplateTree(file()), QStringList({u"肝脏"_qs, u"胆囊"_qs, u"胰腺"_qs}));
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    const int diseaseCounts[] = {2, 2, 3};
    for (int o = 0; o < 3; ++o) {
        QTreeWidgetItem* organ = tree.topLevelItem(o);
        EXPECT_EQ(images(organ), std::make_pair(0, 1));
        // ValueRole holds the position among the siblings counted from 1, so for diseases it
        // starts again at 1 under each organ.
        EXPECT_EQ(organ->data(0, TemplateTree::ValueRole).toInt(), o + 1);
        EXPECT_FALSE(organ->isExpanded());
        EXPECT_TRUE(TemplateTree::isOrganItem(organ));
        ASSERT_EQ(organ->childCount(), diseaseCounts[o]);
        for (int d = 0; d < organ->childCount(); ++d) {
            // A disease has the fixed pair 4 and 5; organs use 0 and 1 while closed and 2 and 3
            // while open.
            EXPECT_EQ(images(organ->child(d)), std::make_pair(4, 5));
            EXPECT_EQ(organ->child(d)->data(0, TemplateTree::ValueRole).toInt(), d + 1);
            EXPECT_FALSE(TemplateTree::isOrganItem(organ->child(d)));
        }
    }
    EXPECT_EQ(TemplateTree::itemOf(tree.topLevelItem(2)->child(1)), (TemplateItem{u"胰腺"_qs, u"胰腺未显示"_qs}));
    // For an organ the disease half of the TemplateItem is empty, which is how it differs from a
    // disease item.
    EXPECT_EQ(TemplateTree::itemOf(tree.topLevelItem(1)), (TemplateItem{u"胆囊"_qs, {}}));
    EXPECT_FALSE(tree.topLevelItem(0)->icon(0).isNull());
}

TEST_F(TemplateFileTest, ExpandAndCollapseSwitchThePictures)
{
    put(defaultTemplateFile());
    TemplateTree tree;
    tree.loadTemplateTree(file());
    QTreeWidgetItem* liver = tree.topLevelItem(0);
    QTreeWidgetItem* gallbladder = tree.topLevelItem(1);

    // Expanding with nothing selected selects the expanded organ.
    ASSERT_EQ(tree.selectedItem(), nullptr);
    liver->setExpanded(true);
    EXPECT_EQ(images(liver), std::make_pair(2, 3));
    EXPECT_EQ(tree.selectedItem(), liver);
    gallbladder->setExpanded(true);
    EXPECT_EQ(tree.selectedItem(), liver) << "a selection already there stays";
    liver->setExpanded(false);
    EXPECT_EQ(images(liver), std::make_pair(0, 1));
    EXPECT_EQ(images(gallbladder), std::make_pair(2, 3));

    // A rebuild starts over: everything collapsed, closed folders.
    tree.loadTemplateTree(file());
    // The items are fetched from the tree again; liver and gallbladder belong to the previous load
    // and must not be used after a rebuild.
    for (int o = 0; o < tree.topLevelItemCount(); ++o) {
        EXPECT_FALSE(tree.topLevelItem(o)->isExpanded());
        EXPECT_EQ(images(tree.topLevelItem(o)), std::make_pair(0, 1));
    }
}

TEST_F(TemplateFileTest, TreeOfAMissingOrDamagedFile)
{
    TemplateTree tree;
    // Nothing has been put yet, so the file does not exist; loading gives an empty list and no
    // items instead of failing.
    EXPECT_TRUE(tree.loadTemplateTree(file()).isEmpty());
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    // A NUL-led key line above any section, a header without "]", a
    // header naming an undecodable byte, a key without a name, a value cut
    // inside a Chinese character. ("[\xfe]" would be no header: "]" is a
    // valid second byte after 0xFE.)
    const char raw[] = "\x00\xff[\xfe]=\r\n[\x81\x40\r\n[\xff]\r\n[ok]\r\n=novalue\r\nk=v\xd5";
    // The length is passed because the data starts with a NUL, at which a plain C string would
    // end. The 1 taken off is the terminating NUL that the compiler adds to the literal.
    put(QByteArray(raw, sizeof raw - 1));
    // The NUL-led line and the unclosed header yield no organ. The byte 0xFF cannot be decoded, so
    // that section is kept under the replacement character.
    EXPECT_EQ(tree.loadTemplateTree(file()), QStringList({u"\ufffd"_qs, u"ok"_qs}));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    // Only k counts under ok, since the line with no name before the equals sign is skipped.
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 1);
    // The lone lead byte at the end of the value becomes one replacement character and the v
    // before it survives.
    EXPECT_EQ(file().readTemplate(u"ok"_qs, u"k"_qs).description, u"v\ufffd"_qs);
}

TEST_F(TemplateFileTest, TreeAgreesWithTheIniReader)
{
    // The tree's own parse and the INI reader see the same names.
    putText(lines({u"x=above"_qs, u" [ A ] trailing"_qs, u"k1 = v"_qs, u"K1=dup"_qs, u"[b]"_qs, u"[a]"_qs, u"k2=w"_qs,
                   u"[[x]]"_qs, u"=empty"_qs, u"[c"_qs, u"k3=z"_qs, u"\t[d]\t"_qs, u"k4\t=\t"_qs}));
    TemplateTree tree;
    const QStringList organs = tree.loadTemplateTree(file());
    // The expectation comes from the reader, not from literals, so both may change their rules but
    // only together. The repeats K1 and [a], which differ from k1 and [A] in case alone, are where
    // two parsers would most easily drift apart.
    EXPECT_EQ(organs, file().organs());
    for (int o = 0; o < tree.topLevelItemCount(); ++o) {
        QStringList shown;
        for (int d = 0; d < tree.topLevelItem(o)->childCount(); ++d)
            shown << tree.topLevelItem(o)->child(d)->text(0);
        // The organ name is the lookup key for the reader, so this relies on organs being in the
        // same order as the top-level items.
        EXPECT_EQ(shown, file().diseases(organs[o])) << organs[o].toStdString();
    }
}

TEST_F(TemplateFileTest, TreeOfAUtfEightCopyWithByteOrderMarkShowsTheFirstOrgan)
{
    QFile fixture(QStringLiteral(WOLAN_SOURCE_DIR "/tests/templates/files/个人模板_UTF8带签名.txt"));
    // Stops here if the sample cannot be opened; otherwise an empty file would be put and the
    // failure would look like a parsing error.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    put(fixture.readAll());
    TemplateTree tree;
    // A byte order mark left in front of a header on the first line would keep the line from
    // starting with a bracket, and 肝脏 would be missing from the list.
    EXPECT_EQ(tree.loadTemplateTree(file()), QStringList({u"肝脏"_qs, u"胆囊"_qs, u"甲状腺"_qs}));
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(2)->child(0)->text(0), u"结节Ⅱ级"_qs);
}
