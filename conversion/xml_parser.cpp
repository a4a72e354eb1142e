#include "conversion/xml_parser.h"

#include "conversion/text.h"
#include "conversion/translation.h"

#include <algorithm>
#include <cstring>
#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <memory>
#include <mutex>
#include <new>
#include <set>

namespace tarnwick::xml {

namespace {

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

void ignoreGenericError(void*, const char*, ...)
{}

void initialiseParser()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Counts what the parser pulls, so that an error can tell whether the parser had come to the end.
struct CountingInput
{
    ByteInput& input;
    std::size_t given = 0;
    bool ended = false;
};

int readInput(void* context, char* buffer, int size) noexcept
{
    auto& counting = *static_cast<CountingInput*>(context);
    if (counting.ended)
        return 0;
    const int count = counting.input.read(buffer, size);
    if (count > 0)
        counting.given += static_cast<std::size_t>(count);
    else
        counting.ended = true;
    return count;
}

int keepInputOpen(void*) noexcept
{
    return 0; // the input belongs to the caller
}

std::optional<std::size_t> bytesTakenBy(xmlParserCtxtPtr context)
{
    const long taken = xmlByteConsumed(context);
    if (taken < 0)
        return std::nullopt;
    return static_cast<std::size_t>(taken);
}

// The state of one parse, which every callback reaches through the parser's user data.
struct Parse
{
    Parse(DocumentEvents& events_, ByteInput& input_) : events(events_), input{input_} {}

    DocumentEvents& events;
    CountingInput input;
    xmlParserCtxtPtr context = nullptr;
    Outcome outcome;
    bool outOfMemory = false;
    // A huge lookup says nothing of where it happened; the errors after it do.
    bool lookupTooLongPending = false;

    void stop() { xmlStopParser(context); }

    template <typename Action>
    void guarded(Action action) noexcept
    {
        // The parser is C code that no exception may cross.
        try {
            action();
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            stop();
        }
    }

    Error errorOf(const xmlError& raw) const
    {
        Error error;
        error.line = raw.line;
        // The parser's own message stays as it words it; it has one for nearly every error.
        error.message =
            raw.message != nullptr ? std::string(raw.message) : std::string(i18n::tr("parse error"));
        // Some messages carry the offending text on a second line; an error is one line.
        std::replace(error.message.begin(), error.message.end(), '\n', ' ');
        while (!error.message.empty() && isBlank(error.message.back()))
            error.message.pop_back();
        const auto taken = bytesTakenBy(context);
        error.atEndOfInput = input.ended && (!taken || *taken >= input.given);
        error.bytesTaken = taken;
        error.bytesGiven = input.given;
        switch (raw.code) {
        case XML_ERR_DOCUMENT_EMPTY:
        case XML_ERR_DOCUMENT_START:
            error.kind = ErrorKind::NoDocument;
            break;
        case XML_ERR_NAME_TOO_LONG:
            error.kind = ErrorKind::NameTooLong;
            break;
        case XML_ERR_COMMENT_NOT_FINISHED:
            error.kind = ErrorKind::UnfinishedComment;
            break;
        case XML_ERR_CDATA_NOT_FINISHED:
            error.kind = ErrorKind::UnfinishedCdata;
            break;
        case XML_ERR_PI_NOT_FINISHED:
            error.kind = ErrorKind::UnfinishedPi;
            break;
        case XML_ERR_ATTRIBUTE_NOT_FINISHED:
            error.kind = ErrorKind::UnfinishedAttribute;
            break;
        case XML_ERR_INTERNAL_ERROR:
            // The parser's internal error past its lookup limit: nothing else of this code comes first
            // after that much input in one piece.
            if (input.given > XML_MAX_LOOKUP_LIMIT)
                error.kind = ErrorKind::LookupTooLong;
            break;
        default:
            break;
        }
        return error;
    }

