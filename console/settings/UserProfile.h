#pragma once
// One profile file: the header and the ten settings sections. The sections live in a
// TProfileSections record that the caller owns; the profile fills it and writes it back.
//
// File: section "Profile Header", then the ten sections in TProfileSections order. Sections the
// program does not know survive a rewrite ahead of them; a section whose list is empty is left out.
// Without a byte-order mark the file is UTF-8; with one it keeps its encoding.
#include "console/settings/LoginInfo.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/ProfileSections.h"

class TMemIniFile;

class TUserProfile : public TProfileHeader {
public:
    // Default header and new lists, then header and sections from the file.
    TUserProfile(TProfileSections &sections, const QString &fileName);
    // Default header and new lists, then the sections of the login's profile file (with its header
    // only when keepFileCredentials is set; otherwise user name and password come from the login),
    // then the login's address, ports, flags and type.
    TUserProfile(TProfileSections &sections, const LoginInfo_t *login, bool keepFileCredentials);

    // False when the file existed but could not be read; the lists are then empty.
    bool ReadSucceeded() const { return m_ReadSucceeded; }

    // Writes "<name>.pfs" (extension forced); false when the file cannot be read or written.
    bool SaveToFile(const QString &fileName) const;
    bool WriteFile(const QString &fileName) const;
    // False when the file exists but cannot be read. A missing file reads as one without sections.
    bool ReadFile(const QString &fileName, bool readHeader);

    // Header and all ten sections alike (sections as comma text).
    bool IsSame(const TUserProfile &other, bool ignoreCredentials) const;
    static bool IsSameSection(const TStringList *a, const TStringList *b);

private:
    static void ReadSection(const TMemIniFile &ini, const QString &section,
                            std::unique_ptr<TStringList> &slot);
    static void WriteSection(TMemIniFile &ini, const QString &section, const TStringList *list);

    TProfileSections *m_Sections;
    bool m_ReadSucceeded = true;
};
