#include "collection_reader.h"

#include "code_pages.h"
#include "native_file.h"
#include "text.h"
#include "windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libxml/parser.h>
#include <memory>
#include <mutex>
#include <new>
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

bool isNamed(const xmlChar* localName, const xmlChar* prefix, const char* name)
{
    return prefix == nullptr && std::strcmp(reinterpret_cast<const char*>(localName), name) == 0;
}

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

// The parser's hardening limits, in words a person reads; empty for every other error.
std::string limitReasonOf(const xmlError& error, bool insideTag)
{
    const std::string_view message = error.message != nullptr ? error.message : "";
    if (message.find("Excessive depth") != std::string_view::npos)
        return "elements nested more than 256 levels deep at line " + std::to_string(error.line);
    const bool tooBig = message.find("too big") != std::string_view::npos ||
                        message.find("too long") != std::string_view::npos ||
                        message.find("Huge input lookup") != std::string_view::npos;
    if (!tooBig)
        return {};
    const auto at = " at line " + std::to_string(error.line);
    switch (error.code) {
    case XML_ERR_NAME_TOO_LONG:
        return "a name longer than 50,000 characters" + at;
    case XML_ERR_COMMENT_NOT_FINISHED:
        return "a comment longer than 10,000,000 characters" + at;
    case XML_ERR_CDATA_NOT_FINISHED:
        return "a CDATA section longer than 10,000,000 characters" + at;
    case XML_ERR_PI_NOT_FINISHED:
        return "a processing instruction longer than 10,000,000 characters" + at;
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        return "an attribute value longer than 10,000,000 characters" + at;
    default:
        // The parser says only "Huge input lookup"; where it was tells what was too long.
        if (insideTag)
            return "an attribute value longer than 10,000,000 characters" + at;
        return "a piece of markup longer than 10,000,000 characters" + at;
    }
}

// What the parser says of a file with no XML in it at all is hard to read ("Document is empty" for a
// binary file): these cases get words of their own.
std::string readableReasonOf(const xmlError& error, bool insideTag, bool atStart)
{
    if (auto limit = limitReasonOf(error, insideTag); !limit.empty())
        return limit;
    if (error.code == XML_ERR_DOCUMENT_EMPTY || error.code == XML_ERR_DOCUMENT_START) {
        if (atStart)
            return "The file holds no XML: it is text or binary data, not an XML document";
        return "line " + std::to_string(error.line) + ": the document ends before its first element";
    }
    std::string_view message = error.message != nullptr ? error.message : "parse error";
    constexpr std::string_view kNotUtf8 = "Input is not proper UTF-8, indicate encoding !\nBytes: ";
    if (message.substr(0, kNotUtf8.size()) == kNotUtf8) {
        message.remove_prefix(kNotUtf8.size());
        while (!message.empty() && isXmlWhitespace(message.back()))
            message.remove_suffix(1);
        return "line " + std::to_string(error.line) + ": the bytes there are not valid UTF-8 (" +
               std::string(message) + ")";
    }
    std::string reason = "line " + std::to_string(error.line) + ": " + std::string(message);
    // Some messages carry the offending bytes on a second line; a reason is one line.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return reason;
}

// Follows the SAX events of one document and keeps what a conversion needs.
class CollectionBuilder
{
public:
    Collection collection;
    // Why the builder stopped the parse itself, if it did.
    std::string refusal;
    // The parser's first error that makes the file not well-formed, and its first error of any kind:
    // together they say why a file is refused.
    std::string firstFatalError;
    std::string firstError;
    bool sawDocumentElement = false;
    bool outOfMemory = false;
    xmlParserCtxtPtr context = nullptr;

