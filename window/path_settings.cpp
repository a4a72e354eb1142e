#include "window/path_settings.h"

#include "conversion/translation.h"
#include "window/application.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarnwick::window {

namespace {

const QString kProfilerXmlKey = QStringLiteral("Settings/ProfilerXML");
const QString kExportFolderKey = QStringLiteral("Settings/ExportFolder");

// A text in the language in use, for Qt's string functions.
QString tr(std::string_view text)
{
    const auto shown = i18n::tr(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

// Larger than a file that holds two paths can be; QSettings would read all of it before the window shows.
constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// HOME, or where it is unset or empty (a service, `env -i`) the user database's home folder, never the
// "/" that Qt falls back to: as root that would put the settings at "/.config".
QString homeFolder()
{
    const auto home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    if (const struct passwd* user = ::getpwuid(::getuid());
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0')
        return QFile::decodeName(user->pw_dir);
    return QDir::homePath();
}

// The user's settings file, where QSettings keeps the program's values below the user's configuration
// folder ($XDG_CONFIG_HOME, or ~/.config). Named here rather than asked of QSettings, which reads the file
// as soon as it is made: a named pipe there would block before anything could look at it. A relative
// XDG_CONFIG_HOME is ignored, as the XDG base-directory rules say, rather than taken from wherever the
// program was started.
QString settingsFile()
{
    const auto configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const auto folder = configured.isEmpty() || QDir::isRelativePath(configured)
                            ? homeFolder() + QStringLiteral("/.config")
                            : QDir(configured).absolutePath();
    return folder + QLatin1Char('/') + programName() + QLatin1Char('/') + programName() +
           QStringLiteral(".conf");
}

// What stands at the settings file's path when it is no regular file (a link to one is the user's own
// way of keeping it elsewhere and counts as the file): nothing when it is one, or when nothing is there.
std::optional<QString> whatIsNoRegularFile(const QString& path)
{
    struct stat status
    {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return tr("it is a folder, not a settings file");
    if (S_ISFIFO(status.st_mode))
        return tr("it is a named pipe, not a regular file");
    if (S_ISSOCK(status.st_mode))
        return tr("it is a socket, not a regular file");
    return tr("it is a device, not a regular file");
}

// Whether the file at the path is larger than a settings file can be, told without reading it.
bool isOversized(const QString& path)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size > kLargestSettingsFile;
}

// Settings read from the file alone, and only from a regular file of the size of one: a named pipe would
// block the window before it first appears, and a huge file would take its memory and time.
std::optional<QSettings> openSettings()
{
    const auto path = settingsFile();
    if (whatIsNoRegularFile(path) || isOversized(path))
        return std::nullopt;
    return std::optional<QSettings>(std::in_place, path, QSettings::IniFormat);
}

QString readValue(const QString& key)
{
    auto settings = openSettings();
    return settings ? settings->value(key, QString()).toString() : QString();
}

// The bytes of an existing regular file, read without blocking on what may have taken its place, and
// no more of them than one past the size that a settings file can have.
std::optional<QByteArray> bytesOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {};
    QByteArray bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[65536];
        for (ssize_t count;
             bytes.size() <= kLargestSettingsFile && (count = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<qsizetype>(count));
    }
    ::close(fd);
    return bytes;
}

// Why an existing settings file cannot be taken as it stands, or nothing. Values that QSettings read
// from such a file may be cut short or made up of its junk, and writing the values back would replace
// what it held for good.
std::optional<QString> whyUnreadable(const QString& path)
{
    const auto bytes = bytesOf(path);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > kLargestSettingsFile)
        return tr("it is larger than a settings file can be, 1 MiB");
    if (bytes->contains('\0'))
        return tr("it holds bytes that are no text");
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString decoded = decoder.decode(*bytes);
    if (decoder.hasError())
        return tr("it holds bytes that are not UTF-8, such as a path in another encoding, which "
                  "would have been changed");
    // Every line is empty, a comment, a section or a key with its value. Asked by itself, QSettings tells
    // a parse error only to the first object that reads the file, and it keeps what it read for others.
    for (auto line : decoded.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const bool fits = line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
                          line.startsWith(QLatin1Char('#')) ||
                          (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) ||
                          (!line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char('=')));
        if (!fits)
            return tr("it holds lines that are no settings");
    }
    return std::nullopt;
}

// A free name beside the file for a copy of it.
QString copyNameFor(const QString& path)
{
    auto copy = path + QStringLiteral(".unreadable");
    for (int number = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++number)
        copy = path + QStringLiteral(".unreadable-") + QString::number(number);
    return copy;
}

// QSettings only says that it could not write; repeating the two steps it takes (make the folder,
// write the file) gets the operating system's own words for why.
QString reasonWhyNotWritable(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (file.isAbsolute()) {
        std::error_code error;
        std::filesystem::create_directories(file.absolutePath().toStdU16String(), error);
        if (error)
            return QString::fromLocal8Bit(error.message());
        QFile probe(fileName);
        const bool existed = probe.exists();
        if (!probe.open(existed ? QIODevice::ReadWrite | QIODevice::ExistingOnly
                                : QIODevice::WriteOnly | QIODevice::NewOnly))
            return probe.errorString();
        if (!existed)
            probe.remove();
        // The file is written whole under a temporary name beside it and then renamed, which needs a
        // folder that takes new entries (not read-only, not another user's).
        QTemporaryFile entry(file.absolutePath() + QStringLiteral("/.") + file.fileName() +
                             QStringLiteral(".XXXXXX"));
        if (!entry.open())
            return entry.errorString();
    }
    return tr("the settings store refused the values");
}

QString notSaved(const QString& reason)
{
    return tr("Could not save the paths to \"%1\": %2").arg(PathSettings::location(), reason);
}

// Writes both values; the empty text on success, otherwise the message.
QString writeValues(const QString& profilerXml, const QString& exportFolder)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(kProfilerXmlKey, profilerXml);
    settings.setValue(kExportFolderKey, exportFolder);
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::FormatError:
        return notSaved(tr("the file is not a settings file that can be read."));
    case QSettings::AccessError:
        break;
    }
    return notSaved(reasonWhyNotWritable(settings.fileName()));
}

} // namespace

