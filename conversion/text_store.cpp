#include "conversion/text_store.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

// Large enough that blocks cost nothing to manage, small enough that a small store stays small.
constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

std::string_view TextStore::keep(std::string_view text)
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
