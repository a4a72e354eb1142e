// Linux only: a loopback socket and fork make the faults.
//
// Collection files made to break the reader: each one is either refused with "Invalid collection
// file!" before any disc-ID file is written, or converted correctly. None may crash, hang, reach
// outside the file or the export folder, or let memory run away. The files that are refused for what
// they hold alone are one table, in xml_rules_test.cpp.

#include "conversion/disc_id_file.h"
#include "tests/support/conversion_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::test {
namespace {

using HostileRun = test::ConversionFixture;

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// A TCP port on the loopback interface that notices whether anybody tried to connect to it, so a test
// can tell that the reader never went to the network.
class LoopbackListener
{
public:
    LoopbackListener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(socket_); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::string url(const std::string& file) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
    }

    bool wasContacted() const
    {
        pollfd pending{socket_, POLLIN, 0};
        return ::poll(&pending, 1, 0) > 0;
    }

private:
    int socket_ = -1;
    unsigned short port_ = 0;
};

// Outside content offered through an entity over the network: refused, and the address is never
// contacted.
TEST_F(HostileRun, AnEntityFromTheNetworkIsRefusedWithoutConnecting)
{
    const LoopbackListener listener;
    writeCollectionFile("<!DOCTYPE Collection [<!ENTITY x SYSTEM \"" + listener.url("x.txt") +
                        "\">]><Collection>" + titleOf("&x;", discOf(kIdA)) + "</Collection>");
    EXPECT_EQ(run(), RunEnd::Refused);
    EXPECT_EQ(window.messages, Texts{messages::kInvalidCollection});
    EXPECT_EQ(exported(), "");
    EXPECT_FALSE(listener.wasContacted());
}

// An external document type is never loaded: the file converts as if it had none. Were it loaded,
// its entity declaration would make the file a refused one. A reference to the entity that it declares
// is refused, with its line, rather than read as no text.
TEST_F(HostileRun, AnExternalDocumentTypeIsNeverLoaded)
{
    const LoopbackListener listener;
    writeFile(root.path() / "outside.dtd", "<!ENTITY secret \"LEAKED\">");
    const std::string systemIds[] = {"file:///etc/passwd", "file://" + root.pathOf("outside.dtd"),
                                     root.pathOf("outside.dtd"), listener.url("collection.dtd")};
    for (const auto& systemId : systemIds) {
        SCOPED_TRACE(systemId);
        startAfresh();
        const std::string start =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection SYSTEM \"" + systemId + "\">\n";
        writeCollectionFile(start + "<Collection>" + titleOf("AB", discOf(kIdA)) + "</Collection>");
        EXPECT_EQ(run(), RunEnd::Finished);
        EXPECT_EQ(window.messages, Texts{messages::kFinished});
        EXPECT_EQ(exported(), "AB_1A.dvdid.xml");

        startAfresh();
        writeCollectionFile(start + "<Collection>\n" + titleOf("A&secret;B", discOf(kIdA)) + "</Collection>");
        EXPECT_EQ(run(), RunEnd::Refused);
        ASSERT_EQ(window.details.size(), 1U);
        EXPECT_NE(window.details[0].find("line 4: the file refers to the entity \"&secret;\""),
                  std::string::npos)
            << window.details[0];
        EXPECT_EQ(exported(), "");
    }
    EXPECT_FALSE(listener.wasContacted());
}

// UTF-8 to UTF-16 for the characters these tests use (none beyond the Basic Multilingual Plane).
std::string utf16(std::string_view utf8, bool bigEndian)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned codePoint = length == 1 ? lead : length == 2 ? lead & 0x1FU : lead & 0x0FU;
        for (std::size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
        const auto high = static_cast<char>(codePoint >> 8);
        const auto low = static_cast<char>(codePoint & 0xFFU);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
        i += length;
    }
    return out;
}