QString PathSettings::profilerXml()
{
    return readValue(kProfilerXmlKey);
}

QString PathSettings::exportFolder()
{
    return readValue(kExportFolderKey);
}

QString PathSettings::location()
{
    return QDir::toNativeSeparators(settingsFile());
}

QString PathSettings::store(const QString& profilerXml, const QString& exportFolder)
{
    const auto path = settingsFile();
    if (const auto what = whatIsNoRegularFile(path))
        return notSaved(*what);
    if (!QFileInfo::exists(path))
        return writeValues(profilerXml, exportFolder);

    // A file that holds these paths already is left as it is, byte for byte: even one that QSettings
    // reads with a loss (bytes that are not UTF-8) keeps what it holds. One too large to be a settings
    // file is never read whole.
    if (!isOversized(path)) {
        const QSettings current(path, QSettings::IniFormat);
        if (current.contains(kProfilerXmlKey) && current.contains(kExportFolderKey) &&
            current.value(kProfilerXmlKey).toString() == profilerXml &&
            current.value(kExportFolderKey).toString() == exportFolder)
            return {};
    }

    const auto unreadable = whyUnreadable(path);
    if (!unreadable)
        return writeValues(profilerXml, exportFolder);

    // Kept beside it before a clean file takes its place, so that nothing the user had is lost.
    const auto copy = copyNameFor(path);
    QFile original(path);
    if (!original.copy(copy))
        return notSaved(tr("the file could not be read (%1), and no copy of it could be kept "
                           "beside it: %2")
                            .arg(*unreadable, original.errorString()));
    if (!QFile::remove(path))
        return notSaved(tr("the file could not be read (%1); it was kept as \"%2\", but could not "
                           "be replaced")
                            .arg(*unreadable, QDir::toNativeSeparators(copy)));
    if (auto failure = writeValues(profilerXml, exportFolder); !failure.isEmpty())
        return failure + QLatin1Char(' ') +
               tr("The file that could not be read was kept as \"%1\".").arg(QDir::toNativeSeparators(copy));
    return tr("The settings file \"%1\" could not be read (%2). It was kept as \"%3\", and the paths "
              "were stored in a new settings file.")
        .arg(location(), *unreadable, QDir::toNativeSeparators(copy));
}

} // namespace tarnwick::window
