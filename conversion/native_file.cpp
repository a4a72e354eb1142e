#include "native_file.h"

#include <string>

namespace tarnwick {

std::FILE* openNativeFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    const std::string narrowMode(mode);
    const std::wstring wideMode(narrowMode.begin(), narrowMode.end());
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

} // namespace tarnwick
