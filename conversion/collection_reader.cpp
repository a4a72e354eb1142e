#include "conversion/collection_reader.h"

#include "conversion/checked_input.h"
#include "conversion/code_pages.h"
#include "conversion/encoding_names.h"
#include "conversion/fast_pass.h"
#include "conversion/native_file.h"
#include "conversion/text.h"
#include "conversion/translation.h"
#include "conversion/windows1252_decoder.h"
#include "conversion/xml_parser.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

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

// Real exports nest fewer than ten levels. A limit of our own, below the parser's, keeps the reason
// for a deep file ours and exact.
constexpr int kDeepestNesting = 256;

// A second look at a file in which a comment, a CDATA section or a processing instruction runs to the
// end: where it opens, and whether the end tag of the document element stands after it. The parser
// says only where it gave up, at the end of the file.
struct UnclosedOpening
{
    int line = 0;
    bool documentEndAfter = false;
};

class MarkupScanner
{
public:
    void feed(std::string_view text)
    {
        for (const char c : text)
            step(c);
    }

    std::optional<UnclosedOpening> unclosed(xml::ErrorKind kind) const
    {
        const bool open = (kind == xml::ErrorKind::UnfinishedComment && state_ == State::Comment) ||
                          (kind == xml::ErrorKind::UnfinishedCdata && state_ == State::Cdata) ||
                          (kind == xml::ErrorKind::UnfinishedPi && state_ == State::Pi);
        if (!open)
            return std::nullopt;
        return UnclosedOpening{openingLine_, documentEndAfter_};
    }

private:
    enum class State
    {
        Text,
        Markup, // after '<', until it shows what it opens
        Tag,
        Declaration,        // <!DOCTYPE ...> and its internal subset
        DeclarationComment, // a comment inside the internal subset
        Comment,
        Cdata,
        Pi,
    };

    bool recentEndsWith(std::string_view tail) const
    {
        return std::string_view(recent_.data(), recent_.size()).ends_with(tail);
    }

    void enter(State state)
    {
        state_ = state;
        sinceOpening_ = 0;
    }

    void step(char c)
    {
        if (c == '\n')
            ++line_;
        std::memmove(recent_.data(), recent_.data() + 1, recent_.size() - 1);
        recent_.back() = c;
        ++sinceOpening_;
        switch (state_) {
        case State::Text:
            if (c == '<') {
                state_ = State::Markup;
                markupLength_ = 1;
                openingLine_ = line_;
            }
            break;
        case State::Markup: {
            // What follows the '<' so far: never more than "<![CDATA[".
            ++markupLength_;
            const std::string_view markup(recent_.data() + recent_.size() - markupLength_, markupLength_);
            const auto isStartOf = [&](std::string_view opening) { return opening.starts_with(markup); };
            if (markup == "<!--") {
                enter(State::Comment);
            } else if (markup == "<![CDATA[") {
                enter(State::Cdata);
            } else if (markup == "<?") {
                enter(State::Pi);
            } else if (isStartOf("<!--") || isStartOf("<![CDATA[")) {
            } else {
                state_ = markup[1] == '!' ? State::Declaration : State::Tag;
                quote_ = 0;
                depth_ = 0;
                inQuotedOrTag(c);
            }
            break;
        }
        case State::Tag:
        case State::Declaration:
            inQuotedOrTag(c);
            break;
        case State::DeclarationComment:
            if (recentEndsWith("-->") && sinceOpening_ >= 3)
                state_ = State::Declaration;
            break;
        case State::Comment:
        case State::Cdata:
        case State::Pi: {
            const bool closed = state_ == State::Comment ? recentEndsWith("-->") && sinceOpening_ >= 3
                                : state_ == State::Cdata ? recentEndsWith("]]>") && sinceOpening_ >= 3
                                                         : recentEndsWith("?>") && sinceOpening_ >= 2;
            if (closed) {
                state_ = State::Text;
                documentEndAfter_ = false;
            } else if (recentEndsWith("</Collection")) {
                documentEndAfter_ = true;
            }
            break;
        }
        }
    }

    void inQuotedOrTag(char c)
    {
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (state_ == State::Declaration && c == '[') {
            ++depth_;
        } else if (state_ == State::Declaration && c == ']') {
            --depth_;
        } else if (state_ == State::Declaration && depth_ > 0 && recentEndsWith("<!--")) {
            state_ = State::DeclarationComment;
            sinceOpening_ = 0;
        } else if (c == '>' && depth_ <= 0) {
            state_ = State::Text;
        }
    }

