/*
 * Drives SelectionWorkflow through the events of the page and checks the Selection behind it. A
 * right click opens an organ's disease list, item changes write codes at once, and confirming
 * closes the list and ticks the organ if it has codes. A left click ticks or unticks directly.
 * Both ways of ticking also enforce the exclusions, one box in the pregnancy group and ovulation
 * against the adnexa, and an excluded box loses its codes with its tick. The last test passes the
 * selection on to composeConclusion.
 */
#include "compose/conclusion_composer.h"
#include "compose/selection_workflow.h"

#include <gtest/gtest.h>

namespace wolan::compose {
namespace {

// Right click, tick the given list positions, "确认并退出".
void markAbnormal(SelectionWorkflow& workflow, Box box, std::initializer_list<int> positions)
{
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with the
    // organ unmarked. The list must be closed before the call, because opening is refused while
    // another one is shown.
    ASSERT_TRUE(workflow.openDiseaseBox(box));
    for (int position : positions)
        workflow.itemChanged(position, true);
    // Confirming sets the tick that turns Pending into Abnormal, and it closes the list so that
    // the next call can open its own.
    workflow.confirmDiseaseBox();
}

TEST(SelectionWorkflow, LeftClickTicksAndUnticks)
{
    SelectionWorkflow workflow;
    workflow.boxClicked(Liver, true);
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::Normal);
    workflow.boxClicked(Liver, false);
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::NotExamined);
}

TEST(SelectionWorkflow, TickingDiseasesColoursAtOnceAndConfirmTicksTheOrgan)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    EXPECT_TRUE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().currentOrgan(), int(Liver));
    EXPECT_FALSE(workflow.selection().isTicked(Liver)); // opening does not tick

    workflow.itemChanged(2, true); // 脂肪肝
    EXPECT_EQ(workflow.selection().captionColour(Liver), kCaptionBlue);
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::Pending);
    workflow.itemChanged(5, true); // 肝囊肿
    // Positions 2 and 5 become "b" and "e". The codes are in the selection before the confirm,
    // which adds just the tick.
    EXPECT_EQ(workflow.selection().codes(Liver), QStringLiteral("be"));

    workflow.confirmDiseaseBox();
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::Abnormal);
}

TEST(SelectionWorkflow, ConfirmWithoutDiseasesLeavesTheOrganAsItWas)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    workflow.confirmDiseaseBox();
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::NotExamined);
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());

    // The same empty confirm on an organ that was already ticked must not untick it: Spleen stays
    // Normal, where Liver stayed NotExamined.
    workflow.boxClicked(Spleen, true);
    ASSERT_TRUE(workflow.openDiseaseBox(Spleen));
    workflow.confirmDiseaseBox();
    EXPECT_EQ(workflow.selection().state(Spleen), OrganState::Normal);
}

TEST(SelectionWorkflow, ReopeningShowsTheDiseasesTicked)
{
    SelectionWorkflow workflow;
    // Ticked as 6 then 4, so the code order differs from the list order. Reopening has to look
    // items up by code, not by their place in the string.
    markAbnormal(workflow, Gallbladder, {6, 4});
    ASSERT_TRUE(workflow.openDiseaseBox(Gallbladder));
    for (int position = 1; position <= diseaseCount(Gallbladder); ++position)
        EXPECT_EQ(workflow.isItemTicked(position), position == 4 || position == 6) << position;
}

TEST(SelectionWorkflow, UntickingItemsAndClearAll)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Stomach));
    workflow.itemChanged(1, true);
    workflow.itemChanged(3, true);
    workflow.itemChanged(1, false);
    EXPECT_EQ(workflow.selection().codes(Stomach), QStringLiteral("c"));
    workflow.itemChanged(3, false);
    // Pending with every item unticked is back to not examined.
    EXPECT_EQ(workflow.selection().state(Stomach), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().captionColour(Stomach), kCaptionBlack);

    // Clearing the list drops the codes but keeps the list open. The organ had no tick, so it
    // falls back from Pending to NotExamined.
    workflow.itemChanged(2, true);
    workflow.clearDiseaseItems();
    EXPECT_TRUE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().state(Stomach), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().captionColour(Stomach), kCaptionBlack);
}

