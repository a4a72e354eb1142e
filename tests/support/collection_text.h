/*
 * Builds collection XML from the inside out: discOf makes a disc, titleOf puts discs into a title
 * and collectionOf puts titles into a file. Texts go in unescaped, so callers can pass markup or
 * broken bytes.
 */
#pragma once

#include <string>

namespace tarnwick::test {

// Small collection files as exports write them.
inline const std::string kIdA = "3482D75624A7364D";
inline const std::string kIdB = "90EAD374D2D93874";

inline std::string discOf(const std::string& sideA, const std::string& sideB = "")
{
    return "<Disc><DiscIDSideA>" + sideA + "</DiscIDSideA><DiscIDSideB>" + sideB + "</DiscIDSideB></Disc>";
}

inline std::string titleOf(const std::string& text, const std::string& discs)
{
    return "<DVD><MediaTypes><DVD>True</DVD></MediaTypes><Title>" + text + "</Title><Discs>" + discs +
           "</Discs></DVD>";
}

inline std::string collectionOf(const std::string& titles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--Export-->\r\n<Collection>" + titles +
           "</Collection>";
}

} // namespace tarnwick::test