    void noteError(const xmlError& raw)
    {
        if (raw.level < XML_ERR_ERROR)
            return;
        const bool fatal = raw.level == XML_ERR_FATAL;
        // The start tag that a huge lookup stood in fails to end, after an error or two of its own.
        if (fatal && lookupTooLongPending &&
            (raw.code == XML_ERR_GT_REQUIRED || raw.code == XML_ERR_ATTRIBUTE_WITHOUT_VALUE ||
             raw.code == XML_ERR_ATTRIBUTE_NOT_FINISHED || raw.code == XML_ERR_ATTRIBUTE_NOT_STARTED))
            outcome.firstFatal->insideStartTag = true;
        auto& kept = fatal ? outcome.firstFatal : outcome.firstError;
        if (kept)
            return;
        kept = errorOf(raw);
        if (fatal && kept->kind == ErrorKind::LookupTooLong)
            lookupTooLongPending = true;
    }
};

Parse& parseOf(void* userData)
{
    return *static_cast<Parse*>(userData);
}

std::string_view textOf(const xmlChar* text, int length)
{
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

std::string_view textOf(const xmlChar* text)
{
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

int lineOf(const Parse& parse)
{
    return xmlSAX2GetLineNumber(parse.context);
}

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int,
                    const xmlChar**, int, int, const xmlChar**)
{
    auto& parse = parseOf(userData);
    parse.guarded([&] {
        const ElementName name{textOf(localName), textOf(prefix), textOf(uri)};
        if (!parse.events.startElement(name, lineOf(parse)))
            parse.stop();
    });
}

void onEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& parse = parseOf(userData);
    parse.guarded([&] { parse.events.endElement(); });
}

void onCharacters(void* userData, const xmlChar* text, int length)
{
    auto& parse = parseOf(userData);
    parse.guarded([&] { parse.events.characters(textOf(text, length)); });
}

void onEntityDeclaration(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    auto& parse = parseOf(userData);
    parse.guarded([&] {
        if (!parse.events.entityDeclared(lineOf(parse)))
            parse.stop();
    });
}

void onUnparsedEntityDeclaration(void* userData, const xmlChar* name, const xmlChar*, const xmlChar*,
                                 const xmlChar*)
{
    onEntityDeclaration(userData, name, 0, nullptr, nullptr, nullptr);
}

// The parser asks for every entity that is none of XML's own before it looks for a declaration, and
// an undeclared one is no error of its own where an external document type might declare it: the
// reference would then lose its text without a word.
xmlEntityPtr onEntityReference(Parse& parse, const char* sign, const xmlChar* name)
{
    parse.guarded([&] {
        if (!parse.events.entityReferenced(std::string(sign) + std::string(textOf(name)) + ";",
                                           lineOf(parse)))
            parse.stop();
    });
    return nullptr;
}

xmlEntityPtr onGetEntity(void* userData, const xmlChar* name)
{
    return onEntityReference(parseOf(userData), "&", name);
}

xmlEntityPtr onGetParameterEntity(void* userData, const xmlChar* name)
{
    return onEntityReference(parseOf(userData), "%", name);
}

void onError(void* userData, xmlErrorPtr error)
{
    if (error == nullptr)
        return;
    // A validity error of the document type (a token twice in one enumeration) comes with the
    // parser's context in place of our data; the context holds our data in turn.
    if (userData != nullptr && userData == error->ctxt)
        userData = static_cast<xmlParserCtxtPtr>(error->ctxt)->userData;
    if (userData == nullptr)
        return;
    auto& parse = parseOf(userData);
    parse.guarded([&] { parse.noteError(*error); });
}

// Decoders report their failures outside the parse, through the thread's structured error handler.
void onDecoderError(void* userData, xmlErrorPtr error)
{
    if (error == nullptr || userData == nullptr)
        return;
    auto& parse = parseOf(userData);
    const bool decoder = error->domain == XML_FROM_I18N || error->code == XML_IO_ENCODER;
    if (decoder && !parse.outcome.decoderFailureLine)
        parse.outcome.decoderFailureLine = xmlSAX2GetLineNumber(parse.context);
}

// Only the callbacks below are set: with no external-subset or entity resolver the parser never
// loads anything but the bytes it is given, and with an entity lookup that finds nothing it expands
// no entity but XML's own.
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
    handler.getEntity = onGetEntity;
    handler.getParameterEntity = onGetParameterEntity;
    handler.serror = onError;
    return handler;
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

// The decoder errors of one parse reach it, and no other's.
class DecoderErrorsTo
{
public:
    explicit DecoderErrorsTo(Parse& parse) { xmlSetStructuredErrorFunc(&parse, onDecoderError); }
    ~DecoderErrorsTo() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    DecoderErrorsTo(const DecoderErrorsTo&) = delete;
    DecoderErrorsTo& operator=(const DecoderErrorsTo&) = delete;
};

} // namespace

Outcome parse(ByteInput& input, DocumentEvents& events)
{
    initialiseParser();
    static const xmlSAXHandler handler = makeSaxHandler();
    // The parser takes the handler as a template; it does not keep our pointer.
    xmlSAXHandler saxHandler = handler;
    Parse parse(events, input);
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlCreateIOParserCtxt(
        &saxHandler, &parse, readInput, keepInputOpen, &parse.input, XML_CHAR_ENCODING_NONE));
    if (!context)
        throw std::bad_alloc();
    parse.context = context.get();
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    {
        const DecoderErrorsTo decoderErrors(parse);
        const int result = xmlParseDocument(context.get());
        parse.outcome.wellFormed = result == 0 && context->wellFormed != 0 && context->nsWellFormed != 0 &&
                                   !parse.outcome.firstFatal;
    }
    if (parse.outOfMemory)
        throw std::bad_alloc();
    parse.outcome.bytesTaken = bytesTakenBy(context.get());
    parse.outcome.readToTheEnd = parse.input.ended;
    return parse.outcome;
}

std::size_t nameLengthLimit()
{
    return XML_MAX_NAME_LENGTH;
}

std::size_t textLengthLimit()
{
    return XML_MAX_TEXT_LENGTH;
}

std::size_t lookupLimit()
{
    return XML_MAX_LOOKUP_LIMIT;
}