TEST(SelectionWorkflow, ClearAllKeepsTheTickOfAnAbnormalOrgan)
{
    SelectionWorkflow workflow;
    markAbnormal(workflow, Thyroid, {1});
    ASSERT_TRUE(workflow.openDiseaseBox(Thyroid));
    // Clearing removes codes and leaves the tick from the earlier confirm. The confirm that
    // follows finds no codes and changes nothing, so the organ ends as Normal, not as NotExamined.
    workflow.clearDiseaseItems();
    workflow.confirmDiseaseBox();
    EXPECT_EQ(workflow.selection().state(Thyroid), OrganState::Normal);
}

TEST(SelectionWorkflow, LeftClickOnAPendingOrganMakesItAbnormal)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Bladder));
    workflow.itemChanged(2, true);
    // The click supplies the missing tick while code "b" is already stored, so the organ is
    // Abnormal without a confirm. The list stays open for more items.
    workflow.boxClicked(Bladder, true);
    EXPECT_EQ(workflow.selection().state(Bladder), OrganState::Abnormal);
    EXPECT_TRUE(workflow.isDiseaseBoxVisible());
}

TEST(SelectionWorkflow, UntickingAnAbnormalOrganWithItsListOpenClearsTheList)
{
    SelectionWorkflow workflow;
    markAbnormal(workflow, Pancreas, {1, 5});
    ASSERT_TRUE(workflow.openDiseaseBox(Pancreas));
    // Selection::setTicked(false) alone would leave the codes and make the organ Pending. The
    // workflow drops them as well, and the open list must then show its items unticked.
    workflow.boxClicked(Pancreas, false);
    EXPECT_TRUE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().state(Pancreas), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().captionColour(Pancreas), kCaptionBlack);
    for (int position = 1; position <= diseaseCount(Pancreas); ++position)
        EXPECT_FALSE(workflow.isItemTicked(position));
}

TEST(SelectionWorkflow, RightClicksWaitUntilTheDiseaseBoxCloses)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    EXPECT_FALSE(workflow.pageButtonsActive());
    // While one list is shown, a second request is refused outright and not queued: the current
    // organ stays Liver, and Spleen has to be asked for again after the confirm.
    EXPECT_FALSE(workflow.openDiseaseBox(Spleen));
    EXPECT_EQ(workflow.selection().currentOrgan(), int(Liver));
    workflow.confirmDiseaseBox();
    EXPECT_TRUE(workflow.pageButtonsActive());
    EXPECT_TRUE(workflow.openDiseaseBox(Spleen));
}

TEST(SelectionWorkflow, BoxesWithoutAListHaveNoDiseaseBox)
{
    SelectionWorkflow workflow;
    EXPECT_FALSE(workflow.openDiseaseBox(Ovulation));
    EXPECT_FALSE(workflow.openDiseaseBox(PleuralEffusion));
    EXPECT_FALSE(workflow.openDiseaseBox(Ascites));
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());
}

TEST(SelectionWorkflow, ItemEventsWithTheBoxHiddenChangeNothing)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    workflow.confirmDiseaseBox();
    // Neither call names an organ, so each depends on a list being shown. With the list closed
    // they must not reach Liver, the organ opened last.
    workflow.itemChanged(1, true);
    workflow.clearDiseaseItems();
    EXPECT_TRUE(workflow.selection().codes(Liver).isEmpty());
    EXPECT_EQ(workflow.selection().state(Liver), OrganState::NotExamined);
}

