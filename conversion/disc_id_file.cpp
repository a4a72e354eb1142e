#include "conversion/disc_id_file.h"

#include "conversion/file_system.h"
#include "conversion/text.h"

namespace tarnwick {

namespace {

constexpr std::size_t kDiscIdLength = 16;
constexpr std::size_t kDiscIdHalf = 8;

// Character data as the file holds it. A carriage return is written as a reference because a reader
// would otherwise turn it into a line feed, and the title must read back unchanged.
void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

bool isAsciiLetterIgnoringCase(char c, char upper)
{
    return c == upper || c == static_cast<char>(upper - 'A' + 'a');
}

bool startsWithIgnoringCase(std::string_view text, std::string_view upper)
{
    if (text.size() < upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (!isAsciiLetterIgnoringCase(text[i], upper[i]))
            return false;
    }
    return true;
}

// Whether Windows opens a device instead of a file for a name whose part before the first dot is
// `stem`: CON, PRN, AUX, NUL, and COM or LPT with one digit (Windows counts the superscripts 1 to 3 as
// digits there), in any case; blanks before the dot do not count.
bool namesWindowsDevice(std::string_view stem)
{
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    if (stem.size() == 3) {
        for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
            if (startsWithIgnoringCase(stem, device))
                return true;
        }
        return false;
    }
    if (!startsWithIgnoringCase(stem, "COM") && !startsWithIgnoringCase(stem, "LPT"))
        return false;
    const auto number = stem.substr(3);
    if (number.size() == 1)
        return number[0] >= '0' && number[0] <= '9';
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string withWindowsFileNameRules(std::string_view name)
{
    std::string safe;
    safe.reserve(name.size() + 1);
    for (const char c : name) {
        if (c == '|')
            continue;
        safe += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    // Checked on the cleaned name: a removed "|" can make "CO|N.x" a device name.
    if (namesWindowsDevice(std::string_view(safe).substr(0, safe.find('.'))))
        safe.insert(safe.begin(), '_');
    return safe;
}

std::string MakeSafeFileName(std::string_view text)
{
    // One pass does what replacing each character in turn does: no replacement produces a character
    // that a later replacement would touch.
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ':':
            safe += " -";
            break;
        case '?':
        case '\\':
        case '/':
        case '*':
        case '<':
        case '>':
            break;
        case '"':
            safe += '\'';
            break;
        default:
            safe += c;
        }
    }
    if constexpr (text::kFolderSeparator == '\\')
        return withWindowsFileNameRules(safe);
    return safe;
}

DiscIdBaseName discIdBaseName(std::string_view title, DiscNumber discNumber, std::string_view side)
{
    std::string disc(1, '_');
    disc += std::to_string(discNumber);
    disc += side;
    // Cleaned as one name: the Windows rules look at the name as a whole. The disc part comes out as it
    // went in (no rule touches "_", digits, "-" or a side letter), so it is split off again.
    auto name = MakeSafeFileName(std::string(title) + disc);
    if (!name.ends_with(disc))
        return {std::move(name), {}};
    name.resize(name.size() - disc.size());
    return {std::move(name), std::move(disc)};
}

std::string discIdFileName(std::string_view title, DiscNumber discNumber, std::string_view side)
{
    return discIdFileNameOf(discIdBaseName(title, discNumber, side));
}

std::string discIdFileNameOf(const DiscIdBaseName& baseName, unsigned number)
{
    auto tail = baseName.disc;
    if (number > 1)
        tail += " (" + std::to_string(number) + ")";
    tail += ".dvdid.xml";
    const auto room = kLongestFileName > tail.size() ? kLongestFileName - tail.size() : 0;
    std::string name(text::startWithin(baseName.title, room));
    name += tail;
    return name;
}

std::string formatDiscId(std::string_view discId)
{
    std::string formatted(text::firstCodePoints(discId, kDiscIdHalf));
    formatted += '|';
    formatted += text::lastCodePoints(discId, kDiscIdHalf);
    return formatted;
}

std::string discIdDocument(std::string_view title, std::string_view formattedDiscId)
{
    std::string document;
    document.reserve(96 + title.size() + formattedDiscId.size());
    document += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Disc>\r\n  ";
    if (title.empty()) {
        document += "<Name/>";
    } else {
        document += "<Name>";
        appendEscaped(document, title);
        document += "</Name>";
    }
    document += "\r\n  <ID>";
    appendEscaped(document, formattedDiscId);
    document += "</ID>\r\n</Disc>\r\n";
    return document;
}

std::string RunFiles::textOf(const Content& content)
{
    // No part holds a NUL (an XML text cannot, and a save refuses a name with one), so the parts stay
    // apart.
    std::string text(content.discId);
    text += '\0';
    text += content.side;
    text += '\0';
    text += content.title;
    return text;
}

const RunFiles::Written* RunFiles::ownFile(const FileIdentity& identity, const std::string& name)
{
    const auto found = written_.find(identity);
    if (found == written_.end())
        return nullptr;
    // An identity is unique only among the files that exist at one time: once a file of this run has
    // gone from where the run put it (a nested run or the user replaced it), the system may give its
    // identity to a new file. The file is still this run's own while its own name leads to it.
    const auto& written = found->second;
    const auto ownName = discIdFileNameOf(
        discIdBaseName(written.content.title, written.discNumber, std::string_view(&written.content.side, 1)),
        written.number);
    if (ownName != name && folder_.IdentityOf(ownName) != identity) {
        written_.erase(found);
        return nullptr;
    }
    return &written;
}

std::optional<WrittenSide> RunFiles::saveUnlessOwn(const DiscIdBaseName& baseName, unsigned number,
                                                   const std::string& bytes, const Content& content,
                                                   DiscNumber discNumber,
                                                   std::map<std::string, TakenBy>& taken)
{
    const auto name = discIdFileNameOf(baseName, number);
    // The file system decides which names lead to one file: only the identity of the file found under
    // a name tells whether this run wrote it.
    const Written* own = nullptr;
    const auto saved = folder_.SaveFileUnless(name, bytes, [&](const FileIdentity& identity) {
        own = ownFile(identity, name);
        return own != nullptr;
    });
    const bool numbered = number > 1;
    if (!saved) {
        if (own->content == content)
            return WrittenSide{SideOutcome::Repeated, name, numbered};
        return std::nullopt;
    }
    if (saved->outcome == SaveOutcome::Taken) {
        taken.emplace(name, saved->takenBy);
        return std::nullopt;
    }
    const Content kept{content.title, discIds_.keep(content.discId), content.side};
    written_.insert_or_assign(saved->identity, Written{kept, discNumber, number});
    auto outcome = SideOutcome::Created;
    switch (saved->outcome) {
    case SaveOutcome::Created:
    case SaveOutcome::Taken:
        break;
    case SaveOutcome::Replaced:
        outcome = SideOutcome::Replaced;
        break;
    case SaveOutcome::Unchanged:
        outcome = SideOutcome::Unchanged;
        break;
    }
    return WrittenSide{outcome, name, numbered};
}

WrittenSide RunFiles::save(std::string_view title, std::string_view discId, DiscNumber discNumber,
                           std::string_view side)
{
    const auto baseName = discIdBaseName(title, discNumber, side);
    const auto bytes = discIdDocument(title, formatDiscId(discId));
    const Content content{title, discId, side.empty() ? 'A' : side.front()};
    std::map<std::string, TakenBy> taken;
    if (auto written = saveUnlessOwn(baseName, 1, bytes, content, discNumber, taken))
        return *written;

    // The same bytes can only come from the same title, disc and side, so they can only sit under a
    // numbered name of this base name as spelt; the numbers that this run has found its own are not
    // tried again, which keeps a title listed many times from trying every number anew. The whole base
    // name is the key: two long titles cut to one name are numbered apart.
    auto& numbered = numbered_[baseName.text()];
    const auto text = textOf(content);
    if (const auto found = numbered.numberOfContent.find(text); found != numbered.numberOfContent.end()) {
        const auto name = discIdFileNameOf(baseName, found->second);
        if (const auto identity = folder_.IdentityOf(name)) {
            if (const auto* held = ownFile(*identity, name); held != nullptr && held->content == content)
                return {SideOutcome::Repeated, name, true, std::move(taken)};
        }
        numbered.numberOfContent.erase(found);
    }
    for (auto number = numbered.next;; ++number) {
        auto written = saveUnlessOwn(baseName, number, bytes, content, discNumber, taken);
        numbered.next = number + 1;
        if (!written)
            continue;
        if (written->outcome != SideOutcome::Repeated)
            numbered.numberOfContent.emplace(text, number);
        written->taken = std::move(taken);
        return *written;
    }
}

WrittenSide WriteDiscIdFile(RunFiles& files, std::string_view title, std::string_view discId,
                            DiscNumber discNumber, std::string_view side)
{
    if (discId.empty())
        return {SideOutcome::NoIdentifier, {}};
    if (text::codePointCount(discId) != kDiscIdLength)
        return {SideOutcome::PassedOver, {}};
    return files.save(title, discId, discNumber, side);
}

} // namespace tarnwick
