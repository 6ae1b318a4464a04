/*
 * Supplies the package's version as a string fixed at build time.
 */
#include "engine/Version.h"

QString PackageVersion() {
    return QStringLiteral("9.1.0.6");
}
