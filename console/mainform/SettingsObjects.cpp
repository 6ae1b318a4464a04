// The one table of the profile's settings objects, walked by the post-login start (load) and by the
// profile save. Each area adds its object here when it is built; a section without an object keeps
// the lines it was read with, so a save never loses it.
#include "console/mainform/PultraForm.h"

#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Templatesettings.h"
#include "platform/StringList.h"

std::vector<TSettingsObject> TPultraForm::SettingsObjects() {
    std::vector<TSettingsObject> table;
    if (TTemplateSettings *settings = gp_TemplateSettings)
        table.push_back({TProfileSections::TemplateSettings, [settings](const TStringList *list) { settings->Load(list); },
                         [settings](TStringList *list) { settings->Save(list); }});
    if (TKeyMode *keyMode = gp_KeyMode)
        table.push_back({TProfileSections::KeyMode, [keyMode](const TStringList *list) { keyMode->Load(list); },
                         [keyMode](TStringList *list) { keyMode->Save(list); }});
    TKeyMapping *keyMapping = GetKeyMapping();
    table.push_back({TProfileSections::KeyboardMapping, [keyMapping](const TStringList *list) { keyMapping->Load(list); },
                     [keyMapping](TStringList *list) { keyMapping->Save(list); }});
    // Queue mode, busy-lamp groups, park slots, door entry, conferencing, directories and voicemail
    // transfer join with their areas.
    return table;
}

void TPultraForm::LoadSettingsObjects() {
    for (const TSettingsObject &object : SettingsObjects())
        object.Load(m_ProfileSections.List(object.Section));
}

void TPultraForm::SaveSettingsObjects() {
    // A record no profile has filled yet gets its lists now.
    if (!m_ProfileSections.List(0))
        m_ProfileSections.Renew();
    for (const TSettingsObject &object : SettingsObjects())
        object.Save(m_ProfileSections.List(object.Section));
}