// UTF-16 needs a byte-order mark or a declaration that names it; bytes with neither are taken for
// UTF-8, as XML has it, and are no well-formed document then.
TEST_F(HostileRun, ConvertsUtf16FilesWithAByteOrderMarkOrADeclaration)
{
    const std::string body = "<Collection>" + titleOf("Café – Noir", discOf(kIdA)) + "</Collection>";
    const struct
    {
        const char* what;
        std::string bytes;
        bool converted = true;
    } files[] = {
        {"little endian with mark",
         "\xFF\xFE" + utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false)},
        {"big endian with mark",
         "\xFE\xFF" + utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, true)},
        {"little endian without mark", utf16("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + body, false)},
        {"big endian without mark", utf16("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>" + body, true)},
        {"little endian, no mark, no declaration", utf16(body, false), false},
    };
    const std::string fileName = "Café – Noir_1A.dvdid.xml";
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        startAfresh();
        writeCollectionFile(file.bytes);
        run();
        if (!file.converted) {
            EXPECT_EQ(window.messages, Texts{messages::kInvalidCollection});
            EXPECT_EQ(exported(), "");
            continue;
        }
        EXPECT_EQ(window.messages, Texts{messages::kFinished});
        ASSERT_EQ(exported(), fileName);
        EXPECT_EQ(readFile(text::toPath(exportPath(fileName))),
                  discIdDocument("Café – Noir", formatDiscId(kIdA)));
    }
}

