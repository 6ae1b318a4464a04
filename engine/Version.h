#pragma once
#include <QString>

// The engine package's own version text.
QString PackageVersion();
