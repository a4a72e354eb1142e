#include "conversion/user_path.h"

#include "conversion/folder_path.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/translation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "conversion/windows_text.h"
#endif

namespace tarnwick {

namespace {

constexpr bool kWindows = text::kFolderSeparator == '\\';

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

bool isSeparator(char c)
{
    return c == '/' || c == text::kFolderSeparator;
}

std::optional<int> hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// "%41" becomes "A"; a "%" without two hex digits stays as it is. A NUL would end the path early,
// so a text that holds "%00" is no local path.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hexValue(text[i + 1]);
            const auto low = hexValue(text[i + 2]);
            if (high && low) {
                const auto byte = static_cast<char>(*high * 16 + *low);
                if (byte == '\0')
                    return std::nullopt;
                decoded += byte;
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

// The local path of a "file://" URL; nothing when it has none. A URL of another host sets
// `otherHost` where that host is no share of the network.
std::optional<std::string> localPathOfFileUrl(std::string_view url, std::string& otherHost)
{
    constexpr std::string_view kScheme = "file://";
    auto rest = url.substr(kScheme.size());
    // The host part: empty or "localhost" is this machine.
    const auto hostEnd = rest.find('/');
    if (hostEnd == std::string_view::npos)
        return std::nullopt;
    const auto host = rest.substr(0, hostEnd);
    constexpr std::string_view kThisMachine = "localhost";
    const bool thisMachine =
        host.empty() || (host.size() == kThisMachine.size() && startsWithIgnoringCase(host, kThisMachine));
    // On Windows another host is a share of the network: "file://server/share/x" is
    // "\\server\share\x". Elsewhere it is another computer, and no path here leads there.
    if (!thisMachine && !kWindows) {
        otherHost = host;
        return std::nullopt;
    }
    if (!thisMachine)
        rest = url.substr(kScheme.size() - 2);
    else
        rest.remove_prefix(hostEnd);
    // A drive letter comes after the slash on Windows: "file:///C:/x" is "C:/x".
    if (kWindows && thisMachine && rest.size() >= 3 && rest[2] == ':')
        rest.remove_prefix(1);
    auto decoded = percentDecoded(rest);
    if (decoded && kWindows) {
        for (auto& c : *decoded)
            if (c == '/')
                c = text::kFolderSeparator;
    }
    return decoded;
}

// The environment variable that names the user's home folder.
constexpr const char* kHomeVariable = kWindows ? "USERPROFILE" : "HOME";

// "~" and a "file://" URL resolved; a URL of another computer sets `otherHost` and gives nothing.
std::optional<std::string> resolvedHomeAndUrl(std::string_view text, std::string_view homeFolder,
                                              std::string& otherHost)
{
    if (startsWithIgnoringCase(text, "file://")) {
        if (auto local = localPathOfFileUrl(text, otherHost))
            return local;
        if (!otherHost.empty())
            return std::nullopt;
        return std::string(text);
    }
    const bool homeAlone = text == "~";
    const bool belowHome = text.size() >= 2 && text[0] == '~' && isSeparator(text[1]);
    if ((homeAlone || belowHome) && homeFolder.empty()) {
        // Taken as it stands, "~/out" would be a folder named "~" in the working folder.
        throw ServiceError(
            // Translators: %1 is the quoted path, %2 the environment variable that names the home folder.
            i18n::format(i18n::tr("The path %1 starts with \"~\", which stands for the home folder, "
                                  "but no home folder is set (%2 is empty or not set)"),
                         {text::quoted(text), kHomeVariable}));
    }
    if (homeAlone || belowHome) {
        std::string resolved(homeFolder);
        // "~/x" with a home of "/" must not become "//x".
        if (belowHome && isSeparator(resolved.back()))
            resolved.pop_back();
        resolved += text.substr(1);
        return resolved;
    }
    return std::string(text);
}

std::string otherComputerReason(std::string_view host)
{
    return i18n::format(
        // Translators: %1 is the quoted name of the computer.
        i18n::tr("the URL names another computer (%1), and no path on this one leads to its files"),
        {text::quoted(host)});
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isDroppedAround(char c)
{
    return isLineBreak(c) || c == '\t';
}

// "%NAME%" replaced by the variable's value as Explorer does it: an unknown name, an empty one ("%%")
// and a lone "%" stay as typed.
std::string expandedVariables(std::string_view text, const PathSurroundings& surroundings)
{
    std::string expanded;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto open = text.find('%', at);
        const auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            expanded += text.substr(at);
            break;
        }
        expanded += text.substr(at, open - at);
        const std::string name(text.substr(open + 1, close - open - 1));
        const auto value =
            name.empty() || !surroundings.variable ? std::nullopt : surroundings.variable(name);
        if (value)
            expanded += *value;
        else
            expanded += text.substr(open, close - open + 1);
        at = close + 1;
    }
    return expanded;
}

// A relative path taken in the working folder. On Windows a path that starts with a separator, or a
// drive letter without one ("C:x"), is left to the system, which takes it on a drive of its choice; so
// is a text of blanks alone, which the system would read as the working folder itself.
std::string absolutePath(std::string path, const std::string& workingFolder)
{
    if (workingFolder.empty() || path.find_first_not_of(' ') == std::string::npos ||
        rootLength(path, kNativePathStyle) != 0 || (kWindows && path.size() >= 2 && path[1] == ':'))
        return path;
    std::string base = workingFolder;
    if (!isSeparator(base.back()))
        base += text::kFolderSeparator;
    return base + path;
}

} // namespace

std::string resolveUserPath(std::string_view text, std::string_view homeFolder)
{
    std::string otherHost;
    if (auto resolved = resolvedHomeAndUrl(text, homeFolder, otherHost))
        return *resolved;
    // Translators: %1 is the quoted path, %2 why it leads nowhere here.
    throw ServiceError(i18n::format(i18n::tr("The path %1 is no path on this computer: %2"),
                                    {text::quoted(text), otherComputerReason(otherHost)}));
}

std::string resolveUserPath(std::string_view text)
{
    return resolveUserPath(text, currentPathSurroundings().homeFolder);
}

PathSurroundings currentPathSurroundings()
{
    PathSurroundings surroundings;
    surroundings.variable = [](const std::string& name) -> std::optional<std::string> {
#ifdef _WIN32
        const wchar_t* value = _wgetenv(windows::toWide(name).c_str());
        if (value == nullptr)
            return std::nullopt;
        return windows::fromWide(value);
#else
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
#endif
    };
    if (auto home = surroundings.variable(kHomeVariable))
        surroundings.homeFolder = std::move(*home);
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    // A working folder that has gone leaves a relative path relative: the system then says why.
    if (!error)
        surroundings.workingFolder = text::fromPath(working);
    return surroundings;
}

TypedPath resolveTypedPath(std::string_view typed, const PathSurroundings& surroundings,
                           const std::function<bool(const std::string&)>& leadsToSomething, bool absolute)
{
    TypedPath result;
    std::size_t begin = 0;
    std::size_t end = typed.size();
    while (begin < end && isDroppedAround(typed[begin]))
        ++begin;
    while (end > begin && isDroppedAround(typed[end - 1]))
        --end;
    auto text = typed.substr(begin, end - begin);
    result.pathEnd = end;
    const auto finish = [&](std::string path) {
        result.path = absolute ? absolutePath(std::move(path), surroundings.workingFolder) : std::move(path);
        return result;
    };
    if (text.empty()) {
        result.problem = i18n::tr("it holds no path, only line breaks or tabs");
        return result;
    }
    if (std::find_if(text.begin(), text.end(), isLineBreak) != text.end()) {
        result.problem = i18n::tr("a path cannot hold a line break, and this one holds one");
        return result;
    }
    const bool quoted = text.size() >= 2 && text.front() == text.back() &&
                        (text.front() == '"' || (!kWindows && text.front() == '\''));
    if (quoted && (kWindows || !leadsToSomething(finish(std::string(text)).path))) {
        text = text.substr(1, text.size() - 2);
        --result.pathEnd;
    }
    const std::string expanded = kWindows ? expandedVariables(text, surroundings) : std::string(text);
    std::string otherHost;
    auto resolved = resolvedHomeAndUrl(expanded, surroundings.homeFolder, otherHost);
    if (!resolved) {
        result.problem = otherComputerReason(otherHost);
        return result;
    }
    return finish(std::move(*resolved));
}

} // namespace tarnwick