// The parser may refuse a document nested this deep or read it; either way the run ends cleanly,
// and a read document gives the right title.
TEST_F(HostileRun, DeepNestingIsRefusedOrConvertedNeverACrash)
{
    constexpr int kLevels = 100000;
    std::string open;
    std::string close;
    for (int i = 0; i < kLevels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    const struct
    {
        const char* what;
        std::string bytes;
        const char* fileName;
    } files[] = {
        {"inside a title", collectionOf(titleOf("Deep" + open + "est" + close, discOf(kIdA))),
         "Deepest_1A.dvdid.xml"},
        {"inside a disc",
         collectionOf(titleOf("Disc", "<Disc><DiscIDSideA>" + open + kIdA + close + "</DiscIDSideA></Disc>")),
         "Disc_1A.dvdid.xml"},
        {"below the collection", collectionOf(titleOf("Flat", discOf(kIdA)) + open + close),
         "Flat_1A.dvdid.xml"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        startAfresh();
        writeCollectionFile(file.bytes);
        const auto end = run();
        if (end == RunEnd::Refused) {
            EXPECT_EQ(window.messages, Texts{messages::kInvalidCollection});
            EXPECT_EQ(exported(), "");
        } else {
            EXPECT_EQ(end, RunEnd::Finished);
            EXPECT_EQ(exported(), file.fileName);
        }
    }
}

// Titles that try to leave the export folder, name no file at all, or carry characters that
// are awkward in a file name: each becomes one file inside the export folder, whose Name element
// holds the title unchanged.
TEST_F(HostileRun, AwkwardTitlesStayInsideTheExportFolder)
{
    const struct
    {
        const char* title; // as the file holds it
        std::string text;  // as the reader gives it
        std::string fileName;
    } titles[] = {
        {".", ".", "._1A.dvdid.xml"},
        {"..", "..", ".._1A.dvdid.xml"},
        {"../../outside", "../../outside", "....outside_1A.dvdid.xml"},
        {"/etc/passwd", "/etc/passwd", "etcpasswd_1A.dvdid.xml"},
        {"?*/\\&lt;&gt;", "?*/\\<>", "_1A.dvdid.xml"},
        {"&quot;:", "\":", "' -_1A.dvdid.xml"},
        {"Left|Right", "Left|Right", "Left|Right_1A.dvdid.xml"},
        {"Tab\there", "Tab\there", "Tab\there_1A.dvdid.xml"},
        {"Two\nLines", "Two\nLines", "Two\nLines_1A.dvdid.xml"},
        {"Carriage&#13;Return", "Carriage\rReturn", "Carriage\rReturn_1A.dvdid.xml"},
    };
    for (const auto& title : titles) {
        SCOPED_TRACE(title.title);
        startAfresh();
        writeCollectionFile(collectionOf(titleOf(title.title, discOf(kIdA))));
        EXPECT_EQ(run(), RunEnd::Finished);
        ASSERT_EQ(exported(), title.fileName);
        EXPECT_EQ(readFile(exportFolder / title.fileName), discIdDocument(title.text, formatDiscId(kIdA)));
        EXPECT_EQ(listFolder(root.path()), "collection.xml\nexport");
    }
}

// Markup that is no element (CDATA, comments, processing instructions) inside the elements that are
// read: CDATA is text, the rest is passed over, and none of it is a disc.
TEST_F(HostileRun, MarkupInsideTheReadElementsIsTextOrPassedOver)
{
    const std::string discs = "<!--before--><?pi in discs?><![CDATA[not a disc]]>"
                              "<Disc><DiscIDSideA><!--c-->3482D756<?pi x?><![CDATA[24A7364D]]></DiscIDSideA>"
                              "<![CDATA[stray]]><DiscIDSideB><![CDATA[]]></DiscIDSideB><!--after--></Disc>"
                              "<!--between--><?pi?>" +
                              discOf("", "<![CDATA[90EAD374]]><!---->D2D93874");
    writeCollectionFile(collectionOf("<DVD><Title><!--x-->Mark<?pi y?><![CDATA[<up> & ]]>down<!--z--></Title>"
                                     "<Discs>" +
                                     discs + "</Discs></DVD>"));
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(exported(), "Markup & down_1A.dvdid.xml\nMarkup & down_2B.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / "Markup & down_2B.dvdid.xml"),
              discIdDocument("Mark<up> & down", formatDiscId(kIdB)));
}

// The file name of a title this long is cut to what the file system takes; the file holds the whole
// title, and the titles after it are converted too.
TEST_F(HostileRun, ATitleOfAHundredThousandCharactersIsWrittenUnderAShortenedName)
{
    const std::string longTitle(100000, 'W');
    writeCollectionFile(collectionOf(titleOf("Short", discOf(kIdA)) + titleOf(longTitle, discOf(kIdA)) +
                                     titleOf("Later", discOf(kIdA))));
    EXPECT_EQ(run(), RunEnd::Finished);
    const auto shortened = std::string(242, 'W') + "_1A.dvdid.xml";
    EXPECT_EQ(exported(), "Later_1A.dvdid.xml\nShort_1A.dvdid.xml\n" + shortened);
    EXPECT_EQ(readFile(exportFolder / shortened), discIdDocument(longTitle, formatDiscId(kIdA)));
    EXPECT_EQ(window.caption, "Progress: 3/3");
}

// Disc numbers are 16-bit in the file format: the 32,768th disc of a title cannot be numbered and ends
// the run with a message that names the title, after the files of the discs before it.
TEST_F(HostileRun, TheDiscAfterTheLast16BitNumberEndsTheRun)
{
    std::string discs;
    for (int i = 1; i < 32767; ++i)
        discs += discOf(kIdA);
    discs += discOf(kIdB) + discOf(kIdA);
    writeCollectionFile(collectionOf(titleOf("Box", discs) + titleOf("After", discOf(kIdA))));
    EXPECT_EQ(run(), RunEnd::Failed);
    ASSERT_EQ(window.messages.size(), 1U);
    EXPECT_NE(window.messages[0].find("\"Box\" has more than 32767 discs"), std::string::npos)
        << window.messages[0];
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(exportFolder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 32767U);
    EXPECT_EQ(readFile(exportFolder / "Box_32767A.dvdid.xml"), discIdDocument("Box", formatDiscId(kIdB)));
    EXPECT_FALSE(fs::exists(exportFolder / "After_1A.dvdid.xml"));
    EXPECT_EQ(window.caption, messages::kLoading);
}

} // namespace
} // namespace tarnwick::test
