/*
 * Checks disc-ID files in stages: the bytes must decode as XML characters, then parse without
 * recovery, then show the expected elements. The first stage that fails supplies the reason, and
 * an empty string means that none did. The folder check puts each file with the right ending
 * through the same stages and joins the reasons, so its result is also empty when no name matches.
 */
#include "tests/support/strict_xml.h"

#include "fuzz/xml_text.h"
#include "tests/support/temp_folder.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace tarnwick::test {

namespace {

// libxml2 may report several errors for one text, and later ones often just follow from the first,
// so a message already held is kept.
void keepFirstError(void* context, xmlErrorPtr error)
{
    auto& message = *static_cast<std::string*>(context);
    if (message.empty() && error != nullptr && error->message != nullptr)
        message = error->message;
}

struct DocumentDeleter
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};

bool hasChildNamed(xmlNodePtr parent, const char* name)
{
    // Looks at direct children only; the type test skips comments and text nodes, such as the
    // whitespace between elements.
    for (auto* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(child->name), name) == 0)
            return true;
    }
    return false;
}

} // namespace

bool isStrictUtf8(std::string_view bytes)
{
    std::size_t rejected = 0;
    fuzzing::xmlCharactersOf(bytes, &rejected);
    return rejected == 0;
}

std::string problemOfDiscIdFile(std::string_view bytes)
{
    if (!isStrictUtf8(bytes))
        return "not strict UTF-8";
    std::string error;
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               xmlFreeParserCtxt);
    if (!context)
        return "the parser could not be started";
    // The handler stays registered after the parse and holds the address of a local string, so it
    // must be cleared before this function returns.
    xmlSetStructuredErrorFunc(&error, keepFirstError);
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!document || context->wellFormed == 0)
        return "not well-formed: " + error;
    auto* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || std::strcmp(reinterpret_cast<const char*>(root->name), "Disc") != 0)
        return "the document element is not Disc";
    if (!hasChildNamed(root, "Name") || !hasChildNamed(root, "ID"))
        return "Disc lacks Name or ID";
    return {};
}

std::string problemsOfDiscIdFiles(const std::filesystem::path& folder)
{
    constexpr std::string_view kEnding = ".dvdid.xml";
    std::string problems;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        const auto name = entry.path().filename().string();
        // The length test must come first: for a shorter name the subtraction would wrap round and
        // compare would throw. For "T1_1A.dvdid.xml", 15 characters long, the comparison starts at
        // 5.
        if (name.size() < kEnding.size() ||
            name.compare(name.size() - kEnding.size(), kEnding.size(), kEnding) != 0 ||
            !entry.is_regular_file())
            continue;
        if (const auto problem = problemOfDiscIdFile(readFile(entry.path())); !problem.empty())
            problems += entry.path().string() + ": " + problem + "\n";
    }
    return problems;
}

} // namespace tarnwick::test
