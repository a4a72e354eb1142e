/*
 * Checks the geometry that layOutForm computes from three inputs: the space each control and
 * chooser needs, a least scale and, optionally, a window width. The expected values come from the
 * design tables or are written out as pixels. Most cases start from needsOf, which stands in for a
 * font by its line height, so no window or real font takes part. Between them the cases cover the
 * unscaled design, scaling as a whole, widening for one long text, and the sharing out of spare
 * width.
 */
#include "frontend/form_layout.h"

#include <gtest/gtest.h>

using namespace tarnwick::frontend;

namespace {

Rect designed(const ControlLayout& layout)
{
    return {layout.left, layout.top, layout.width, layout.height};
}

// What a font of `lineHeight` pixels needs everywhere, with texts `wide` times as wide as the
// designed controls hold (0: no width asked).
FormNeeds needsOf(int lineHeight, double wide = 0)
{
    // Needs are stored under each control's enum value, so the order of the table rows does not
    // matter. Labels need the bare line, while boxes, buttons and choosers need 4 pixels more: a
    // line of 13 asks for 13 and 17, a line of 34 for 34 and 38.
    FormNeeds needs;
    for (const auto& layout : kControls)
        needs.controls[static_cast<std::size_t>(layout.control)] = {
            static_cast<int>(layout.width * wide), lineHeight + (layout.kind == ControlKind::Label ? 0 : 4)};
    for (const auto& layout : kChoosers)
        needs.choosers[static_cast<std::size_t>(layout.chooser)] = {0, lineHeight + 4};
    return needs;
}

} // namespace

TEST(FormLayout, AFontThatTheDesignHoldsGivesTheDesign)
{
    // A line of 13 needs 17 pixels in a box that is designed 19 high, so nothing has to grow and
    // the scale stays 1.
    const auto geometry = layOutForm(needsOf(13), 1);
    EXPECT_EQ(geometry.scale, 1);
    EXPECT_EQ(geometry.minimum, (Size{kClientWidth, kClientHeight}));
    for (const auto& layout : kControls)
        EXPECT_EQ(geometry.of(layout.control), designed(layout)) << layout.name;
    EXPECT_EQ(geometry.of(Chooser::chooseProfilerXML), (Rect{293, 32, 32, 19}));
    EXPECT_EQ(geometry.of(Chooser::chooseExportFolder), (Rect{293, 88, 32, 19}));
}

// The choosers lie in the free room right of the boxes and inside the window, clear of every control.
TEST(FormLayout, ChoosersOverlapNoControl)
{
    const auto geometry = layOutForm(needsOf(13), 1);
    for (const auto& chooser : geometry.choosers) {
        EXPECT_LE(chooser.right(), geometry.minimum.width);
        for (const auto& layout : kControls) {
            // One clear side is enough for two rectangles to be apart. For the export folder label
            // the bottom is 72 + 17 = 89 and its chooser starts at 88, which passes only through
            // the one pixel of tolerance.
            const auto& rect = geometry.of(layout.control);
            // The export folder label ends one pixel below the top of its box, as designed.
            const bool apart = chooser.left >= rect.right() || chooser.right() <= rect.left ||
                               chooser.top >= rect.bottom() - 1 || chooser.bottom() <= rect.top;
            EXPECT_TRUE(apart) << layout.name;
        }
    }
}

TEST(FormLayout, ScalesAsAWholeFromTheFontsHeightOrTheLeastScale)
{
    struct Case
    {
        const char* what;
        FormNeeds needs;
        double leastScale;
        double scale;
        Size minimum;
    };
    // With a line of 34, a label designed 17 high needs 34 and a box designed 19 high needs 38, so
    // both ask for scale 2. At 1.5 the window is 568.5 by 295.5, which rounds up to 569 by 296.
    const Case cases[] = {
        {"twice the line that the design holds", needsOf(34), 1, 2, {758, 394}},
        {"144 DPI", needsOf(13), 1.5, 1.5, {569, 296}},
        {"a small font stays at the design", needsOf(6), 1, 1, {379, 197}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto geometry = layOutForm(c.needs, c.leastScale);
        EXPECT_DOUBLE_EQ(geometry.scale, c.scale);
        EXPECT_EQ(geometry.minimum, c.minimum);
        const auto& go = geometry.of(Control::cbStart);
        // The cast cuts off the fraction, so adding 0.5 rounds halves up: at 1.5 the height of 33
        // becomes 49.5 and then 50.
        EXPECT_EQ(go.left, static_cast<int>(32 * c.scale + 0.5));
        EXPECT_EQ(go.height, static_cast<int>(33 * c.scale + 0.5));
    }
}

// A text wider than its control widens the control and the window, and no control comes to overlap
// the one right of it.
TEST(FormLayout, AWideTextWidensItsControlAndTheWindow)
{
    auto needs = needsOf(13);
    // Only the width need changes; the line height stays 13, so the form must widen without
    // scaling.
    needs.controls[static_cast<std::size_t>(Control::labelExportFolder)].width = 358;
    auto geometry = layOutForm(needs, 1);
    EXPECT_EQ(geometry.scale, 1);
    EXPECT_EQ(geometry.of(Control::labelExportFolder), (Rect{24, 72, 358, 17}));
    EXPECT_EQ(geometry.minimum, (Size{24 + 358 + 10, 197}));
    EXPECT_EQ(geometry.of(Control::textProfilerXML), (Rect{24, 32, 265, 19}));

    // The 358 pixel label is still in the needs, but its row ends at 392 with the margin and the
    // button's row now reaches 424, so the wider row sets the minimum.
    needs.controls[static_cast<std::size_t>(Control::cbStart)].width = 150;
    geometry = layOutForm(needs, 1);
    EXPECT_EQ(geometry.of(Control::labelProgress), (Rect{32 + 150 + 31, 128, 201, 25}));
    EXPECT_EQ(geometry.minimum.width, 32 + 150 + 31 + 201 + 10);
    for (const auto& rect : geometry.controls)
        EXPECT_LE(rect.right() + 10, geometry.minimum.width);
}

TEST(FormLayout, ExtraWidthGoesToLabelsAndBoxesAndTheChoosersKeepRight)
{
    const auto least = layOutForm(needsOf(13), 1);
    // The third argument is the whole window width, here 379 + 200 = 579, not the extra alone.
    const auto wide = layOutForm(needsOf(13), 1, least.minimum.width + 200);
    EXPECT_EQ(wide.minimum, least.minimum);
    for (const auto& layout : kControls) {
        const auto& before = least.of(layout.control);
        const auto& after = wide.of(layout.control);
        EXPECT_EQ(after.left, before.left) << layout.name;
        EXPECT_EQ(after.top, before.top) << layout.name;
        EXPECT_EQ(after.height, before.height) << layout.name;
        EXPECT_EQ(after.width, before.width + (layout.kind == ControlKind::Button ? 0 : 200)) << layout.name;
    }
    for (const auto& layout : kChoosers) {
        EXPECT_EQ(wide.of(layout.chooser).left, least.of(layout.chooser).left + 200);
        // The distance to the right edge stays as it was: 379 - 325 = 54 before, 579 - 525 = 54
        // after.
        EXPECT_EQ(least.minimum.width - least.of(layout.chooser).right(),
                  least.minimum.width + 200 - wide.of(layout.chooser).right());
    }
    // Narrower than the least is the least.
    EXPECT_EQ(layOutForm(needsOf(13), 1, 100).controls, least.controls);
}
