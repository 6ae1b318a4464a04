/*
 * Strips a template's settings of what belongs to its saver, and words the message shown after the
 * save. DropPersonalValues edits the sections in place, first by key name in the template
 * settings, then by value in every section, while TemplateSavedText only builds text and copies
 * nothing.
 */
#include "console/mainform/profile/TemplateRules.h"

#include "console/settings/ProfileSections.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Keys of the template settings that say where one operator's window stood or which file their
// language was read from.
const char *const PersonalKeys[] = {"Main Form Left", "Main Form Top", "Language File"};

bool InsideAny(const QString &value, const QStringList &folders) {
    if (!QDir::isAbsolutePath(value))
        return false;
    // Both sides are normalised, and the slash added to the folder keeps the match to whole names:
    // /home/ann takes in /home/ann/ring.wav but not /home/anna/ring.wav. An empty folder is
    // skipped because its prefix would be a bare slash, which matches every absolute path.
    const QString path = QDir::cleanPath(value);
    for (const QString &folder : folders) {
        const QString root = QDir::cleanPath(folder);
        if (!root.isEmpty() && root != QLatin1String("/") &&
            (path == root || path.startsWith(root + QLatin1Char('/'))))
            return true;
    }
    return false;
}

} // namespace

void DropPersonalValues(TProfileSections &sections, const QStringList &personalFolders) {
    // The name is looked up again after each delete, so duplicates of a key go too.
    if (TStringList *settings = sections.List(TProfileSections::TemplateSettings))
        for (const char *key : PersonalKeys)
            for (int at = settings->IndexOfName(QLatin1String(key)); at >= 0;
                 at = settings->IndexOfName(QLatin1String(key)))
                settings->Delete(at);
    for (int section = 0; section < TProfileSections::Count; ++section) {
        TStringList *list = sections.List(section);
        if (!list)
            continue;
        // Backwards, because a delete moves the later lines down by one index.
        for (int i = list->Count() - 1; i >= 0; --i)
            if (InsideAny(list->ValueFromIndex(i), personalFolders))
                list->Delete(i);
    }
}

QString TemplateSavedText(const QString &savedPath, const QString &siteProfiles,
                          const std::function<QString(const QString &)> &translate) {
    // One sentence a line: the message box does not wrap.
    const QString breakLine = QStringLiteral("\r\n");
    return translate(QStringLiteral("The template was saved in %1.")).arg(savedPath) + breakLine + breakLine +
           translate(QStringLiteral("That copy is yours. To give it to every operator of this machine,")) +
           breakLine +
           translate(QStringLiteral("the administrator of the machine copies it as root into %1:"))
               .arg(siteProfiles) +
           breakLine + QStringLiteral("    sudo cp \"%1\" %2/").arg(savedPath, siteProfiles) + breakLine +
           translate(QStringLiteral("Each operator's Pultra takes it at its next start."));
}
