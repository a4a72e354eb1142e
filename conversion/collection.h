#pragma once

#include <string>
#include <vector>

namespace tarnwick {

// What a conversion takes from a collection export: per title its text and per disc the two disc
// identifiers, all UTF-8 with XML whitespace trimmed at both ends. Everything else in the file is
// passed over, so memory grows with the number of titles and discs, never with the file size.
struct Disc
{
    std::string sideA;
    std::string sideB;

    friend bool operator==(const Disc&, const Disc&) = default;
};

struct Title
{
    std::string text;
    std::vector<Disc> discs;

    friend bool operator==(const Title&, const Title&) = default;
};

struct Collection
{
    std::vector<Title> titles;

    friend bool operator==(const Collection&, const Collection&) = default;
};

} // namespace tarnwick
