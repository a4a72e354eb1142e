// tarnwick-parse-only: the baseline for the benchmark. It reads a collection export through the same
// libxml2 SAX2 parser, pulling its input through a read callback, and the windows-1252 decoder of the
// collection reader, but does nothing per record. With --reader it runs the collection reader itself instead.

#include "conversion/collection_reader.h"
#include "conversion/windows1252_decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <libxml/parser.h>
#include <memory>
#include <string_view>

namespace {

// Counts start tags for the figure that parseAlone prints; an input of <a><b/></a> gives 2, since
// onEndElement adds nothing.
std::size_t elements = 0;

void onStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                    const xmlChar**)
{
    ++elements;
}
void onEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*)
{}
// Empty but still installed, so the parser makes the call for each run of text and its cost stays
// in the measured baseline.
void onCharacters(void*, const xmlChar*, int)
{}

int readFromFile(void* file, char* buffer, int size)
{
    const auto count = std::fread(buffer, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(file));
    // libxml2 takes 0 as the end of the input and a negative number as a read error. A short read
    // that meets an error still delivers its bytes; the next call that gets none returns -1.
    return count == 0 && std::ferror(static_cast<std::FILE*>(file)) ? -1 : static_cast<int>(count);
}

// libxml2 calls this when it is done with the input. The file belongs to the unique_ptr in
// parseAlone, so closing it here would close it twice.
int keepOpen(void*)
{
    return 0;
}

int parseAlone(const char* path)
{
    xmlInitParser();
    tarnwick::registerWindows1252Decoder();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        std::cerr << "tarnwick-parse-only: cannot open \"" << path << "\": " << std::strerror(errno) << '\n';
        return 1;
    }
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // Without this magic number libxml2 ignores the namespace-aware callbacks set below, and the
    // count would stay 0. The callbacks left null by the memset are skipped, so no tree is built.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.ignorableWhitespace = onCharacters;

    // Declared after the file, so it is destroyed first and the parser never outlives the stream
    // it reads from.
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
        xmlCreateIOParserCtxt(&handler, nullptr, readFromFile, keepOpen, file.get(), XML_CHAR_ENCODING_NONE),
        xmlFreeParserCtxt);
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    xmlParseDocument(context.get());
    // The parser's own verdict decides here, so a count from a document that broke off halfway is
    // not printed.
    if (context->wellFormed == 0) {
        std::cerr << "tarnwick-parse-only: \"" << path << "\" is not well-formed\n";
        return 1;
    }
    std::cout << "elements=" << elements << '\n';
    return 0;
}

int readWithTheReader(const char* path)
{
    const auto result = tarnwick::readCollectionFile(path);
    if (!result.collection) {
        std::cerr << "tarnwick-parse-only: \"" << path << "\": " << result.problem << '\n';
        return 1;
    }
    std::size_t discs = 0;
    for (const auto& title : result.collection->titles)
        discs += title.discs.size();
    std::cout << "titles=" << result.collection->titles.size() << " discs=" << discs << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--reader")
        return readWithTheReader(argv[2]);
    if (argc == 2)
        return parseAlone(argv[1]);
    std::cerr << "Usage: tarnwick-parse-only [--reader] COLLECTION\n";
    return 2;
}
