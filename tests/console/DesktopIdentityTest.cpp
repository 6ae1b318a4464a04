// The console's icon: the desktop theme's "pultra" where the theme has one, the shipped icon
// otherwise; and the desktop entry it names.
#include "console/DesktopIdentity.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DesktopIdentity, TheThemesIconComesFirstAndTheShippedOneStandsIn) {
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString fallbackTheme = QIcon::fallbackThemeName();
    const QString theme = QIcon::themeName();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // No theme holds it: the icon built into the program.
    const QIcon shipped = PultraIcon();
    EXPECT_FALSE(shipped.isNull());
    EXPECT_TRUE(shipped.name().isEmpty());
    // A picture that Qt reads itself: the package depends on no image or icon plugin.
    EXPECT_TRUE(shipped.availableSizes().contains(QSize(48, 48)));
    EXPECT_EQ(shipped.pixmap(48, 48).size(), QSize(48, 48));

    const QString apps = dir.path() + QStringLiteral("/hicolor/48x48/apps");
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile index(dir.path() + QStringLiteral("/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(apps + QStringLiteral("/pultra.png")));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    EXPECT_EQ(PultraIcon().name(), QStringLiteral("pultra"));

    const QIcon before = QApplication::windowIcon();
    const QString desktopFileName = QGuiApplication::desktopFileName();
    ApplyDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("pultra"));
    EXPECT_EQ(QApplication::windowIcon().name(), QStringLiteral("pultra"));
    QApplication::setWindowIcon(before);
    QGuiApplication::setDesktopFileName(desktopFileName);
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(fallbackTheme);
    QIcon::setThemeName(theme);
}
