#include "window/application.h"

#include "conversion/translation.h"
#include "version.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPointer>
#include <QTranslator>
#include <cstddef>
#include <utility>

namespace tarnwick::window {

namespace {
#include "packaging/tarnwick.xpm"
} // namespace

// The drawing at each size, as the build made it (window_icon_data.cpp).
namespace icon_data {
#define TARNWICK_ICON_SIZE(size)                                                                             \
    extern const unsigned char icon_##size[];                                                                \
    extern const std::size_t icon_##size##_size;
TARNWICK_ICON_SIZE(16)
TARNWICK_ICON_SIZE(22)
TARNWICK_ICON_SIZE(24)
TARNWICK_ICON_SIZE(32)
TARNWICK_ICON_SIZE(48)
TARNWICK_ICON_SIZE(64)
TARNWICK_ICON_SIZE(128)
TARNWICK_ICON_SIZE(256)
#undef TARNWICK_ICON_SIZE
} // namespace icon_data

namespace {

// Qt's own texts in the language in use; gone (Qt's English) when that is English.
void useQtTranslationsFor(std::string_view language)
{
    // Owned by the application, so that it goes with it.
    static QPointer<QTranslator> installed;
    delete installed.data();
    if (language == "en" || QCoreApplication::instance() == nullptr)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const auto name = QStringLiteral("qtbase_") +
                      QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size()));
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        installed = translator;
    else
        delete translator;
}

} // namespace

void configureApplication()
{
    QApplication::setApplicationName(programName());
    QApplication::setOrganizationName(programName());
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_DISPLAY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));
    QApplication::setWindowIcon(programIcon());
    useQtTranslationsFor(i18n::currentLanguage());
    // The font stays the desktop's (the platform theme's): the window lays itself out from it.
}

void useLanguage(std::string_view language)
{
    i18n::useLanguage(language);
    useQtTranslationsFor(i18n::currentLanguage());
}

QImage iconImage()
{
    return QImage(tarnwick_xpm);
}

QIcon programIcon()
{
    using namespace icon_data;
    const std::pair<const unsigned char*, std::size_t> pictures[] = {
        {icon_16, icon_16_size},   {icon_22, icon_22_size},   {icon_24, icon_24_size},
        {icon_32, icon_32_size},   {icon_48, icon_48_size},   {icon_64, icon_64_size},
        {icon_128, icon_128_size}, {icon_256, icon_256_size},
    };
    QIcon icon;
    for (const auto& [bytes, size] : pictures) {
        QPixmap picture;
        picture.loadFromData(bytes, static_cast<uint>(size), "PNG");
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace tarnwick::window
