#pragma once

#include "conversion/collection.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The outcome of reading a collection export: the titles, or why the file is no valid collection.
struct CollectionReadResult
{
    std::optional<Collection> collection;
    // Empty when `collection` holds a value; otherwise a one-line reason such as
    // "line 7: Opening and ending tag mismatch: Title line 7 and DVD" or
    // "line 3: the control character U+0001 is not allowed in XML".
    std::string problem;
};

// Reads a collection export in one streaming pass.
//
// The whole file must be well-formed XML whose document element is `Collection` (exact case, in no
// namespace: an export's elements are in none, so an element in a namespace, by a prefix or a default
// namespace, is never one of the names below). The
// declared encoding is honoured (UTF-8, UTF-16, ISO-8859-1, windows-1252 and what else the parser
// knows); a byte-order mark or first bytes that contradict the declaration, and UTF-32, are refused. Titles
// are the `DVD` element children of `Collection`; of each title the first `Title` and the first `Discs`
// count; discs are the element children of that `Discs`, and of each disc the first `DiscIDSideA` and
// `DiscIDSideB`. A text is all character data inside its element, nested elements included, trimmed of XML
// whitespace at both ends; a missing element reads as the empty text.
//
// Nothing outside the file is ever read: no external DTD, entity or network access. Documents that
// declare entities, or refer to any entity but XML's own five, are refused, which rules out entity
// expansion bombs and a reference that reads as no text. A reason names the line of the fault (and its
// bytes, where bytes are wrong). Throws std::bad_alloc when the titles do not fit in memory.
CollectionReadResult readCollectionFile(const std::string& path);

// The same for a file's bytes held in memory.
CollectionReadResult parseCollection(std::string_view bytes);

// The same read by the XML parser alone, without the fast first pass that parseCollection tries
// first: the authority that the fast pass is held to, for the tests that compare the two.
CollectionReadResult parseCollectionWithParser(std::string_view bytes);

} // namespace tarnwick
