// Writes the installer's languages for packaging/tarnwick.nsi: for each language its MUI_LANGUAGE
// (NSIS's own texts) and the installer's own texts (win32/installer_texts.h) as LangStrings, taken
// from the same compiled-in catalogues as the programs' texts. Built with the build machine's compiler.
//   nsis_lang_strings OUTPUT.nsh CODE:NSIS_NAME:README ...   (English first: the fallback)
// README is the file name of the read-me in that language, which the last page offers to show.
#include "conversion/translation.h"
#include "win32/installer_texts.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// A text inside an NSIS string in double quotes: "$" and the quote escaped, line ends as CR LF.
std::string escaped(std::string_view text)
{
    std::string out;
    for (const auto c : text) {
        if (c == '$')
            out += "$$";
        else if (c == '"')
            out += "$\\\"";
        else if (c == '\n')
            out += "$\\r$\\n";
        else if (c == '\r')
            continue;
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: nsis_lang_strings OUTPUT.nsh CODE:NSIS_NAME:README ...\n";
        return 2;
    }
    std::string script = "\xEF\xBB\xBF; Made by packaging/nsis_lang_strings.cpp from translations/*.po\n";
    // Each read-me once, by name: the uninstaller removes what was installed and nothing else.
    std::vector<std::string> readmes;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto first = argument.find(':');
        const auto second = argument.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            std::cerr << "nsis_lang_strings: " << argument << " is not CODE:NSIS_NAME:README\n";
            return 2;
        }
        const auto code = argument.substr(0, first);
        const auto name = argument.substr(first + 1, second - first - 1);
        const auto readme = argument.substr(second + 1);
        i18n::useLanguage(code);
        if (i18n::currentLanguage() != code) {
            std::cerr << "nsis_lang_strings: this build has no catalogue for " << code << "\n";
            return 1;
        }
        std::string upper;
        for (const auto c : name)
            upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        const auto language = "${LANG_" + upper + "}";
        script += "\n!insertmacro MUI_LANGUAGE \"" + name + "\"\n";
        for (const auto& text : installer::kInstallerTexts) {
            // The values are NSIS's own notation and go in as they are; the text around them is escaped.
            const auto& v = text.values;
            script += "LangString " + std::string(text.name) + " " + language + " \"" +
                      i18n::format(escaped(i18n::tr(text.english)), {v[0], v[1], v[2], v[3]}) + "\"\n";
        }
        script += "LangString README_FILE " + language + " \"" + escaped(readme) + "\"\n";
        if (std::find(readmes.begin(), readmes.end(), readme) == readmes.end())
            readmes.push_back(readme);
    }
    script += "\n!macro InstallReadmes\n";
    for (const auto& readme : readmes)
        script += "    File \"${STAGE}\\" + readme + "\"\n";
    script += "!macroend\n!macro DeleteReadmes\n";
    for (const auto& readme : readmes)
        script += "    Delete \"$INSTDIR\\" + readme + "\"\n";
    script += "!macroend\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << script;
    file.close();
    if (!file) {
        std::cerr << "nsis_lang_strings: could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
