// Writes the design's picture, kept as XPM text, as an .ico of one opaque bitmap at its own size,
// from which the build takes the 16-colour picture of the Windows icon (icotool stores it with its
// 16-colour palette). Plain C++ without Qt, so that the Windows cross build makes it with the host
// compiler alone.
//   tarnwick_ico_from_xpm ICON.xpm OUT.ico
//
// It reads the XPM form that packaging/tarnwick.xpm keeps: quoted rows, one character per pixel,
// colours as "#RRGGBB".

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row from the top
};

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// The quoted strings of the XPM text, in order.
std::vector<std::string> quotedStrings(const std::string& text)
{
    std::vector<std::string> strings;
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        const auto end = text.find('"', at + 1);
        if (end == std::string::npos)
            fail("a quoted string is not closed");
        strings.push_back(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return strings;
}

Picture readXpm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    const auto strings = quotedStrings(text.str());
    if (strings.empty())
        fail(path + " holds no XPM values");

    Picture picture;
    int colourCount = 0;
    int charsPerPixel = 0;
    std::istringstream values(strings[0]);
    if (!(values >> picture.width >> picture.height >> colourCount >> charsPerPixel) || picture.width <= 0 ||
        picture.height <= 0 || picture.width > 128 || picture.height > 128 || charsPerPixel != 1)
        fail(path + ": the values line \"" + strings[0] + "\" is not WIDTH HEIGHT COLOURS 1");
    if (strings.size() != static_cast<std::size_t>(1 + colourCount + picture.height))
        fail(path + ": expected " + std::to_string(colourCount) + " colours and " +
             std::to_string(picture.height) + " rows");

    std::map<char, std::uint32_t> colours;
    for (int i = 1; i <= colourCount; ++i) {
        const auto& entry = strings[static_cast<std::size_t>(i)];
        const auto hash = entry.find(" c #");
        if (entry.empty() || hash != 1 || entry.size() != 11)
            fail(path + ": the colour \"" + entry + "\" is not \"X c #RRGGBB\"");
        colours[entry[0]] = static_cast<std::uint32_t>(std::stoul(entry.substr(5), nullptr, 16));
    }
    for (int row = 0; row < picture.height; ++row) {
        const auto& line = strings[static_cast<std::size_t>(1 + colourCount + row)];
        if (line.size() != static_cast<std::size_t>(picture.width))
            fail(path + ": row " + std::to_string(row + 1) + " is not " + std::to_string(picture.width) +
                 " pixels wide");
        for (const char key : line) {
            const auto colour = colours.find(key);
            if (colour == colours.end())
                fail(path + ": row " + std::to_string(row + 1) + " uses the undefined colour '" + key + "'");
            picture.pixels.push_back(colour->second);
        }
    }
    return picture;
}

void putLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFFu));
}

// One icon image: BITMAPINFOHEADER, the pixels bottom-up as BGRA, then the all-zero AND mask.
std::vector<unsigned char> iconImage(const Picture& picture, int size)
{
    std::vector<unsigned char> image;
    const auto side = static_cast<std::uint32_t>(size);
    const auto maskRowBytes = ((side + 31) / 32) * 4;
    putLittleEndian(image, 40, 4);       // biSize
    putLittleEndian(image, side, 4);     // biWidth
    putLittleEndian(image, 2 * side, 4); // biHeight: the colour bitmap and the mask
    putLittleEndian(image, 1, 2);        // biPlanes
    putLittleEndian(image, 32, 2);       // biBitCount
    putLittleEndian(image, 0, 4);        // biCompression: BI_RGB
    putLittleEndian(image, side * side * 4 + maskRowBytes * side, 4);
    for (int i = 0; i < 4; ++i)
        putLittleEndian(image, 0, 4); // resolution and palette: none
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const auto rgb = picture.pixels[static_cast<std::size_t>(
                (y * picture.height / size) * picture.width + x * picture.width / size)];
            putLittleEndian(image, rgb | 0xFF000000u, 4);
        }
    }
    image.insert(image.end(), maskRowBytes * side, 0);
    return image;
}

void writeIco(const Picture& picture, const std::string& path)
{
    if (picture.width != picture.height)
        fail("the icon picture is not square");
    const std::array<int, 1> sizes{picture.width};
    std::vector<std::vector<unsigned char>> images;
    for (const int size : sizes)
        images.push_back(iconImage(picture, size));

    std::vector<unsigned char> out;
    putLittleEndian(out, 0, 2); // reserved
    putLittleEndian(out, 1, 2); // an icon
    putLittleEndian(out, static_cast<std::uint32_t>(images.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<unsigned char>(sizes[i] == 256 ? 0 : sizes[i])); // 0 stands for 256
        out.push_back(static_cast<unsigned char>(sizes[i] == 256 ? 0 : sizes[i]));
        out.push_back(0);            // no palette
        out.push_back(0);            // reserved
        putLittleEndian(out, 1, 2);  // planes
        putLittleEndian(out, 32, 2); // bits per pixel
        putLittleEndian(out, static_cast<std::uint32_t>(images[i].size()), 4);
        putLittleEndian(out, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file)
        fail("cannot write " + path);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarnwick_ico_from_xpm ICON.xpm OUT.ico\n");
        return 2;
    }
    try {
        writeIco(readXpm(argv[1]), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarnwick_ico_from_xpm: %s\n", error.what());
        return 1;
    }
    return 0;
}
