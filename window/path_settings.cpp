#include "path_settings.h"

#include "application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <filesystem>
#include <system_error>

namespace tarnwick::window {

namespace {

const QString kProfilerXmlKey = QStringLiteral("Settings/ProfilerXML");
const QString kExportFolderKey = QStringLiteral("Settings/ExportFolder");

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, programName(), programName());
}

QString readValue(const QString& key)
{
    return userSettings().value(key, QString()).toString();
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
    }
    return QCoreApplication::translate("PathSettings", "the settings store refused the values");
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
    return QDir::toNativeSeparators(userSettings().fileName());
}

QString PathSettings::store(const QString& profilerXml, const QString& exportFolder)
{
    auto settings = userSettings();
    settings.setValue(kProfilerXmlKey, profilerXml);
    settings.setValue(kExportFolderKey, exportFolder);
    settings.sync();

    switch (settings.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::FormatError:
        return QCoreApplication::translate("PathSettings",
                                           "Could not save the paths to \"%1\": the file is not a "
                                           "settings file that can be read.")
            .arg(location());
    case QSettings::AccessError:
        break;
    }
    return QCoreApplication::translate("PathSettings", "Could not save the paths to \"%1\": %2")
        .arg(location(), reasonWhyNotWritable(settings.fileName()));
}

} // namespace tarnwick::window