TEST(SelectionWorkflow, FluidBoxesAreFlagsWithColour)
{
    SelectionWorkflow workflow;
    workflow.boxClicked(PleuralEffusion, true);
    EXPECT_TRUE(workflow.selection().isTicked(PleuralEffusion));
    EXPECT_EQ(workflow.selection().captionColour(PleuralEffusion), kCaptionBlue);
    workflow.boxClicked(PleuralEffusion, false);
    EXPECT_FALSE(workflow.selection().isTicked(PleuralEffusion));
    EXPECT_EQ(workflow.selection().captionColour(PleuralEffusion), kCaptionBlack);
}

TEST(SelectionWorkflow, PregnancyGroupAllowsOneTickedBox)
{
    SelectionWorkflow workflow;
    markAbnormal(workflow, Uterus, {8});
    markAbnormal(workflow, RightAdnexa, {1});
    // Uterus belongs to the group and is Abnormal here. It must lose its codes too, or it would be
    // left Pending with a blue caption.
    workflow.boxClicked(MidLatePregnancy, true);
    EXPECT_EQ(workflow.selection().state(Uterus), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().captionColour(Uterus), kCaptionBlack);
    EXPECT_EQ(workflow.selection().state(MidLatePregnancy), OrganState::Normal);
    // The adnexa are no member of the group.
    EXPECT_EQ(workflow.selection().state(RightAdnexa), OrganState::Abnormal);
    EXPECT_EQ(workflow.selection().captionColour(RightAdnexa), kCaptionBlue);

    workflow.boxClicked(VeryEarlyPregnancy, true);
    EXPECT_EQ(workflow.selection().state(MidLatePregnancy), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().state(VeryEarlyPregnancy), OrganState::Normal);
}

TEST(SelectionWorkflow, ConfirmingAPregnancyStageExcludesTheOthers)
{
    SelectionWorkflow workflow;
    workflow.boxClicked(Uterus, true);
    // Exclusion has to hold for a tick that comes from confirming a list, not just for one from a
    // left click.
    markAbnormal(workflow, EarlyPregnancy, {12});
    EXPECT_EQ(workflow.selection().state(Uterus), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().state(EarlyPregnancy), OrganState::Abnormal);
}

TEST(SelectionWorkflow, PregnancyExclusionHidesTheListOfAnExcludedStage)
{
    SelectionWorkflow workflow;
    ASSERT_TRUE(workflow.openDiseaseBox(Uterus));
    workflow.itemChanged(4, true);
    // Uterus is merely Pending here, with code "d" and no tick. Exclusion still clears it and
    // closes its list, since later item changes would otherwise go to an excluded organ.
    workflow.boxClicked(EarlyMidPregnancy, true);
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().state(Uterus), OrganState::NotExamined);

    // A list of an organ outside the group stays open.
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    // This click ticks one group member and excludes another while Liver's list is shown. The list
    // closes only if its own organ is excluded.
    workflow.boxClicked(Uterus, true);
    EXPECT_TRUE(workflow.isDiseaseBoxVisible());
}

TEST(SelectionWorkflow, OvulationExcludesBothAdnexa)
{
    SelectionWorkflow workflow;
    markAbnormal(workflow, LeftAdnexa, {3});
    ASSERT_TRUE(workflow.openDiseaseBox(RightAdnexa));
    workflow.itemChanged(1, true);
    // One click meets both cases: the left side is confirmed and closed, the right side is Pending
    // with its list open. Both end without tick or codes.
    workflow.boxClicked(Ovulation, true);
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().state(RightAdnexa), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().state(LeftAdnexa), OrganState::NotExamined);
    EXPECT_EQ(workflow.selection().captionColour(LeftAdnexa), kCaptionBlack);
    EXPECT_TRUE(workflow.selection().isTicked(Ovulation));
}