    State state_ = State::Text;
    int line_ = 1;
    int openingLine_ = 1;
    std::size_t markupLength_ = 0;
    std::array<char, 16> recent_{}; // the last characters, the newest last
    std::size_t sinceOpening_ = 0;
    char quote_ = 0;
    int depth_ = 0;
    bool documentEndAfter_ = false;
};

std::optional<UnclosedOpening> findUnclosedOpening(ByteSource& source, const CheckedInput& input,
                                                   xml::ErrorKind kind)
{
    if (!source.restart())
        return std::nullopt;
    const auto decoder = xml::Decoder::open(input.decoderName());
    if (!decoder)
        return std::nullopt;
    MarkupScanner scanner;
    std::vector<char> buffer(64 * 1024);
    std::string bytes;
    std::string text;
    std::size_t skip = input.textStart();
    for (;;) {
        const int count = source.read(buffer.data(), static_cast<int>(buffer.size()));
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        const std::size_t skipped = std::min(skip, bytes.size());
        bytes.erase(0, skipped);
        skip -= skipped;
        text.clear();
        const auto decoded = decoder->decode(bytes, text);
        if (decoded.stop == xml::Decoder::Stop::Invalid)
            return std::nullopt;
        bytes.erase(0, decoded.taken);
        scanner.feed(text);
    }
    return scanner.unclosed(kind);
}

// The reasons for a construct that the parser found unfinished, one set for each kind, each a whole
// sentence so that a translation may word it freely.
struct UnfinishedTexts
{
    // For a construct that the second look can find the start of; nullptr for one it cannot.
    const char* neverClosed;
    const char* cutShortFrom;
    const char* cutShort;
    const char* tooLong;
};

constexpr UnfinishedTexts kUnfinishedComment{
    // Translators: %1 is a line number; in "...starts on line %2", %2 is another line number.
    i18n::translatable("line %1: a comment that starts here is never closed"),
    i18n::translatable(
        "line %1: the file ends inside a comment that starts on line %2: it has been cut short"),
    i18n::translatable("line %1: the file ends inside a comment: it has been cut short"),
    // Translators: %1 is the parser's limit (a count of characters), %2 a line number.
    i18n::translatable("a comment longer than %1 characters at line %2"),
};
constexpr UnfinishedTexts kUnfinishedCdata{
    i18n::translatable("line %1: a CDATA section that starts here is never closed"),
    i18n::translatable(
        "line %1: the file ends inside a CDATA section that starts on line %2: it has been cut short"),
    i18n::translatable("line %1: the file ends inside a CDATA section: it has been cut short"),
    i18n::translatable("a CDATA section longer than %1 characters at line %2"),
};
constexpr UnfinishedTexts kUnfinishedPi{
    i18n::translatable("line %1: a processing instruction that starts here is never closed"),
    i18n::translatable(
        "line %1: the file ends inside a processing instruction that starts on line %2: it has "
        "been cut short"),
    i18n::translatable("line %1: the file ends inside a processing instruction: it has been cut short"),
    i18n::translatable("a processing instruction longer than %1 characters at line %2"),
};
constexpr UnfinishedTexts kUnfinishedAttribute{
    nullptr,
    nullptr,
    i18n::translatable("line %1: the file ends inside an attribute value: it has been cut short"),
    i18n::translatable("an attribute value longer than %1 characters at line %2"),
};

constexpr const char* kMarkupTooLong =
    // Translators: %1 is the parser's limit (a count of characters), %2 a line number.
    i18n::translatable("a piece of markup longer than %1 characters at line %2");

// The parser's own words, after the line that it names.
std::string parserReason(const xml::Error& error)
{
    // Translators: %1 is a line number, %2 the XML parser's own reason, which stays in English.
    return i18n::format(i18n::tr("line %1: %2"), {std::to_string(error.line), error.message});
}

