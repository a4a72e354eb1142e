/*
 * Gathers the discs of all titles in one array; finish() then gives each title its slice. The
 * setters write to the last title or disc added, so one must exist.
 */
#include "conversion/collection.h"

namespace tarnwick {

void Collection::addTitle()
{
    titles.emplace_back();
    firstDiscs_.push_back(static_cast<std::uint32_t>(discs_.size()));
}

void Collection::setTitleText(std::string_view text)
{
    titles.back().text = texts_.keep(text);
}

void Collection::addDisc()
{
    discs_.emplace_back();
}

void Collection::setSideA(std::string_view text)
{
    discs_.back().sideA = texts_.keep(text);
}

void Collection::setSideB(std::string_view text)
{
    discs_.back().sideB = texts_.keep(text);
}

void Collection::finish()
{
    // Exactly as large as they need to be, now that they no longer grow.
    titles.shrink_to_fit();
    discs_.shrink_to_fit();
    // Spans come after the shrinking, which may move the discs.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Starts 0 and 2 with five discs give slices of two and three.
        const std::size_t end = i + 1 < titles.size() ? firstDiscs_[i + 1] : discs_.size();
        titles[i].discs = std::span<const Disc>(discs_.data() + firstDiscs_[i], end - firstDiscs_[i]);
    }
    firstDiscs_ = {};
}

} // namespace tarnwick
