#include "conversion/collection_reader.h"

#include "conversion/checked_input.h"
#include "conversion/code_pages.h"
#include "conversion/encoding_names.h"
#include "conversion/native_file.h"
#include "conversion/text.h"
#include "conversion/windows1252_decoder.h"
#include "conversion/xml_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

namespace tarnwick {

namespace {

// Depths of the elements that matter, counting the document element as 1.
enum Depth : int
{
    kCollectionDepth = 1,
    kTitleDepth = 2,      // DVD
    kTitleChildDepth = 3, // Title, Discs
    kDiscDepth = 4,
    kDiscChildDepth = 5, // DiscIDSideA, DiscIDSideB
};

bool isXmlWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void trimXmlWhitespace(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && isXmlWhitespace(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && isXmlWhitespace(text[begin]))
        ++begin;
    text.erase(end);
    text.erase(0, begin);
}

// The parser's own limits, as a person reads a number.
std::string withThousands(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Real exports nest fewer than ten levels. A limit of our own, below the parser's, keeps the reason
// for a deep file ours and exact.
constexpr int kDeepestNesting = 256;

// Why the parser refused the file, in words a person reads.
std::string reasonOf(const xml::Error& error, const CheckedInput& input)
{
    const auto at = " at line " + std::to_string(error.line);
    const auto line = "line " + std::to_string(error.line) + ": ";
    // An unfinished construct that the end of the file did not cut short ran past the parser's limit.
    const auto unfinished = [&](const char* what) {
        if (error.atEndOfInput)
            return line + "the file ends inside " + what + ": it has been cut short";
        if (input.bytesGiven() > xml::textLengthLimit())
            return std::string(what) + " longer than " + withThousands(xml::textLengthLimit()) +
                   " characters" + at;
        return line + error.message;
    };
    switch (error.kind) {
    case xml::ErrorKind::NoDocument:
        if (!input.startsWithMarkup())
            return "The file holds no XML: it is text or binary data, not an XML document";
        return line + "the document ends before its first element";
    case xml::ErrorKind::NameTooLong:
        return "a name longer than " + withThousands(xml::nameLengthLimit()) + " characters" + at;
    case xml::ErrorKind::UnfinishedComment:
        return unfinished("a comment");
    case xml::ErrorKind::UnfinishedCdata:
        return unfinished("a CDATA section");
    case xml::ErrorKind::UnfinishedPi:
        return unfinished("a processing instruction");
    case xml::ErrorKind::UnfinishedAttribute:
        return unfinished("an attribute value");
    case xml::ErrorKind::LookupTooLong:
        return std::string(error.insideStartTag ? "an attribute value" : "a piece of markup") +
               " longer than " + withThousands(xml::lookupLimit()) + " characters" + at;
    case xml::ErrorKind::Other:
        break;
    }
    return line + error.message;
}

// Follows the events of one document and keeps what a conversion needs.
class CollectionBuilder final : public xml::DocumentEvents
{
public:
    Collection collection;
    // Why the builder stopped the parse itself, if it did.
    std::string refusal;
    bool sawDocumentElement = false;

    bool startElement(std::string_view localName, bool hasPrefix, int line) override
    {
        ++depth_;
        if (depth_ > kDeepestNesting)
            return refuse("elements nested more than " + std::to_string(kDeepestNesting) +
                          " levels deep at line " + std::to_string(line));
        if (capture_ != nullptr)
            return true; // text of nested elements belongs to the captured text
        const auto is = [&](std::string_view name) { return !hasPrefix && localName == name; };
        switch (depth_) {
        case kCollectionDepth:
            sawDocumentElement = true;
            if (!is("Collection"))
                return refuse("the document element is not Collection");
            break;
        case kTitleDepth:
            inTitle_ = is("DVD");
            if (inTitle_) {
                collection.titles.emplace_back();
                sawTitleText_ = sawDiscs_ = false;
            }
            break;
        case kTitleChildDepth:
            if (!inTitle_)
                break;
            if (!sawTitleText_ && is("Title")) {
                sawTitleText_ = true;
                startCapture(collection.titles.back().text);
            } else if (!sawDiscs_ && is("Discs")) {
                sawDiscs_ = true;
                inDiscs_ = true;
            }
            break;
        case kDiscDepth:
            inDisc_ = inDiscs_;
            if (inDisc_) {
                collection.titles.back().discs.emplace_back();
                sawSideA_ = sawSideB_ = false;
            }
            break;
        case kDiscChildDepth:
            if (!inDisc_)
                break;
            if (!sawSideA_ && is("DiscIDSideA")) {
                sawSideA_ = true;
                startCapture(collection.titles.back().discs.back().sideA);
            } else if (!sawSideB_ && is("DiscIDSideB")) {
                sawSideB_ = true;
                startCapture(collection.titles.back().discs.back().sideB);
            }
            break;
        default:
            break;
        }
        return true;
    }

    void endElement() override
    {
        if (capture_ != nullptr && depth_ == captureDepth_) {
            trimXmlWhitespace(*capture_);
            capture_ = nullptr;
        }
        switch (depth_) {
        case kTitleDepth:
            inTitle_ = false;
            break;
        case kTitleChildDepth:
            inDiscs_ = false;
            break;
        case kDiscDepth:
            inDisc_ = false;
            break;
        default:
            break;
        }
        --depth_;
    }

    void characters(std::string_view text) override
    {
        if (capture_ != nullptr)
            capture_->append(text);
    }

    // Entity declarations are refused outright: real exports have none, and refusing them rules out
    // expansion bombs and every way of pulling outside content in through an entity.
    bool entityDeclared() override
    {
        return refuse("the file declares entities, which a collection export never does");
    }

private:
    bool refuse(std::string reason)
    {
        if (refusal.empty())
            refusal = std::move(reason);
        return false;
    }

    void startCapture(std::string& target)
    {
        capture_ = &target;
        captureDepth_ = depth_;
    }

    int depth_ = 0;
    bool inTitle_ = false;
    bool inDiscs_ = false;
    bool inDisc_ = false;
    bool sawTitleText_ = false;
    bool sawDiscs_ = false;
    bool sawSideA_ = false;
    bool sawSideB_ = false;
    std::string* capture_ = nullptr;
    int captureDepth_ = 0;
};

// The decoders of our own, in place of the parser's.
void registerDecoders()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        registerWindows1252Decoder();
        registerCodePageDecoders();
        registerEncodingNames();
    });
}

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}

    int read(char* buffer, int size) override
    {
        const auto count = std::min(bytes_.size(), static_cast<std::size_t>(size));
        std::memcpy(buffer, bytes_.data(), count);
        bytes_.remove_prefix(count);
        return static_cast<int>(count);
    }

