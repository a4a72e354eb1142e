/*
 * Builds small collection files as text and compares a collection that was read with the one a
 * test expects. The calls nest from the inside out: discOf makes a disc, titleOf puts discs into a
 * title and collectionOf wraps titles into a whole file. Nothing is escaped, so markup, entity
 * references and broken bytes in an argument reach the file unchanged. Both kinds of collection
 * print in the same form, which lets a failed comparison be read side by side.
 */
#pragma once

#include "conversion/collection.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

// Small collection files as exports write them.
inline const std::string kIdA = "3482D75624A7364D";
inline const std::string kIdB = "90EAD374D2D93874";

// Without a second identifier the DiscIDSideB element is still written, but empty.
inline std::string discOf(const std::string& sideA, const std::string& sideB = "")
{
    return "<Disc><DiscIDSideA>" + sideA + "</DiscIDSideA><DiscIDSideB>" + sideB + "</DiscIDSideB></Disc>";
}

inline std::string titleOf(const std::string& text, const std::string& discs)
{
    // The DVD inside MediaTypes has the same name as a title's element but is none; a reader must
    // tell them apart by their place.
    return "<DVD><MediaTypes><DVD>True</DVD></MediaTypes><Title>" + text + "</Title><Discs>" + discs +
           "</Discs></DVD>";
}

// `text` written `count` times over, for titles and paths of a chosen length.
inline std::string times(std::size_t count, std::string_view text)
{
    std::string repeated;
    repeated.reserve(count * text.size());
    for (std::size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

inline std::string collectionOf(const std::string& titles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--Export-->\r\n<Collection>" + titles +
           "</Collection>";
}

// A collection as a test expects it, written out in place: its texts are its own.
struct ExpectedDisc
{
    std::string sideA;
    std::string sideB;
};

struct ExpectedTitle
{
    std::string text;
    std::vector<ExpectedDisc> discs;
};

struct ExpectedCollection
{
    std::vector<ExpectedTitle> titles;
};

inline bool operator==(const Collection& collection, const ExpectedCollection& expected)
{
    // With both ends given, std::equal also returns false when the lengths differ, so a missing or
    // surplus title or disc counts as a difference.
    return std::equal(collection.titles.begin(), collection.titles.end(), expected.titles.begin(),
                      expected.titles.end(), [](const Title& title, const ExpectedTitle& want) {
                          return title.text == want.text &&
                                 std::equal(title.discs.begin(), title.discs.end(), want.discs.begin(),
                                            want.discs.end(), [](const Disc& disc, const ExpectedDisc& wanted) {
                                                return disc.sideA == wanted.sideA && disc.sideB == wanted.sideB;
                                            });
                      });
}

inline void PrintTo(const ExpectedCollection& expected, std::ostream* out)
{
    for (const auto& title : expected.titles) {
        *out << "[\"" << title.text << "\"";
        for (const auto& disc : title.discs)
            *out << " (\"" << disc.sideA << "\", \"" << disc.sideB << "\")";
        *out << "]";
    }
}

} // namespace tarnwick::test

namespace tarnwick {

// Stands in the namespace of Collection, because GoogleTest finds PrintTo through the namespace of
// its argument.
inline void PrintTo(const Collection& collection, std::ostream* out)
{
    for (const auto& title : collection.titles) {
        *out << "[\"" << title.text << "\"";
        for (const auto& disc : title.discs)
            *out << " (\"" << disc.sideA << "\", \"" << disc.sideB << "\")";
        *out << "]";
    }
}

} // namespace tarnwick
