#pragma once
// Small helpers shared by the console's modules: file-name extensions, the program's version texts
// and the trace hook of the shared helpers.
#include <QString>
#include <functional>
#include <string>

// The file name with its extension (after the last "." of the name part) replaced by `extension`,
// which includes the dot; appended when the name has none.
QString ChangeFileExt(const QString &fileName, const QString &extension);

// "major.minor.(third div 1000).((third mod 1000) div 100).(third mod 100) Build fourth", with
// "Build" translated; 11.1.3000.4 reads "11.1.3.0.0 Build 4".
QString GetDisplayVersion();
// "major.minor.third.fourth"; 11.1.3000.4 reads "11.1.3000.4".
QString GetDottedVersion();
QString FormatDisplayVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth);
QString FormatDottedVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth);

// The shared helpers trace through the main window's trace, which writes only while tracing is on.
// Until the main window sets a sink, nothing is written.
using TTraceSink = std::function<void(const std::string &text)>;
void SetHelperTraceSink(TTraceSink sink);
void HelperTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
