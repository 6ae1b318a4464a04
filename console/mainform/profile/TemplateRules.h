#pragma once
// What a saved template holds and what its saver is told: a template is every operator's starting
// point, so it keeps nothing that belongs to the one who saved it.
#include <QString>
#include <QStringList>

#include <functional>

struct TProfileSections;

// Removes the window position, the language file (each operator's language decides it) and every
// value that is a path inside one of the saver's own folders (home, Documents, data folder), so that
// each operator who takes the template gets the defaults of their own.
void DropPersonalValues(TProfileSections &sections, const QStringList &personalFolders);
// Where a template saved in administrator mode went and how it reaches every operator of the
// machine: through the site folder's "Profiles", copied by the machine's administrator. Each sentence
// passed through `translate`.
QString TemplateSavedText(const QString &savedPath, const QString &siteProfiles,
                          const std::function<QString(const QString &)> &translate);