private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource
{
public:
    explicit FileSource(std::FILE* file) : file_(file) {}

    int read(char* buffer, int size) override
    {
        const auto count = std::fread(buffer, 1, static_cast<std::size_t>(size), file_.get());
        if (count == 0 && std::ferror(file_.get())) {
            failure = "cannot read the file: " + std::generic_category().message(errno);
            return -1;
        }
        return static_cast<int>(count);
    }

private:
    FileHandle file_;
};

// Whether the parser's error lies before the reader's fault in the file. The parser never sees the
// bytes from the fault on, so an error where it had taken all it was given follows from the stop.
bool comesBefore(const xml::Error& error, const CheckedInput::Fault& fault)
{
    if (error.line != fault.line)
        return error.line < fault.line;
    return error.bytesTaken && *error.bytesTaken < error.bytesGiven;
}

// The one reason of a refused file: a failed read first, then whichever problem comes first in the
// file. A fault that the reader found stops the bytes before it, so what the parser says on that line
// or later follows from the stop.
std::string problemOf(const ByteSource& source, const CheckedInput& input, const CollectionBuilder& builder,
                      const xml::Outcome& outcome)
{
    if (!source.failure.empty())
        return source.failure;
    if (!builder.refusal.empty())
        return builder.refusal;
    const auto& fatal = outcome.firstFatal;
    if (fatal && fatal->kind == xml::ErrorKind::NoDocument && !input.startsWithMarkup())
        return reasonOf(*fatal, input);
    if (const auto& fault = input.fault(); fault && !(fatal && comesBefore(*fatal, *fault)))
        return fault->reason;
    if (outcome.decoderFailureLine)
        // The decoder runs ahead of the parser, so the line is where the parse stood.
        return "the file holds bytes that are not valid " + input.encodingName() + " (near line " +
               std::to_string(*outcome.decoderFailureLine) + ")";
    if (!outcome.wellFormed) {
        if (fatal)
            return reasonOf(*fatal, input);
        if (outcome.firstError)
            return reasonOf(*outcome.firstError, input);
        return "the file is not well-formed XML";
    }
    if (!builder.sawDocumentElement)
        return "the file holds no document element";
    if (!outcome.readToTheEnd || (outcome.bytesTaken && *outcome.bytesTaken < input.bytesGiven()))
        return "the file ends with bytes that are not valid " + input.encodingName();
    return {};
}

// One parse that pulls the whole input through the reader's checks and the parser's own reading and
// decoding: the bytes never sit in memory as a whole.
CollectionReadResult parseFrom(ByteSource& source)
{
    registerDecoders();
    CheckedInput input(source);
    auto refusal = input.start();
    if (!source.failure.empty())
        return {std::nullopt, source.failure};
    if (input.isEmpty())
        return {std::nullopt, "The file is empty"};
    if (!refusal.empty())
        return {std::nullopt, std::move(refusal)};
    CollectionBuilder builder;
    const auto outcome = xml::parse(input, builder);
    CollectionReadResult result;
    result.problem = problemOf(source, input, builder, outcome);
    if (result.problem.empty())
        result.collection = std::move(builder.collection);
    return result;
}

} // namespace

CollectionReadResult parseCollection(std::string_view bytes)
{
    MemorySource source(bytes);
    return parseFrom(source);
}

CollectionReadResult readCollectionFile(const std::string& path)
{
    auto opened = openRegularFileForReading(text::toPath(path));
    if (!opened.file)
        return {std::nullopt, "cannot open the file: " + opened.problem};
    FileSource source(opened.file.release());
    return parseFrom(source);
}

} // namespace tarnwick