    void startElement(const xmlChar* localName, const xmlChar* prefix)
    {
        ++depth_;
        if (capture_ != nullptr)
            return; // text of nested elements belongs to the captured text
        switch (depth_) {
        case kCollectionDepth:
            sawDocumentElement = true;
            if (!isNamed(localName, prefix, "Collection"))
                refuse("the document element is not Collection");
            break;
        case kTitleDepth:
            inTitle_ = isNamed(localName, prefix, "DVD");
            if (inTitle_) {
                collection.titles.emplace_back();
                sawTitleText_ = sawDiscs_ = false;
            }
            break;
        case kTitleChildDepth:
            if (!inTitle_)
                break;
            if (!sawTitleText_ && isNamed(localName, prefix, "Title")) {
                sawTitleText_ = true;
                startCapture(collection.titles.back().text);
            } else if (!sawDiscs_ && isNamed(localName, prefix, "Discs")) {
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
            if (!sawSideA_ && isNamed(localName, prefix, "DiscIDSideA")) {
                sawSideA_ = true;
                startCapture(collection.titles.back().discs.back().sideA);
            } else if (!sawSideB_ && isNamed(localName, prefix, "DiscIDSideB")) {
                sawSideB_ = true;
                startCapture(collection.titles.back().discs.back().sideB);
            }
            break;
        default:
            break;
        }
    }

    void endElement()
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

    void characters(const xmlChar* chars, int length)
    {
        if (capture_ != nullptr)
            capture_->append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    }

    void refuse(const char* reason)
    {
        if (refusal.empty())
            refusal = reason;
        xmlStopParser(context);
    }

    void noteError(const xmlError& error)
    {
        if (error.level < XML_ERR_ERROR)
            return;
        auto& kept = error.level == XML_ERR_FATAL ? firstFatalError : firstError;
        if (!kept.empty())
            return;
        kept = readableReasonOf(error, isInsideTag(), isAtStart());
        trimXmlWhitespace(kept);
    }

    std::string reason() const
    {
        if (!firstFatalError.empty())
            return firstFatalError;
        return firstError.empty() ? "the file is not well-formed XML" : firstError;
    }

private:
    // Whether the parser stands inside a start tag: the last markup character before it is a '<' that
    // opens an element (not a comment, CDATA section or processing instruction).
    bool isInsideTag() const
    {
        if (context == nullptr || context->input == nullptr || context->input->base == nullptr)
            return false;
        for (const xmlChar* at = context->input->cur; at > context->input->base;) {
            --at;
            if (*at == '>')
                return false;
            if (*at == '<')
                return at[1] != '!' && at[1] != '?';
        }
        return false;
    }

    // Whether the parser failed on the first bytes of the file (after a byte-order mark).
    bool isAtStart() const
    {
        if (context == nullptr || context->input == nullptr || context->input->base == nullptr)
            return false;
        return context->input->consumed == 0 && context->input->cur - context->input->base <= 4;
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

CollectionBuilder& builderOf(void* userData)
{
    return *static_cast<CollectionBuilder*>(userData);
}

// The parser is C code that no exception may cross. Running out of memory while keeping a text stops
// the parse instead, and the reader raises it again once the parser has returned.
template <typename Action>
void withBuilder(void* userData, Action action) noexcept
{
    auto& builder = builderOf(userData);
    try {
        action(builder);
    } catch (const std::bad_alloc&) {
        builder.outOfMemory = true;
        xmlStopParser(builder.context);
    }
}

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                    const xmlChar**, int, int, const xmlChar**)
{
    withBuilder(userData, [&](CollectionBuilder& builder) { builder.startElement(localName, prefix); });
}

void onEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    withBuilder(userData, [](CollectionBuilder& builder) { builder.endElement(); });
}

void onCharacters(void* userData, const xmlChar* chars, int length)
{
    withBuilder(userData, [&](CollectionBuilder& builder) { builder.characters(chars, length); });
}

// Entity declarations are refused outright: real exports have none, and refusing them rules out
// expansion bombs and every way of pulling outside content in through an entity.
void refuseEntities(void* userData)
{
    withBuilder(userData, [](CollectionBuilder& builder) {
        builder.refuse("the file declares entities, which a collection export never does");
    });
}

void onEntityDeclaration(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuseEntities(userData);
}

void onUnparsedEntityDeclaration(void* userData, const xmlChar*, const xmlChar*, const xmlChar*,
                                 const xmlChar*)
{
    refuseEntities(userData);
}

void onError(void* userData, xmlErrorPtr error)
{
    if (error != nullptr)
        withBuilder(userData, [&](CollectionBuilder& builder) { builder.noteError(*error); });
}

void ignoreGenericError(void*, const char*, ...)
{}

// Only the callbacks below are set: with no external-subset or entity resolver the parser never
// loads anything but the bytes it is given.
xmlSAXHandler makeSaxHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.ignorableWhitespace = onCharacters;
    handler.cdataBlock = onCharacters;
    handler.entityDecl = onEntityDeclaration;
    handler.unparsedEntityDecl = onUnparsedEntityDeclaration;
    handler.serror = onError;
    return handler;
}

