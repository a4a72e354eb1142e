#include "collection_reader.h"

#include "native_file.h"
#include "text.h"
#include "windows1252.h"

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

// Follows the SAX events of one document and keeps what a conversion needs.
class CollectionBuilder
{
public:
    Collection collection;
    // Why the builder stopped the parse itself, if it did.
    std::string refusal;
    // The parser's first error, which says why a file is not well-formed.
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
        if (error.level < XML_ERR_ERROR || !firstError.empty())
            return;
        firstError =
            "line " + std::to_string(error.line) + ": " + (error.message ? error.message : "parse error");
        trimXmlWhitespace(firstError);
    }

private:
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

// One push parse: the bytes arrive in chunks, so a file is never held in memory as a whole.
class PushParse
{
public:
    PushParse(std::string_view firstBytes, const char* fileName)
    {
        initialiseParser();
        static const xmlSAXHandler handler = makeSaxHandler();
        // The parser takes the handler as a template; it does not keep our pointer.
        xmlSAXHandler saxHandler = handler;
        context_.reset(xmlCreatePushParserCtxt(&saxHandler, &builder_, firstBytes.data(),
                                               static_cast<int>(firstBytes.size()), fileName));
        if (context_) {
            builder_.context = context_.get();
            xmlCtxtUseOptions(context_.get(), XML_PARSE_NONET);
        }
    }

    bool push(std::string_view bytes, bool last)
    {
        if (!context_)
            return false;
        xmlParseChunk(context_.get(), bytes.data(), static_cast<int>(bytes.size()), last ? 1 : 0);
        return builder_.refusal.empty() && !builder_.outOfMemory && context_->wellFormed != 0 &&
               context_->disableSAX == 0;
    }

    CollectionReadResult finish()
    {
        if (builder_.outOfMemory)
            throw std::bad_alloc();
        CollectionReadResult result;
        if (!context_)
            result.problem = "the parser could not be started";
        else if (!builder_.refusal.empty())
            result.problem = builder_.refusal;
        else if (context_->wellFormed == 0 || context_->nsWellFormed == 0)
            result.problem =
                builder_.firstError.empty() ? "the file is not well-formed XML" : builder_.firstError;
        else if (!builder_.sawDocumentElement)
            result.problem = "the file holds no document element";
        else
            result.collection = std::move(builder_.collection);
        return result;
    }

private:
    CollectionBuilder builder_;
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context_;
};

// Chunks fit in an int, as the parser wants; this size keeps the pass through the file quick.
constexpr std::size_t kChunkSize = 256 * 1024;
// Enough for the parser to recognise the encoding from the first bytes.
constexpr std::size_t kEncodingProbeSize = 4;

} // namespace

CollectionReadResult parseCollection(std::string_view bytes)
{
    const auto probe = bytes.substr(0, kEncodingProbeSize);
    PushParse parse(probe, nullptr);
    bytes.remove_prefix(probe.size());
    while (bytes.size() > kChunkSize) {
        if (!parse.push(bytes.substr(0, kChunkSize), false))
            return parse.finish();
        bytes.remove_prefix(kChunkSize);
    }
    parse.push(bytes, true);
    return parse.finish();
}

CollectionReadResult readCollectionFile(const std::string& path)
{
    const FileHandle file(openNativeFile(text::toPath(path), "rb"));
    if (!file)
        return {std::nullopt, "cannot open the file: " + std::generic_category().message(errno)};

    std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    const auto readChunk = [&](std::size_t size) {
        const auto count = std::fread(buffer.get(), 1, size, file.get());
        return std::string_view(buffer.get(), count);
    };

    auto chunk = readChunk(kEncodingProbeSize);
    PushParse parse(chunk, nullptr);
    do {
        chunk = readChunk(kChunkSize);
        if (std::ferror(file.get()))
            return {std::nullopt, "cannot read the file: " + std::generic_category().message(errno)};
        if (!parse.push(chunk, chunk.empty()))
            break;
    } while (!chunk.empty());
    return parse.finish();
}

} // namespace tarnwick
