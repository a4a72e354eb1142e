#pragma once

#include <span>
#include <string_view>

namespace tarnwick::i18n {

// A language's catalogue as the build found it in translations/: its code and its .po text.
struct EmbeddedCatalogue
{
    std::string_view language;
    std::string_view text;
};

// Made by the build from translations/*.po (cmake/embed_catalogues.cmake).
std::span<const EmbeddedCatalogue> embeddedCatalogues();

} // namespace tarnwick::i18n