// Why the parser refused the file, in words a person reads.
std::string reasonOf(const xml::Error& error, const CheckedInput& input, ByteSource& source)
{
    const auto line = std::to_string(error.line);
    // An unfinished construct that the end of the file did not cut short ran past the parser's limit.
    // One that runs to the end is cut short only where the document does not end after its start.
    const auto unfinished = [&](const UnfinishedTexts& texts) {
        if (error.atEndOfInput) {
            const auto opening = findUnclosedOpening(source, input, error.kind);
            if (opening && texts.neverClosed != nullptr) {
                const auto start = std::to_string(opening->line);
                if (opening->documentEndAfter)
                    return i18n::format(i18n::tr(texts.neverClosed), {start});
                if (opening->line != error.line)
                    return i18n::format(i18n::tr(texts.cutShortFrom), {line, start});
            }
            return i18n::format(i18n::tr(texts.cutShort), {line});
        }
        if (input.bytesGiven() > xml::textLengthLimit())
            return i18n::format(i18n::tr(texts.tooLong), {i18n::number(xml::textLengthLimit()), line});
        return parserReason(error);
    };
    switch (error.kind) {
    case xml::ErrorKind::NoDocument:
        if (!input.startsWithMarkup())
            return std::string(
                i18n::tr("The file holds no XML: it is text or binary data, not an XML document"));
        return i18n::format(i18n::tr("line %1: the document ends before its first element"), {line});
    case xml::ErrorKind::NameTooLong:
        // Translators: %1 is the parser's limit (a count of characters), %2 a line number.
        return i18n::format(i18n::tr("a name longer than %1 characters at line %2"),
                            {i18n::number(xml::nameLengthLimit()), line});
    case xml::ErrorKind::UnfinishedComment:
        return unfinished(kUnfinishedComment);
    case xml::ErrorKind::UnfinishedCdata:
        return unfinished(kUnfinishedCdata);
    case xml::ErrorKind::UnfinishedPi:
        return unfinished(kUnfinishedPi);
    case xml::ErrorKind::UnfinishedAttribute:
        return unfinished(kUnfinishedAttribute);
    case xml::ErrorKind::LookupTooLong:
        return i18n::format(i18n::tr(error.insideStartTag ? kUnfinishedAttribute.tooLong : kMarkupTooLong),
                            {i18n::number(xml::lookupLimit()), line});
    case xml::ErrorKind::Other:
        break;
    }
    return parserReason(error);
}

// Follows the events of one document and keeps what a conversion needs.
class CollectionBuilder final : public xml::DocumentEvents
{
public:
    Collection collection;
    // Why the builder stopped the parse itself, if it did.
    std::string refusal;
    bool sawDocumentElement = false;

    bool startElement(const xml::ElementName& name, int line) override
    {
        ++depth_;
        if (depth_ > kDeepestNesting)
            // Translators: %1 is a count of levels, %2 a line number.
            return refuse(i18n::format(i18n::tr("elements nested more than %1 levels deep at line %2"),
                                       {std::to_string(kDeepestNesting), std::to_string(line)}));
        if (capture_ != Capture::None)
            return true; // text of nested elements belongs to the captured text
        // An export's elements are in no namespace: one in a namespace, by a prefix or by a default
        // namespace, is another vocabulary's element of the same name.
        const auto is = [&](std::string_view wanted) {
            return name.prefix.empty() && name.namespaceUri.empty() && name.localName == wanted;
        };
        switch (depth_) {
        case kCollectionDepth:
            sawDocumentElement = true;
            if (!is("Collection"))
                return refuse(wrongDocumentElement(name, line));
            break;
        case kTitleDepth:
            inTitle_ = is("DVD");
            if (inTitle_) {
                collection.addTitle();
                sawTitleText_ = sawDiscs_ = false;
            }
            break;
        case kTitleChildDepth:
            if (!inTitle_)
                break;
            if (!sawTitleText_ && is("Title")) {
                sawTitleText_ = true;
                startCapture(Capture::Title);
            } else if (!sawDiscs_ && is("Discs")) {
                sawDiscs_ = true;
                inDiscs_ = true;
            }
            break;
        case kDiscDepth:
            inDisc_ = inDiscs_;
            if (inDisc_) {
                collection.addDisc();
                sawSideA_ = sawSideB_ = false;
            }
            break;
        case kDiscChildDepth:
            if (!inDisc_)
                break;
            if (!sawSideA_ && is("DiscIDSideA")) {
                sawSideA_ = true;
                startCapture(Capture::SideA);
            } else if (!sawSideB_ && is("DiscIDSideB")) {
                sawSideB_ = true;
                startCapture(Capture::SideB);
            }
            break;
        default:
            break;
        }
        return true;
    }