void registerDecoder(const char* name, DecodeFunction decode)
{
    const std::lock_guard lock(registryMutex());
    static std::set<std::string> registered;
    if (!registered.insert(text::asciiUpper(name)).second)
        return;
    initialiseParser();
    // Creating a handler registers it with the parser for good.
    xmlNewCharEncodingHandler(name, decode, nullptr);
}

void addEncodingAlias(const char* name, const char* alias)
{
    const std::lock_guard lock(registryMutex());
    initialiseParser();
    xmlAddEncodingAlias(name, alias);
}

DecodeFunction replaceOwnDecoder(const char* name, DecodeFunction decode)
{
    const std::lock_guard lock(registryMutex());
    initialiseParser();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name);
    if (handler == nullptr)
        return nullptr;
    if (handler->input == nullptr || handler->input == decode) {
        // Not a table of the parser's own (a converter of the system's, which is the caller's to close).
        xmlCharEncCloseFunc(handler);
        return nullptr;
    }
    const DecodeFunction own = handler->input;
    handler->input = decode;
    return own;
}

DecoderAvailability decoderFor(const std::string& encodingName)
{
    initialiseParser();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encodingName.c_str());
    if (handler == nullptr)
        return DecoderAvailability::Unknown;
    // Whether it reads: a trial on text that every encoding that reads XML can hold.
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> in(xmlBufferCreate(), xmlBufferFree);
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> out(xmlBufferCreate(), xmlBufferFree);
    int converted = -1;
    if (in && out && xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>("<"), 1) == 0)
        converted = xmlCharEncInFunc(handler, out.get(), in.get());
    xmlCharEncCloseFunc(handler);
    return converted >= 0 ? DecoderAvailability::Available : DecoderAvailability::NotInput;
}

struct Decoder::Handles
{
    xmlCharEncodingHandlerPtr handler = nullptr;
    xmlBufferPtr in = nullptr;
    xmlBufferPtr out = nullptr;

    ~Handles()
    {
        if (out != nullptr)
            xmlBufferFree(out);
        if (in != nullptr)
            xmlBufferFree(in);
        if (handler != nullptr)
            xmlCharEncCloseFunc(handler);
    }
};

Decoder::Decoder(std::unique_ptr<Handles> handles) : handles_(std::move(handles))
{}

Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::open(const std::string& encodingName)
{
    if (decoderFor(encodingName) != DecoderAvailability::Available)
        return nullptr;
    auto handles = std::make_unique<Handles>();
    handles->handler = xmlFindCharEncodingHandler(encodingName.c_str());
    handles->in = xmlBufferCreate();
    handles->out = xmlBufferCreate();
    if (handles->handler == nullptr || handles->in == nullptr || handles->out == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<Decoder>(new Decoder(std::move(handles)));
}

namespace {

// The parser reports a decoder's failure to the thread's error handler, which during a parse is the
// parse's own: a look at the bytes is no failure of the parse.
class QuietErrors
{
public:
    QuietErrors() : handler_(xmlStructuredError), context_(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(nullptr, ignoreError);
    }
    ~QuietErrors() { xmlSetStructuredErrorFunc(context_, handler_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    static void ignoreError(void*, xmlErrorPtr) {}
    xmlStructuredErrorFunc handler_;
    void* context_;
};

} // namespace

Decoder::Result Decoder::decode(std::string_view in, std::string& out)
{
    // In pieces, so that the parser's buffers stay small.
    constexpr std::size_t kPiece = 16 * 1024;
    constexpr int kLongestCharacter = 8;
    const QuietErrors quiet;
    Handles& h = *handles_;
    Result result;
    while (result.taken < in.size()) {
        const std::size_t piece = std::min(kPiece, in.size() - result.taken);
        xmlBufferEmpty(h.in);
        if (xmlBufferAdd(h.in, reinterpret_cast<const xmlChar*>(in.data() + result.taken),
                         static_cast<int>(piece)) != 0)
            throw std::bad_alloc();
        while (xmlBufferLength(h.in) > 0) {
            const int before = xmlBufferLength(h.in);
            xmlBufferEmpty(h.out);
            const int converted = xmlCharEncInFunc(h.handler, h.out, h.in);
            out.append(reinterpret_cast<const char*>(xmlBufferContent(h.out)),
                       static_cast<std::size_t>(xmlBufferLength(h.out)));
            const int left = xmlBufferLength(h.in);
            result.taken += static_cast<std::size_t>(before - left);
            // A failure is answered when nothing before it is left to give.
            if (converted < 0) {
                result.stop = Stop::Invalid;
                return result;
            }
            if (left == before && xmlBufferLength(h.out) == 0) {
                // A decoder that takes nothing has the start of a character that the bytes after this
                // piece may complete, or it cannot go on (some answer a bad byte so).
                const bool more = result.taken + static_cast<std::size_t>(left) < in.size();
                if (more && left <= kLongestCharacter)
                    break;
                result.stop = !more && left <= kLongestCharacter ? Stop::Incomplete : Stop::Invalid;
                return result;
            }
        }
    }
    return result;
}

} // namespace tarnwick::xml
