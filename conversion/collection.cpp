#include "conversion/collection.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

// Large enough that blocks cost nothing to manage, small enough that a small collection stays small.
constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

void Collection::addTitle()
{
    titles.emplace_back();
    firstDiscs_.push_back(static_cast<std::uint32_t>(discs_.size()));
}

void Collection::setTitleText(std::string_view text)
{
    titles.back().text = keep(text);
}

void Collection::addDisc()
{
    discs_.emplace_back();
}

void Collection::setSideA(std::string_view text)
{
    discs_.back().sideA = keep(text);
}

void Collection::setSideB(std::string_view text)
{
    discs_.back().sideB = keep(text);
}

void Collection::finish()
{
    // Exactly as large as they need to be, now that they no longer grow.
    titles.shrink_to_fit();
    discs_.shrink_to_fit();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::size_t end = i + 1 < titles.size() ? firstDiscs_[i + 1] : discs_.size();
        titles[i].discs = std::span<const Disc>(discs_.data() + firstDiscs_[i], end - firstDiscs_[i]);
    }
    firstDiscs_ = {};
}

std::string_view Collection::keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > freeSize_) {
        const std::size_t size = std::max(kBlockSize, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        // A text larger than a block gets a block of its own, and the free room stays where it was.
        if (size > kBlockSize) {
            std::memcpy(blocks_.back().get(), text.data(), text.size());
            return {blocks_.back().get(), text.size()};
        }
        free_ = blocks_.back().get();
        freeSize_ = size;
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view kept(free_, text.size());
    free_ += text.size();
    freeSize_ -= text.size();
    return kept;
}

} // namespace tarnwick
