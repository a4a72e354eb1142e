/*
 * Keeps one table of the encodings that the program knows and answers three questions from it:
 * which encoding a label names, why a label is refused, and which names the parser must learn.
 * Labels are compared with ASCII letter case aside and nothing else, so each spelling with another
 * hyphen or underscore needs its own alias. The refusal goes by the table and the system's code
 * pages, while the registration goes by the decoder column of the platform. The table is constant
 * and lives as long as the program, so pointers into it stay valid; the one changing state is the
 * flag that lets the registration run once.
 */
#include "conversion/encoding_names.h"

#include "conversion/code_pages.h"
#include "conversion/translation.h"
#include "conversion/xml_parser.h"

#include <mutex>

namespace tarnwick {

namespace {

// An ordinary constant rather than an #ifdef at the place of use, so that both builds compile the
// same choice between the two decoder columns.
constexpr bool kWindows =
#ifdef _WIN32
    true;
#else
    false;
#endif

using Family = EncodingFamily;

// "UTF8" has to be listed although the row is named "UTF-8": the comparison folds letter case but
// does not skip the hyphen. A spelling that differs from the row's name in case alone needs no
// entry.
constexpr const char* kUtf8[] = {"UTF8", "csUTF8", "unicode-1-1-utf-8", "unicode-2-0-utf-8",
                                 "x-unicode20utf8"};
// The reader tells UTF-16 by its bytes; the parser takes these names as they are.
constexpr const char* kUtf16[] = {"UTF16", "UCS-2", "UCS2", "ISO-10646-UCS-2", "csUnicode"};
constexpr const char* kAscii[] = {"ASCII", "ANSI_X3.4-1968", "iso-ir-6", "ANSI_X3.4-1986", "ISO646-US",
                                  "us",    "IBM367",         "cp367",    "csASCII"};
constexpr const char* kLatin1[] = {"iso-ir-100", "ISO_8859-1",  "latin1",    "l1",      "IBM819",
                                   "CP819",      "csISOLatin1", "ISO8859-1", "latin-1", "ISO-LATIN-1"};
constexpr const char* kLatin2[] = {"iso-ir-101", "ISO_8859-2", "latin2", "l2", "csISOLatin2", "ISO8859-2"};
constexpr const char* kLatin3[] = {"iso-ir-109", "ISO_8859-3", "latin3", "l3", "csISOLatin3", "ISO8859-3"};
constexpr const char* kLatin4[] = {"iso-ir-110", "ISO_8859-4", "latin4", "l4", "csISOLatin4", "ISO8859-4"};
constexpr const char* kCyrillic[] = {"iso-ir-144", "ISO_8859-5", "cyrillic", "csISOLatinCyrillic",
                                     "ISO8859-5"};
constexpr const char* kArabic[] = {"iso-ir-127", "ISO_8859-6",       "ECMA-114", "ASMO-708",
                                   "arabic",     "csISOLatinArabic", "ISO8859-6"};
constexpr const char* kGreek[] = {"iso-ir-126", "ISO_8859-7", "ELOT_928",        "ECMA-118",
                                  "greek",      "greek8",     "csISOLatinGreek", "ISO8859-7"};
constexpr const char* kHebrew[] = {"iso-ir-138", "ISO_8859-8", "hebrew", "csISOLatinHebrew", "ISO8859-8"};
// From here on the Latin number and the part number differ: latin5 is ISO-8859-9, latin6 is
// ISO-8859-10, latin7 is ISO-8859-13, and latin8 to latin10 are ISO-8859-14 to 16. An alias put in
// the list of the part with the same number would decode to wrong letters.
constexpr const char* kLatin5[] = {"iso-ir-148", "ISO_8859-9", "latin5", "l5", "csISOLatin5", "ISO8859-9"};
constexpr const char* kLatin6[] = {"iso-ir-157", "ISO_8859-10", "latin6", "l6", "csISOLatin6", "ISO8859-10"};
constexpr const char* kThai[] = {"ISO_8859-11", "ISO8859-11"};
constexpr const char* kLatin7[] = {"ISO_8859-13", "csISO885913", "latin7", "l7", "ISO8859-13"};
constexpr const char* kLatin8[] = {"iso-ir-199", "ISO_8859-14", "latin8",    "iso-celtic",
                                   "l8",         "csISO885914", "ISO8859-14"};
constexpr const char* kLatin9[] = {"ISO_8859-15", "Latin-9", "latin9", "csISO885915", "ISO8859-15"};
constexpr const char* kLatin10[] = {"iso-ir-226", "ISO_8859-16", "latin10",
                                    "l10",        "csISO885916", "ISO8859-16"};
constexpr const char* k874[] = {"cp874", "x-cp874", "csWindows874"};
constexpr const char* k1250[] = {"cp1250", "x-cp1250", "csWindows1250"};
constexpr const char* k1251[] = {"cp1251", "x-cp1251", "csWindows1251"};
constexpr const char* k1252[] = {"cp1252", "x-cp1252", "csWindows1252"};
constexpr const char* k1253[] = {"cp1253", "x-cp1253", "csWindows1253"};
constexpr const char* k1254[] = {"cp1254", "x-cp1254", "csWindows1254"};
constexpr const char* k1255[] = {"cp1255", "x-cp1255", "csWindows1255"};
constexpr const char* k1256[] = {"cp1256", "x-cp1256", "csWindows1256"};
constexpr const char* k1257[] = {"cp1257", "x-cp1257", "csWindows1257"};
constexpr const char* k1258[] = {"cp1258", "x-cp1258", "csWindows1258"};
constexpr const char* kKoi8R[] = {"koi8r", "csKOI8R", "koi8"};
constexpr const char* kKoi8U[] = {"koi8u", "csKOI8U"};
constexpr const char* kShiftJis[] = {"MS_Kanji", "csShiftJIS", "SJIS", "Shift-JIS", "x-sjis"};
// Kept apart from the Shift_JIS names: both rows give code page 932, but each names its own
// decoder, so moving a label between the two lists changes the decoder that it gets.
constexpr const char* kCp932[] = {"Windows-31J", "csWindows31J", "MS932", "windows-932", "x-ms-cp932"};
constexpr const char* kEucJp[] = {"Extended_UNIX_Code_Packed_Format_for_Japanese", "csEUCPkdFmtJapanese",
                                  "eucJP", "x-euc-jp"};
constexpr const char* kGb2312[] = {"csGB2312", "EUC-CN", "eucCN", "CN-GB", "x-euc-cn"};
// The names built on 936 belong here and not to GB2312, although that row gives code page 936 as
// well.
constexpr const char* kGbk[] = {"CP936", "MS936", "windows-936", "csGBK", "x-gbk"};
constexpr const char* kGb18030[] = {"csGB18030"};
constexpr const char* kBig5[] = {"csBig5", "Big-5", "cp950", "cn-big5", "x-x-big5", "windows-950"};
constexpr const char* kEucKr[] = {"csEUCKR", "eucKR"};
// The name that Windows gives code page 949, and the registry's names of the character set it extends.
constexpr const char* kCp949[] = {
    "UHC",      "windows-949", "x-windows-949", "MS949",      "ks_c_5601-1987", "KS_C_5601-1989",
    "KSC_5601", "KSC5601",     "korean",        "iso-ir-149", "csKSC56011987"};
// Names of an encoding that is refused are listed all the same, so that the refusal can say what
// the label stands for instead of calling it unknown.
constexpr const char* kEucTw[] = {"csEUCTW", "eucTW"};
constexpr const char* kViscii[] = {"csVISCII"};

// The columns are name, Linux decoder, Windows decoder, code page, family and aliases. The search
// takes the first row that matches, so a label must stand in one row only; a second row with the
// same label would never be found by it, yet would still register it for its own decoder.
const Encoding kEncodings[] = {
    {"UTF-8", "UTF-8", "UTF-8", 65001, Family::Utf8, kUtf8},
    {"UTF-16", "UTF-16", "UTF-16", 1200, Family::Utf16, kUtf16},
    {"UTF-16LE", "UTF-16LE", "UTF-16LE", 1200, Family::Utf16, {}},
    {"UTF-16BE", "UTF-16BE", "UTF-16BE", 1201, Family::Utf16, {}},
    {"US-ASCII", "US-ASCII", "US-ASCII", 20127, Family::Ascii, kAscii},
    {"ISO-8859-1", "ISO-8859-1", "ISO-8859-1", 28591, Family::SingleByte, kLatin1},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2", 0, Family::SingleByte, kLatin2},
    {"ISO-8859-3", "ISO-8859-3", "ISO-8859-3", 0, Family::SingleByte, kLatin3},
    {"ISO-8859-4", "ISO-8859-4", "ISO-8859-4", 0, Family::SingleByte, kLatin4},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5", 0, Family::SingleByte, kCyrillic},
    {"ISO-8859-6", "ISO-8859-6", "ISO-8859-6", 0, Family::SingleByte, kArabic},
    {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7", 0, Family::SingleByte, kGreek},
    {"ISO-8859-8", "ISO-8859-8", "ISO-8859-8", 0, Family::SingleByte, kHebrew},
    {"ISO-8859-9", "ISO-8859-9", "ISO-8859-9", 0, Family::SingleByte, kLatin5},
    {"ISO-8859-10", "ISO-8859-10", "ISO-8859-10", 0, Family::SingleByte, kLatin6},
    {"ISO-8859-11", "ISO-8859-11", "ISO-8859-11", 0, Family::SingleByte, kThai},
    {"ISO-8859-13", "ISO-8859-13", "ISO-8859-13", 0, Family::SingleByte, kLatin7},
    {"ISO-8859-14", "ISO-8859-14", "ISO-8859-14", 0, Family::SingleByte, kLatin8},
    {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15", 0, Family::SingleByte, kLatin9},
    {"ISO-8859-16", "ISO-8859-16", "ISO-8859-16", 0, Family::SingleByte, kLatin10},
    {"windows-874", "WINDOWS-874", "windows-874", 874, Family::Other, k874},
    {"windows-1250", "WINDOWS-1250", "windows-1250", 1250, Family::SingleByte, k1250},
    {"windows-1251", "WINDOWS-1251", "windows-1251", 1251, Family::SingleByte, k1251},
    // Our own decoder on both, as the reader of exports that are mostly written in it.
    {"windows-1252", "windows-1252", "windows-1252", 1252, Family::SingleByte, k1252},
    {"windows-1253", "WINDOWS-1253", "windows-1253", 1253, Family::SingleByte, k1253},
    {"windows-1254", "WINDOWS-1254", "windows-1254", 1254, Family::SingleByte, k1254},
    {"windows-1255", "WINDOWS-1255", "windows-1255", 1255, Family::SingleByte, k1255},
    {"windows-1256", "WINDOWS-1256", "windows-1256", 1256, Family::SingleByte, k1256},
    {"windows-1257", "WINDOWS-1257", "windows-1257", 1257, Family::SingleByte, k1257},
    {"windows-1258", "WINDOWS-1258", "windows-1258", 1258, Family::SingleByte, k1258},
    {"KOI8-R", "KOI8-R", "KOI8-R", 20866, Family::Other, kKoi8R},
    {"KOI8-U", "KOI8-U", "KOI8-U", 21866, Family::Other, kKoi8U},
    {"Shift_JIS", "SHIFT_JIS", "Shift_JIS", 932, Family::Other, kShiftJis},
    {"CP932", "CP932", "CP932", 932, Family::Other, kCp932},
    {"EUC-JP", "EUC-JP", "EUC-JP", 20932, Family::Other, kEucJp},
    {"GB2312", "GB2312", "GB2312", 936, Family::Other, kGb2312},
    {"GBK", "GBK", "GBK", 936, Family::Other, kGbk},
    {"GB18030", "GB18030", "GB18030", 54936, Family::Other, kGb18030},
    {"Big5", "BIG5", "Big5", 950, Family::Other, kBig5},
    {"EUC-KR", "EUC-KR", "EUC-KR", 949, Family::Other, kEucKr},
    {"CP949", "CP949", "CP949", 949, Family::Other, kCp949},
    // glibc reads these, Windows has no code page for them.
    {"EUC-TW", "EUC-TW", nullptr, 0, Family::Other, kEucTw},
    {"VISCII", "VISCII", nullptr, 0, Family::Other, kViscii},
};

// Folds A to Z only and does not depend on the locale; digits, punctuation and bytes from 0x80 up
// come back unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares whole labels, so a prefix is no match: "latin1" and "latin10" differ in size and are
// told apart before any byte is read.
bool sameLabel(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

std::span<const Encoding> encodingTable()
{
    return kEncodings;
}

// Tries each row's name and then its aliases, in table order. "X-CP1250" passes over the name
// windows-1250, matches the alias "x-cp1250" and yields that row. The pointer refers to the table
// itself, so the caller must not free it.
const Encoding* findEncoding(std::string_view label)
{
    for (const auto& encoding : kEncodings) {
        if (sameLabel(label, encoding.name))
            return &encoding;
        for (const char* alias : encoding.aliases)
            if (sameLabel(label, alias))
                return &encoding;
    }
    return nullptr;
}

// Tests in turn for an unknown label, an encoding without a Windows decoder and a code page that
// the system lacks; the first that applies gives the message. The alias and plain cases are whole
// sentences of their own, so that a translation need not be pieced together.
std::string encodingRefusal(std::string_view label)
{
    // Appended piece by piece: GCC 12 at -O3 takes a chain of + on a literal for an overlapping copy.
    std::string quoted(1, '"');
    quoted.append(label);
    quoted += '"';
    const auto* encoding = findEncoding(label);
    if (encoding == nullptr)
        return i18n::format(
            // Translators: %1 is the label that the declaration names, in quotes.
            i18n::tr("line 1: the XML declaration names the encoding %1, which this program does "
                     "not know: correct the declaration, or save the file as UTF-8"),
            {quoted});
    // An alias is followed by the name that it stands for.
    const bool alias = !sameLabel(label, encoding->name);
    // Tests the Windows column on every platform, which is what makes a Linux build refuse EUC-TW
    // although it has a decoder for it. It must come before the code page test: these rows hold
    // code page 0, which that test lets pass as readable.
    if (encoding->windowsDecoder == nullptr) {
        if (alias)
            return i18n::format(
                // Translators: %1 is the label that the declaration names, in quotes; %2 the encoding's name.
                i18n::tr("line 1: the XML declaration names the encoding %1 (%2), for which "
                         "Windows has no code page, so that no build of this program reads it: "
                         "save the file as UTF-8"),
                {quoted, encoding->name});
        return i18n::format(
            i18n::tr("line 1: the XML declaration names the encoding %1, for which Windows has no "
                     "code page, so that no build of this program reads it: save the file as "
                     "UTF-8"),
            {quoted});
    }
    // A code page of 0 asks nothing of the system, so ISO-8859-2 passes here without a look-up.
    // For "x-cp874" the row gives 874; if that is not available, the message names "x-cp874",
    // windows-874 and 874.
    if (encoding->codePage != 0 && !codePageAvailable(encoding->codePage)) {
        const auto codePage = std::to_string(encoding->codePage);
        if (alias)
            return i18n::format(
                // Translators: %1 is the label that the declaration names, in quotes; %2 the encoding's name;
                // %3 the number of a Windows code page.
                i18n::tr("line 1: the XML declaration names the encoding %1 (%2), but this system "
                         "has no code page %3 for it: save the file as UTF-8"),
                {quoted, encoding->name, codePage});
        // Here %2 is the code page, whereas in the message for an alias it is the encoding's name
        // and the code page is %3; the arguments must keep the order of their own text.
        return i18n::format(
            // Translators: %1 is the label that the declaration names, in quotes; %2 the number of a Windows
            // code page.
            i18n::tr("line 1: the XML declaration names the encoding %1, but this system has no "
                     "code page %2 for it: save the file as UTF-8"),
            {quoted, codePage});
    }
    return {};
}

void registerEncodingNames()
{
    static std::once_flag registered;
    // Threads that arrive together wait until the first has finished, so none goes on with half of
    // the names registered. If the work throws, the flag stays unset and the next call starts
    // again from the first row.
    std::call_once(registered, [] {
        for (const auto& encoding : kEncodings) {
            // Null here means that this platform has no decoder, as for VISCII on Windows; its
            // names are then not registered.
            const char* decoder = kWindows ? encoding.windowsDecoder : encoding.linuxDecoder;
            // UTF-16 is told by the bytes, and the parser switches on its own names only.
            if (decoder == nullptr || encoding.family == Family::Utf16)
                continue;
            // A decoder's own name needs no alias to itself. Case does not count as a difference,
            // so Shift_JIS with the decoder SHIFT_JIS adds nothing here.
            if (!sameLabel(encoding.name, decoder))
                xml::addEncodingAlias(decoder, encoding.name);
            // Each alias leads straight to the decoder and not to the row's name: "cp1250" is
            // registered for WINDOWS-1250 on Linux and for windows-1250 on Windows.
            for (const char* alias : encoding.aliases)
                if (!sameLabel(alias, decoder))
                    xml::addEncodingAlias(decoder, alias);
        }
    });
}

} // namespace tarnwick
