#pragma once
// Small helpers shared by the console's modules: file-name extensions, the program's version texts,
// the upgrade check's version and Base64 texts, and the trace hook of the shared helpers.
#include "engine/TraceLog.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

// The file name with its extension (after the last "." of the name part) replaced by `extension`,
// which includes the dot; appended when the name has none.
QString ChangeFileExt(const QString &fileName, const QString &extension);

// "major.minor.third Build fourth", with "Build" translated; 11.1.3000.4 reads "11.1.3000 Build 4".
QString GetDisplayVersion();
// "major.minor.third.fourth"; 11.1.3000.4 reads "11.1.3000.4".
QString GetDottedVersion();
QString FormatDisplayVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth);
QString FormatDottedVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth);

// The shared helpers trace through the main window's tracer, which writes only while tracing is on.
// Until the main window sets it (and once it takes it back, with null), nothing is written.
void SetHelperTracer(const TTraced *tracer);
const TTraced &HelperTracer();

// ---- The upgrade check's helpers ----

// The text between the first "OvarnHollexPultra_" and the first ".exe" after it; empty when either is
// missing.
QString ExtractOfferedVersion(const QString &reply);
// Whether an offered version may go into a URL, a file name and an argument: four groups of digits
// joined by ".", at most 32 characters.
bool IsAcceptableOfferedVersion(const QString &version);
// 1 offered is newer, -1 older, 0 the texts are identical, 2 either is empty or the four numbers are
// equal while the texts differ. Each part counts as its leading digits (0 when none).
int CompareVersions(const QString &offered, const QString &own);
// "%d.%d.%d Build %d" of a four-part version (11.1.3000.4 gives "11.1.3000 Build 4"), as the console's
// own version shows; "0.0.0 Build 0" for an empty text or another number of parts.
QString FormatVersionForDisplay(const QString &version);
// Standard Base64 of `count` bytes, without line breaks.
std::string Base64Encode(const char *bytes, std::size_t count);
// Reads one comma-separated field at the cursor (at most 129 characters kept; double quotes dropped,
// and commas inside them kept), moves past a closing comma but leaves a CR or LF, and gives the field
// as an unsigned 32-bit hexadecimal number (blanks, a sign and "0x" allowed; 4294967295 when it does
// not fit).
void ReadCsvHexField(const char16_t *&cursor, std::uint32_t &result);