TEST(SelectionWorkflow, AnAdnexaExcludesOvulationOnly)
{
    SelectionWorkflow workflow;
    // Seminal vesicles stand by as an unrelated organ. Their codes "an", from positions 1 and 14,
    // must survive each exclusion below.
    markAbnormal(workflow, SeminalVesicles, {1, 14});
    workflow.boxClicked(Ovulation, true);
    // The left side unticks ovulation. The right side that follows must not untick the left, as
    // the two adnexa do not exclude each other.
    workflow.boxClicked(LeftAdnexa, true);
    workflow.boxClicked(RightAdnexa, true);
    EXPECT_FALSE(workflow.selection().isTicked(Ovulation));
    EXPECT_TRUE(workflow.selection().isTicked(LeftAdnexa));
    EXPECT_TRUE(workflow.selection().isTicked(RightAdnexa));
    EXPECT_EQ(workflow.selection().codes(SeminalVesicles), QStringLiteral("an"));

    // Ticking ovulation again clears both adnexa, and unticking it does not bring them back. The
    // confirm below therefore starts from an empty right side and must leave ovulation unticked.
    workflow.boxClicked(Ovulation, true);
    workflow.boxClicked(Ovulation, false);
    markAbnormal(workflow, RightAdnexa, {2});
    EXPECT_FALSE(workflow.selection().isTicked(Ovulation));
    EXPECT_EQ(workflow.selection().state(RightAdnexa), OrganState::Abnormal);
    EXPECT_EQ(workflow.selection().codes(SeminalVesicles), QStringLiteral("an"));
}

TEST(SelectionWorkflow, ConfirmingAnAdnexaUnticksOvulation)
{
    SelectionWorkflow workflow;
    // Ovulation is still ticked when the list is confirmed, so this test needs the confirm itself
    // to remove it.
    workflow.boxClicked(Ovulation, true);
    markAbnormal(workflow, LeftAdnexa, {5});
    EXPECT_FALSE(workflow.selection().isTicked(Ovulation));
    EXPECT_EQ(workflow.selection().state(LeftAdnexa), OrganState::Abnormal);
}

TEST(SelectionWorkflow, ClearSelectionResetsAndHidesTheDiseaseBox)
{
    SelectionWorkflow workflow;
    markAbnormal(workflow, Liver, {2});
    workflow.boxClicked(Ascites, true);
    workflow.boxClicked(Ovulation, true);
    // Leaves a list open with one Pending item on top of the confirmed organ and the ticked flags,
    // so that clearing has each kind of state to remove. Just the current organ, Spleen, outlives
    // it.
    ASSERT_TRUE(workflow.openDiseaseBox(Spleen));
    workflow.itemChanged(1, true);
    workflow.clearSelection();
    EXPECT_FALSE(workflow.isDiseaseBoxVisible());
    EXPECT_EQ(workflow.selection().currentOrgan(), int(Spleen));
    for (Box box : allBoxes()) {
        EXPECT_FALSE(workflow.selection().isTicked(box)) << caption(box).toStdString();
        EXPECT_TRUE(workflow.selection().codes(box).isEmpty());
        EXPECT_EQ(workflow.selection().captionColour(box), kCaptionBlack);
    }
}

TEST(SelectionWorkflow, APendingOrganIsNotComposed)
{
    SelectionWorkflow workflow;
    workflow.boxClicked(Spleen, true);
    ASSERT_TRUE(workflow.openDiseaseBox(Liver));
    workflow.itemChanged(2, true);
    // Liver holds a code but no tick, so it is left out, and the single remaining entry gets no
    // number. After the confirm there are two entries, numbered and joined by "\r\n", with Liver
    // first although Spleen was ticked earlier.
    EXPECT_EQ(composeConclusion(workflow.selection()), QStringLiteral("脾未见明显异常声像。"));
    workflow.confirmDiseaseBox();
    EXPECT_EQ(composeConclusion(workflow.selection()), QStringLiteral("1、脂肪肝。\r\n2、脾未见明显异常声像。"));
}

} // namespace
} // namespace wolan::compose
