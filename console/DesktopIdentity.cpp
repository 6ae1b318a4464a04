/*
 * Ties the application to its desktop entry and gives its windows the themed or built-in icon.
 */
#include "console/DesktopIdentity.h"

#include <QApplication>
#include <QGuiApplication>

QIcon PultraIcon() {
    return QIcon::fromTheme(QStringLiteral("pultra"), QIcon(QStringLiteral(":/pultra/pultra-48.png")));
}

void ApplyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QStringLiteral("pultra"));
    QApplication::setWindowIcon(PultraIcon());
}
