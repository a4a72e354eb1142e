/*
 * Computes the pixel rectangles of the window's controls and choosers from measured text needs,
 * and composes the credit line. Layout runs in a fixed order: one scale is settled from the
 * heights, rectangles are scaled and widened, the smallest client area is taken from them, and
 * only then is surplus width shared out. Nothing is kept between calls.
 */
#include "frontend/form_layout.h"

#include "version.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::frontend {

namespace {

// The design's margins: right of its widest controls, and below the credit line.
constexpr int kRightMargin = kClientWidth - (24 + 345);
// Measured from labelCopyright, the lowest control: 197 - (176 + 17) = 4.
constexpr int kBottomMargin = kClientHeight - (176 + 17);

bool isLabelOrBox(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::TextBox;
}

} // namespace

FormGeometry layOutForm(const FormNeeds& needs, double leastScale, int clientWidth)
{
    FormGeometry geometry;
    // The floor keeps the scale positive even when the caller passes zero or less.
    auto scale = std::max(leastScale, 1e-3);
    const auto holdHeight = [&scale](int designed, const Size& need) {
        if (need.height > 0)
            scale = std::max(scale, static_cast<double>(need.height) / designed);
    };
    // The neediest control sets the scale for all: a 17-pixel label that needs 34 doubles the
    // whole design.
    for (const auto& layout : kControls)
        holdHeight(layout.height, needs.controls[static_cast<std::size_t>(layout.control)]);
    for (const auto& layout : kChoosers)
        holdHeight(layout.height, needs.choosers[static_cast<std::size_t>(layout.chooser)]);
    geometry.scale = scale;
    const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };

    for (const auto& layout : kControls) {
        const auto& need = needs.controls[static_cast<std::size_t>(layout.control)];
        geometry.controls[static_cast<std::size_t>(layout.control)] = {
            scaled(layout.left), scaled(layout.top), std::max(scaled(layout.width), need.width),
            scaled(layout.height)};
    }
    // What a control grew beyond its scaled width moves the one right of it as far.
    const auto grown = [&](Control control) {
        return geometry.of(control).width - scaled(layoutOf(control).width);
    };
    // Must come before the minimum is taken, which has to include the shift. At scale 1 a button
    // needing 100 instead of 89 moves the label from 152 to 163.
    geometry.controls[static_cast<std::size_t>(Control::labelProgress)].left += grown(Control::cbStart);
    for (const auto& layout : kChoosers) {
        const auto& need = needs.choosers[static_cast<std::size_t>(layout.chooser)];
        const auto& box = geometry.of(layout.box);
        // Top and height come from the finished box, so the controls have to be placed first.
        geometry.choosers[static_cast<std::size_t>(layout.chooser)] = {
            scaled(layout.left) + grown(layout.box), box.top, std::max(scaled(layout.width), need.width),
            box.height};
    }

    auto& minimum = geometry.minimum;
    minimum = {scaled(kClientWidth), scaled(kClientHeight)};
    const auto hold = [&](const Rect& rect) {
        minimum.width = std::max(minimum.width, rect.right() + scaled(kRightMargin));
        minimum.height = std::max(minimum.height, rect.bottom() + scaled(kBottomMargin));
    };
    std::for_each(geometry.controls.begin(), geometry.controls.end(), hold);
    std::for_each(geometry.choosers.begin(), geometry.choosers.end(), hold);

    // A client narrower than the minimum gives 0, so nothing shrinks below its need. At scale 1
    // with no growth, a width of 400 gives 21.
    const auto extra = std::max(0, clientWidth - minimum.width);
    for (const auto& layout : kControls) {
        // The button keeps its width, since labelProgress to its right is not moved again.
        if (isLabelOrBox(layout.kind))
            geometry.controls[static_cast<std::size_t>(layout.control)].width += extra;
    }
    for (auto& chooser : geometry.choosers)
        chooser.left += extra;
    return geometry;
}

std::string creditText()
{
    return i18n::format(i18n::tr("Tarnwick %1 \u00b7 disc-ID files from DVD Profiler exports"),
                        {TARNWICK_DISPLAY_VERSION});
}

} // namespace tarnwick::frontend