    void endElement() override
    {
        if (capture_ != Capture::None && depth_ == captureDepth_) {
            trimXmlWhitespace(captured_);
            switch (capture_) {
            case Capture::Title:
                collection.setTitleText(captured_);
                break;
            case Capture::SideA:
                collection.setSideA(captured_);
                break;
            case Capture::SideB:
                collection.setSideB(captured_);
                break;
            case Capture::None:
                break;
            }
            capture_ = Capture::None;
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
        if (capture_ != Capture::None)
            captured_.append(text);
    }

    // Entities other than XML's own are refused outright: real exports have none, and refusing them
    // rules out expansion bombs, every way of pulling outside content in through an entity, and a
    // reference that an external document type would have to declare losing its text.
    bool entityDeclared(int line) override
    {
        return refuse(i18n::format(
            i18n::tr("line %1: the file declares entities, which a collection export never does"),
            {std::to_string(line)}));
    }

    bool entityReferenced(std::string_view reference, int line) override
    {
        // Translators: %1 is a line number, %2 the reference as the file writes it ("&nbsp;").
        return refuse(i18n::format(i18n::tr("line %1: the file refers to the entity %2, which is none of "
                                            "XML's own (&amp; &lt; &gt; &quot; &apos;): a collection export "
                                            "never uses another"),
                                   {std::to_string(line), text::quoted(reference)}));
    }

private:
    static std::string wrongDocumentElement(const xml::ElementName& name, int line)
    {
        std::string written(name.localName);
        if (!name.prefix.empty())
            written = std::string(name.prefix) + ":" + written;
        if (name.namespaceUri.empty())
            // Translators: %1 is a line number, %2 the name of the element.
            return i18n::format(i18n::tr("line %1: the document element is %2, not Collection"),
                                {std::to_string(line), text::quoted(written)});
        return i18n::format(
            // Translators: %1 is a line number, %2 the name of the element, %3 its namespace (a URI).
            i18n::tr("line %1: the document element is %2 in the namespace %3, not Collection"),
            {std::to_string(line), text::quoted(written), text::quoted(name.namespaceUri)});
    }

    bool refuse(std::string reason)
    {
        if (refusal.empty())
            refusal = std::move(reason);
        return false;
    }

    // The texts that the builder keeps, each gathered in captured_ until its element ends.
    enum class Capture
    {
        None,
        Title,
        SideA,
        SideB,
    };

    void startCapture(Capture target)
    {
        capture_ = target;
        captureDepth_ = depth_;
        captured_.clear();
    }

    int depth_ = 0;
    bool inTitle_ = false;
    bool inDiscs_ = false;
    bool inDisc_ = false;
    bool sawTitleText_ = false;
    bool sawDiscs_ = false;
    bool sawSideA_ = false;
    bool sawSideB_ = false;
    Capture capture_ = Capture::None;
    std::string captured_;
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

// The bytes of the four XML blanks.
constexpr std::string_view kBlankBytes = " \t\n\r";

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view bytes) : all_(bytes), bytes_(bytes) {}

    int read(char* buffer, int size) override
    {
        const auto count = std::min(bytes_.size(), static_cast<std::size_t>(size));
        if (count > 0)
            std::memcpy(buffer, bytes_.data(), count);
        bytes_.remove_prefix(count);
        return static_cast<int>(count);
    }

    bool restart() override
    {
        bytes_ = all_;
        return true;
    }

