// Any title and disc identifier that the collection reader can produce: the file name holds no folder
// separator and is never "." or "..", and the disc-ID file parses back to the same Name and ID.
//
// The input is filtered to what the reader hands on (the collection reader fuzzer checks that it
// never gives anything else): valid UTF-8 of XML 1.0 characters, trimmed of XML whitespace. Layout:
// two bytes of disc number, one byte whose low bit picks the side, then the title, a NUL, and the
// identifier, cut or padded to the 16 characters that get a file.

#include "conversion/disc_id_file.h"
#include "conversion/text.h"
#include "fuzz/xml_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace {

using namespace tarnwick::fuzzing;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "disc-ID file broke its promise: %s\n", what);
        std::abort();
    }
}

struct DocumentDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::string contentOf(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

bool isNamed(const xmlNode* node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool isText(const xmlNode* node, const char* content)
{
    return node != nullptr && node->type == XML_TEXT_NODE && contentOf(node) == content;
}

void checkFileName(const std::string& title, tarnwick::DiscNumber discNumber, const char* side)
{
    const auto name = tarnwick::discIdFileName(title, discNumber, side);
    require(!name.empty() && name != "." && name != "..", "the file name names a file");
    require(name.find('/') == std::string::npos && name.find('\\') == std::string::npos,
            "the file name holds no folder separator on any platform");
    const auto path = tarnwick::text::toPath(name);
    require(!path.has_parent_path() && path.filename() == path, "the file name stays in its folder");
    const auto numbered =
        tarnwick::discIdFileNameOf(tarnwick::discIdBaseName(title, discNumber, side), 12345);
    for (const auto& fitting : {name, numbered}) {
        require(fitting.size() <= tarnwick::kLongestFileName,
                "the file name fits the file system, numbered or not");
        require(fitting.ends_with(".dvdid.xml"), "the file name keeps its ending");
    }
}

void checkDocument(const std::string& title, const std::u32string& discId)
{
    const auto formatted = tarnwick::formatDiscId(utf8Of(discId));
    require(formatted == utf8Of(discId.substr(0, 8)) + "|" + utf8Of(discId.substr(8)),
            "the identifier shows as two halves of eight characters");

    const auto bytes = tarnwick::discIdDocument(title, formatted);
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
    require(document != nullptr, "the file is well-formed XML");
    require(document->encoding != nullptr &&
                std::strcmp(reinterpret_cast<const char*>(document->encoding), "utf-8") == 0,
            "the file declares UTF-8");
    const xmlNode* root = xmlDocGetRootElement(document.get());
    require(isNamed(root, "Disc") && root->next == nullptr, "the root is Disc");
    // Reading turns each CR LF into LF.
    const xmlNode* node = root->children;
    require(isText(node, "\n  "), "an indent before Name");
    node = node->next;
    require(isNamed(node, "Name") && contentOf(node) == title, "Name reads back as the title");
    node = node->next;
    require(isText(node, "\n  "), "an indent before ID");
    node = node->next;
    require(isNamed(node, "ID") && contentOf(node) == formatted, "ID reads back as the identifier");
    node = node->next;
    require(isText(node, "\n") && node->next == nullptr, "a line break closes Disc");
}

void ignoreParserMessage(void*, const char*, ...)
{}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, ignoreParserMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeaderSize = 3;
    constexpr std::size_t kDiscIdLength = 16;
    if (size < kHeaderSize)
        return 0;
    const auto discNumber =
        static_cast<tarnwick::DiscNumber>(static_cast<std::uint16_t>(data[0] | (data[1] << 8)));
    const char* side = (data[2] & 1U) != 0 ? "B" : "A";
    const std::string_view rest(reinterpret_cast<const char*>(data + kHeaderSize), size - kHeaderSize);
    const auto split = rest.find('\0');

    const auto title = utf8Of(trimmed(xmlCharactersOf(rest.substr(0, split))));
    auto discId =
        split == std::string_view::npos ? std::u32string() : xmlCharactersOf(rest.substr(split + 1));
    discId = trimmed(discId.substr(0, kDiscIdLength));
    discId.resize(kDiscIdLength, U'0');

    checkFileName(title, discNumber, side);
    checkDocument(title, discId);
    return 0;
}
