#pragma once

#include "conversion/text_store.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// What a conversion takes from a collection export: per title its text and per disc the two disc
// identifiers, all UTF-8 with XML whitespace trimmed at both ends. Everything else in the file is
// passed over, so memory grows with the number of titles and discs, never with the file size.
//
// The texts are views into the collection's own storage and the discs a view into its list of every
// disc: a title costs a few dozen bytes besides its texts, and a run of 200,000 titles holds its
// collection in a few ten megabytes. They are valid as long as the collection lives; moving it keeps
// them valid, and it cannot be copied.
struct Disc
{
    std::string_view sideA;
    std::string_view sideB;

    friend bool operator==(const Disc&, const Disc&) = default;
};

struct Title
{
    std::string_view text;
    std::span<const Disc> discs;

    friend bool operator==(const Title& a, const Title& b)
    {
        return a.text == b.text && std::equal(a.discs.begin(), a.discs.end(), b.discs.begin(), b.discs.end());
    }
};

class Collection
{
public:
    Collection() = default;
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    std::vector<Title> titles;

    friend bool operator==(const Collection& a, const Collection& b) { return a.titles == b.titles; }

    // Building, title by title in the order of the file; the texts are copied into the collection.
    void addTitle();
    void setTitleText(std::string_view text); // of the last title
    void addDisc();                           // to the last title
    void setSideA(std::string_view text);     // of the last disc
    void setSideB(std::string_view text);     // of the last disc
    // Gives every title its discs, once the last one has been added.
    void finish();

private:
    std::vector<Disc> discs_;
    // Where each title's discs begin in discs_, until finish().
    std::vector<std::uint32_t> firstDiscs_;
    TextStore texts_;
};

} // namespace tarnwick