    bool mayEndAsADocument() override
    {
        const auto last = all_.find_last_not_of(kBlankBytes);
        return last != std::string_view::npos && all_[last] == '>';
    }

private:
    std::string_view all_;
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
            const auto reason = std::generic_category().message(errno);
            // Translators: %1 is the system's reason.
            failure = i18n::format(i18n::tr("cannot read the file: %1"), {reason});
            return -1;
        }
        return static_cast<int>(count);
    }

    bool mayEndAsADocument() override
    {
        // The end of the file, as far as a few KiB of blanks at its end let it be seen.
        constexpr long kTail = 4096;
        std::array<char, kTail> tail{};
        bool mayEnd = true;
        if (std::fseek(file_.get(), -kTail, SEEK_END) == 0 || std::fseek(file_.get(), 0, SEEK_SET) == 0) {
            const auto count = std::fread(tail.data(), 1, tail.size(), file_.get());
            if (!std::ferror(file_.get())) {
                const auto last = std::string_view(tail.data(), count).find_last_not_of(kBlankBytes);
                // All blanks: more of them may lie before, and the file may still end a document.
                mayEnd = last == std::string_view::npos ? count == tail.size() : tail[last] == '>';
            }
        }
        return restart() && mayEnd;
    }

    bool restart() override
    {
        // The same open file, so that the second reading reads what the first one did.
        std::clearerr(file_.get());
        if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
            // Translators: %1 is the system's reason.
            failure = i18n::format(i18n::tr("cannot read the file again: %1"),
                                   {std::generic_category().message(errno)});
            return false;
        }
        failure.clear();
        return true;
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
std::string problemOf(ByteSource& source, const CheckedInput& input, const CollectionBuilder& builder,
                      const xml::Outcome& outcome)
{
    if (!source.failure.empty())
        return source.failure;
    if (!builder.refusal.empty())
        return builder.refusal;
    const auto& fatal = outcome.firstFatal;
    if (fatal && fatal->kind == xml::ErrorKind::NoDocument) {
        const auto& stray = input.strayText();
        const auto& fault = input.fault();
        if (stray && (!fault || fault->line > stray->line)) {
            const auto line = std::to_string(stray->line);
            if (stray->text.empty())
                return i18n::format(
                    i18n::tr(
                        "line %1: the file holds text before its first element, where XML allows no text"),
                    {line});
            return i18n::format(
                // Translators: %1 is a line number, %2 the text as it stands in the file.
                i18n::tr("line %1: the file holds %2 before its first element, where XML allows no text"),
                {line, text::quoted(stray->text)});
        }
        if (!input.startsWithMarkup())
            return reasonOf(*fatal, input, source);
    }
    if (const auto& fault = input.fault(); fault && !(fatal && comesBefore(*fatal, *fault)))
        return fault->reason;
    if (outcome.decoderFailureLine)
        // The decoder runs ahead of the parser, so the line is where the parse stood.
        // Translators: %1 is the name of an encoding, %2 a line number.
        return i18n::format(i18n::tr("the file holds bytes that are not valid %1 (near line %2)"),
                            {input.encodingName(), std::to_string(*outcome.decoderFailureLine)});
    if (!outcome.wellFormed) {
        if (fatal)
            return reasonOf(*fatal, input, source);
        if (outcome.firstError)
            return reasonOf(*outcome.firstError, input, source);
        return std::string(i18n::tr("the file is not well-formed XML"));
    }
    if (!builder.sawDocumentElement)
        return std::string(i18n::tr("the file holds no document element"));
    if (!outcome.readToTheEnd || (outcome.bytesTaken && *outcome.bytesTaken < input.bytesGiven()))
        // Translators: %1 is the name of an encoding.
        return i18n::format(i18n::tr("the file ends with bytes that are not valid %1"),
                            {input.encodingName()});
    return {};
}

// One parse that pulls the whole input through the reader's checks and the parser's own reading and
// decoding: the bytes never sit in memory as a whole.
CollectionReadResult parseWithParser(ByteSource& source)
{
    registerDecoders();
    CheckedInput input(source);
    auto refusal = input.start();
    if (!source.failure.empty())
        return {std::nullopt, source.failure};
    if (input.isEmpty())
        return {std::nullopt, std::string(i18n::tr("The file is empty"))};
    if (!refusal.empty())
        return {std::nullopt, std::move(refusal)};
    CollectionBuilder builder;
    const auto outcome = xml::parse(input, builder);
    CollectionReadResult result;
    result.problem = problemOf(source, input, builder, outcome);
    if (result.problem.empty()) {
        builder.collection.finish();
        result.collection = std::move(builder.collection);
    }
    return result;
}

// Nearly every export is read by the fast pass alone; at its first doubt the file is read again by
// the parser, which decides and words every refusal.
CollectionReadResult parseFrom(ByteSource& source)
{
    // A file that cannot end as a document does (most often one cut short) would take the fast pass to
    // its end only for the doubt there: the parser reads it at once.
    if (!source.mayEndAsADocument()) {
        if (!source.failure.empty())
            return {std::nullopt, source.failure};
        return parseWithParser(source);
    }
    {
        CollectionBuilder builder;
        if (readInFastPass(source, builder) && builder.sawDocumentElement && builder.refusal.empty()) {
            builder.collection.finish();
            return {std::move(builder.collection), {}};
        }
    }
    if (!source.restart())
        return {std::nullopt, source.failure};
    return parseWithParser(source);
}

} // namespace

CollectionReadResult parseCollection(std::string_view bytes)
{
    MemorySource source(bytes);
    return parseFrom(source);
}

CollectionReadResult parseCollectionWithParser(std::string_view bytes)
{
    MemorySource source(bytes);
    return parseWithParser(source);
}

CollectionReadResult readCollectionFile(const std::string& path)
{
    auto opened = openRegularFileForReading(text::toPath(path));
    if (!opened.file)
        // Translators: %1 is the reason why, often the system's own.
        return {std::nullopt, i18n::format(i18n::tr("cannot open the file: %1"), {opened.problem})};
    FileSource source(opened.file.release());
    return parseFrom(source);
}

} // namespace tarnwick
