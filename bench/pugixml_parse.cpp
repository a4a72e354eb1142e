// tarnwick-pugixml-parse: the fastest parse available here, for the benchmark's stretch goal. It loads
// a UTF-8 export as a whole DOM and walks the titles and discs that a conversion reads.

#include <cstring>
#include <iostream>
#include <pugixml.hpp>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: tarnwick-pugixml-parse COLLECTION\n";
        return 2;
    }
    pugi::xml_document document;
    const auto result = document.load_file(argv[1]);
    if (!result) {
        std::cerr << "tarnwick-pugixml-parse: \"" << argv[1] << "\": " << result.description() << '\n';
        return 1;
    }
    std::size_t titles = 0;
    std::size_t identifiedSides = 0;
    for (const auto dvd : document.child("Collection").children("DVD")) {
        ++titles;
        for (const auto disc : dvd.child("Discs").children())
            for (const auto* side : {"DiscIDSideA", "DiscIDSideB"})
                identifiedSides += std::strlen(disc.child(side).text().get()) == 16 ? 1u : 0u;
    }
    std::cout << "titles=" << titles << " disc-id-sides=" << identifiedSides << '\n';
    return 0;
}
