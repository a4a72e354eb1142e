#pragma once

#include "conversion/checked_input.h"
#include "conversion/xml_parser.h"

namespace tarnwick {

// A strict first pass over a collection export, several times faster than the XML parser, for the
// plain form that exports have: UTF-8 or windows-1252, an XML declaration of version 1.0 or none, no
// DOCTYPE and no processing instruction, ASCII names without ":" and no "xml..." attribute, the five
// predefined entities and character references, comments, CDATA sections, no piece of markup or text
// longer than a few MiB, and nesting well below the reader's limit.
//
// It reads the whole of `source` and reports the document's events to `events`, and it returns true
// only when the document is well-formed XML that lies wholly inside that form: the events are then
// exactly those that the full reader (the checks of CheckedInput and the XML parser) reports for the
// same bytes. At its first doubt, whatever the doubt (a fault, an event that returns false, a
// construct it does not take, a failed read), it stops and returns false; the events given until
// then mean nothing, and the caller reads the bytes again with the full reader, which is the
// authority for every refusal and its reason.
bool readInFastPass(ByteSource& source, xml::DocumentEvents& events);

} // namespace tarnwick
