#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// How the reader checks the bytes of an encoding before the parser decodes them.
enum class EncodingFamily
{
    Utf8,
    Utf16,
    Ascii,
    SingleByte, // the ISO-8859 parts and the windows-125x code pages
    Other,      // the parser's decoder checks them
};

// One encoding with every name that a collection may declare it by: the IANA character-set registry's
// name and aliases, the names that Windows gives its code page, and the spellings that glibc takes for
// it (those that an XML declaration can hold: the registry's names with a ":" cannot). Both builds read a
// label of this table as the same encoding, through the decoder that each names.
struct Encoding
{
    const char* name;
    // The decoder that the parser finds under this name: iconv's, the parser's own or one of ours.
    const char* linuxDecoder;
    // Nothing where Windows has no code page for the encoding: then neither build reads it, so that a
    // file is read alike on both.
    const char* windowsDecoder;
    // The Windows code page; 0 where the parser's own table decodes it on Windows.
    unsigned codePage;
    EncodingFamily family;
    std::span<const char* const> aliases;
};

// Every encoding that the program reads, or refuses by name.
std::span<const Encoding> encodingTable();

// The encoding that a label names, letter case aside; nothing for a label of no encoding of the table.
const Encoding* findEncoding(std::string_view label);

// Why a declared label is not read, as a reason on line 1 of the file; empty when it is read.
std::string encodingRefusal(std::string_view label);

// Makes the parser find every label of the table under the decoder of this platform. Safe to call more
// than once.
void registerEncodingNames();

} // namespace tarnwick
