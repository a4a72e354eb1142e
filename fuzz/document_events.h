#pragma once

// What the fast first pass is compared with: the events of a document as text, and the events and
// the verdict of the reader's checks with the XML parser alone, for any document element.

#include "conversion/checked_input.h"
#include "conversion/collection_reader.h"
#include "conversion/xml_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnwick::fuzzing {

// The events as one text: "<name>" for a start, "</>" for an end, character data as it came, with
// the pieces of one text joined, so that two readers that cut a text differently compare equal.
class RecordedEvents final : public xml::DocumentEvents
{
public:
    std::string events;
    bool sawElement = false;

    bool startElement(const xml::ElementName& name, int) override
    {
        sawElement = true;
        events += '<';
        if (!name.namespaceUri.empty()) {
            events += '{';
            events += name.namespaceUri;
            events += '}';
        }
        if (!name.prefix.empty()) {
            events += name.prefix;
            events += ':';
        }
        events += name.localName;
        events += '>';
        return true;
    }
    void endElement() override { events += "</>"; }
    void characters(std::string_view text) override
    {
        // Markup characters in the text are marked, so that text never reads as an event.
        for (const char c : text) {
            if (c == '<' || c == '\\')
                events += '\\';
            events += c;
        }
    }
    // Entities other than XML's own stop the reader.
    bool entityDeclared(int) override
    {
        sawOtherEntity = true;
        return false;
    }
    bool entityReferenced(std::string_view, int) override
    {
        sawOtherEntity = true;
        return false;
    }
    bool sawOtherEntity = false;
};

// The bytes in reads of at most `piece` bytes, so that every edge between reads gets met.
class PieceSource final : public ByteSource
{
public:
    PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(std::max<std::size_t>(piece, 1))
    {
    }

    int read(char* buffer, int size) override
    {
        const auto count = std::min({bytes_.size() - at_, static_cast<std::size_t>(size), piece_});
        if (count > 0)
            std::memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return static_cast<int>(count);
    }

    bool restart() override
    {
        at_ = 0;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Whether the reader's checks and the XML parser take the document, whatever its document element,
// with its events; the verdict follows the reader's own, but for the rules of a collection.
inline bool readWithParser(std::string_view bytes, RecordedEvents& events)
{
    parseCollection({}); // registers the reader's decoders
    PieceSource source(bytes, bytes.size());
    CheckedInput input(source);
    if (!input.start().empty() || input.isEmpty())
        return false;
    const auto outcome = xml::parse(input, events);
    return source.failure.empty() && !events.sawOtherEntity && outcome.wellFormed && !input.fault() &&
           !outcome.decoderFailureLine && events.sawElement && outcome.readToTheEnd &&
           !(outcome.bytesTaken && *outcome.bytesTaken < input.bytesGiven());
}

} // namespace tarnwick::fuzzing