void initialiseParser()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        registerWindows1252Decoder();
        registerCodePageDecoders();
    });
}

struct ContextDeleter
{
    void operator()(xmlParserCtxtPtr context) const
    {
        // The parser may have started a document of its own for a DOCTYPE; it is ours to free.
        if (context->myDoc != nullptr)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

// Where the parser pulls its bytes from: a file or bytes held in memory. A read failure is kept so
// that the reason reaches the user, not only the parser's "input error".
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fills `buffer` with up to `size` bytes; 0 at the end, -1 on a read failure.
    virtual int read(char* buffer, int size) = 0;
    std::string failure;
    std::size_t bytesRead = 0;
    bool reachedEnd = false;
};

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

int readFromSource(void* context, char* buffer, int size) noexcept
{
    auto& source = *static_cast<ByteSource*>(context);
    const int count = source.read(buffer, size);
    if (count > 0)
        source.bytesRead += static_cast<std::size_t>(count);
    else if (count == 0)
        source.reachedEnd = true;
    return count;
}

int keepSourceOpen(void*) noexcept
{
    return 0; // the source belongs to the reader, which closes it
}

std::string encodingNameOf(const xmlParserCtxt& context)
{
    // The name as the file declares it: a decoder registered with the parser carries it in capitals.
    if (context.input != nullptr && context.input->encoding != nullptr)
        return reinterpret_cast<const char*>(context.input->encoding);
    const auto* buffer = context.input != nullptr ? context.input->buf : nullptr;
    if (buffer != nullptr && buffer->encoder != nullptr && buffer->encoder->name != nullptr)
        return buffer->encoder->name;
    if (context.encoding != nullptr)
        return reinterpret_cast<const char*>(context.encoding);
    return "UTF-8";
}

// One parse that pulls the whole input through the parser's own reading and decoding: the bytes never
// sit in memory as a whole, and the parser sees every character exactly as the XML rules want it,
// with no chunk edges of ours in between.
CollectionReadResult parseFrom(ByteSource& source)
{
    initialiseParser();
    static const xmlSAXHandler handler = makeSaxHandler();
    // The parser takes the handler as a template; it does not keep our pointer.
    xmlSAXHandler saxHandler = handler;
    CollectionBuilder builder;
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlCreateIOParserCtxt(
        &saxHandler, &builder, readFromSource, keepSourceOpen, &source, XML_CHAR_ENCODING_NONE));
    if (!context)
        return {std::nullopt, source.failure.empty() ? "the parser could not be started" : source.failure};
    builder.context = context.get();
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);

    // Every outcome is checked on its own: the result, the well-formedness flags, the first fatal
    // error and the state of the input each miss cases that another one catches (an undecodable byte in the
    // middle of a file only shows as the input's error, an odd byte after the end of a UTF-16 file
    // only as bytes left undecoded).
    const int parsed = xmlParseDocument(context.get());
    if (builder.outOfMemory)
        throw std::bad_alloc();
    const auto* input = context->input;
    const auto* buffer = input != nullptr ? input->buf : nullptr;
    CollectionReadResult result;
    if (!source.failure.empty())
        result.problem = source.failure;
    else if (source.bytesRead == 0 && source.reachedEnd)
        result.problem = "The file is empty";
    else if (!builder.refusal.empty())
        result.problem = builder.refusal;
    else if (buffer != nullptr && buffer->error != 0)
        // The decoder runs ahead of the parser, so the line is where the parse stood.
        result.problem = "the file holds bytes that are not valid " + encodingNameOf(*context) +
                         " (near line " + std::to_string(input->line) + ")";
    else if (parsed != 0 || context->wellFormed == 0 || context->nsWellFormed == 0 ||
             !builder.firstFatalError.empty())
        result.problem = builder.reason();
    else if (!builder.sawDocumentElement)
        result.problem = "the file holds no document element";
    else if (!source.reachedEnd ||
             (buffer != nullptr && buffer->raw != nullptr && xmlBufUse(buffer->raw) > 0))
        result.problem = "the file ends with bytes that are not valid " + encodingNameOf(*context);
    else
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
    std::FILE* file = openNativeFile(text::toPath(path), "rb");
    if (file == nullptr)
        return {std::nullopt, "cannot open the file: " + std::generic_category().message(errno)};
    FileSource source(file);
    return parseFrom(source);
}

} // namespace tarnwick
