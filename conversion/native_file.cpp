#include "native_file.h"

#ifdef _WIN32
#include "text.h"
#include "windows_text.h"
#endif

#include <string>

namespace tarnwick {

std::FILE* openNativeFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    // The long form passes the 260-character limit that _wfopen keeps without it.
    const std::string narrowMode(mode);
    const std::wstring wideMode(narrowMode.begin(), narrowMode.end());
    return _wfopen(windows::longPath(text::fromPath(path)).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

} // namespace tarnwick
