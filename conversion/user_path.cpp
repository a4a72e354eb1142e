#include "conversion/user_path.h"

#include "conversion/service_error.h"
#include "conversion/text.h"

#include <cstdlib>
#include <optional>

namespace tarnwick {

namespace {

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

std::optional<std::string> localPathOfFileUrl(std::string_view url)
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
    constexpr bool kWindows = text::kFolderSeparator == '\\';
    // On Windows another host is a share of the network: "file://server/share/x" is
    // "\\server\share\x". Elsewhere it is no local path.
    if (!thisMachine && !kWindows)
        return std::nullopt;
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
constexpr const char* kHomeVariable = text::kFolderSeparator == '\\' ? "USERPROFILE" : "HOME";

} // namespace

std::string resolveUserPath(std::string_view text, std::string_view homeFolder)
{
    if (startsWithIgnoringCase(text, "file://")) {
        if (auto local = localPathOfFileUrl(text))
            return *local;
        return std::string(text);
    }
    const bool homeAlone = text == "~";
    const bool belowHome = text.size() >= 2 && text[0] == '~' && isSeparator(text[1]);
    if ((homeAlone || belowHome) && homeFolder.empty()) {
        // Taken as it stands, "~/out" would be a folder named "~" in the working folder.
        throw ServiceError(
            "The path " + text::quoted(text) +
            " starts with \"~\", which stands for the home folder, but no home folder is set (" +
            kHomeVariable + " is empty or not set)");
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

std::string resolveUserPath(std::string_view text)
{
    const char* home = std::getenv(kHomeVariable);
    return resolveUserPath(text, home ? std::string_view(home) : std::string_view());
}

} // namespace tarnwick
