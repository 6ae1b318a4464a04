/*
 * Moves one profile between its file and the caller's section lists, through an in-memory ini
 * file. Both constructors renew the lists before reading, so nothing of an earlier profile stays
 * in them; the one that takes a login then lays the login's values over what the file gave.
 * Writing starts from the file as it stands and replaces the known sections one by one. The
 * standard exceptions met on the way come out as a false result, not as a throw.
 */
#include "console/settings/UserProfile.h"

#include "console/Utilities.h"
#include "platform/IniFile.h"

#include <QSet>
#include <exception>

TUserProfile::TUserProfile(TProfileSections &sections, const QString &fileName) : m_Sections(&sections) {
    m_Sections->Renew();
    m_ReadSucceeded = ReadFile(fileName, true);
}

TUserProfile::TUserProfile(TProfileSections &sections, const LoginInfo_t *login, bool keepFileCredentials)
    : m_Sections(&sections) {
    m_Sections->Renew();
    // A null login leaves the header's defaults and the renewed lists; ReadSucceeded then stays
    // true, as no file was tried.
    if (!login)
        return;
    m_ReadSucceeded = ReadFile(login->ProfilePath, keepFileCredentials);
    if (!keepFileCredentials) {
        SetUserName(login->UserName);
        // The header keeps its own copy: it writes it encrypted.
        QString password = login->Password.Text();
        SetUserPassword(password);
        WipeSecret(password);
    }
    // TypedAddress wins whenever it is not empty. These setters come after the read on purpose:
    // the login's values replace the ones from the file's header, even when keepFileCredentials is
    // set.
    SetPBXAddress(login->TypedAddress.isEmpty() ? login->Address : login->TypedAddress);
    SetPBXPassword(login->PBXPassword);
    SetBroadcastAddress(login->BroadcastAddress);
    SetCallWaiting(login->CallWaiting);
    SetOffhookStation(login->OffhookStation);
    SetSkipProductTour(login->SkipProductTour);
    SetType(login->Type);
    SetPBXPort(login->Port);
    SetPBXPortSecured(login->SecurePort);
    SetUseSecureCommunication(login->UseSecureCommunication);
}

bool TUserProfile::SaveToFile(const QString &fileName) const {
    return WriteFile(ChangeFileExt(fileName, QStringLiteral(".pfs")));
}

bool TUserProfile::WriteFile(const QString &fileName) const {
    try {
        // Loading what is there keeps the sections of other programs' versions.
        TMemIniFile ini(fileName);
        WriteHeader(ini);
        for (int i = 0; i < TProfileSections::Count; ++i)
            WriteSection(ini, TProfileSections::SectionName(i), m_Sections->List(i));
        return ini.UpdateFile();
    } catch (const std::exception &) {
        return false;
    }
}

bool TUserProfile::ReadFile(const QString &fileName, bool readHeader) {
    try {
        const TMemIniFile ini(fileName);
        if (readHeader)
            ReadHeader(ini);
        for (int i = 0; i < TProfileSections::Count; ++i)
            ReadSection(ini, TProfileSections::SectionName(i),
                        m_Sections->Lists[static_cast<std::size_t>(i)]);
        return true;
    } catch (const std::exception &) {
        // The exception can come after some sections were filled. Renewing the lists drops those,
        // so the record never holds half a profile; the header is not reset here.
        m_Sections->Renew();
        return false;
    }
}

// Takes the slot and not the list, so that a missing list can be created in the caller's record.
void TUserProfile::ReadSection(const TMemIniFile &ini, const QString &section,
                               std::unique_ptr<TStringList> &slot) {
    if (!slot)
        slot = std::make_unique<TStringList>();
    ini.ReadSectionValues(section, *slot);
}

void TUserProfile::WriteSection(TMemIniFile &ini, const QString &section, const TStringList *list) {
    // Erasing first drops the keys that are no longer in the list; writing alone would leave them
    // in the file.
    ini.EraseSection(section);
    if (!list)
        return;
    QSet<QString> written;
    for (int i = 0; i < list->Count(); ++i) {
        const QString name = list->Names(i);
        // A line without a name, as the file held it, goes back as it stands.
        if (name.isEmpty()) {
            ini.WriteLine(section, list->Strings(i));
            continue;
        }
        // A repeated name ends up as one key, spelt and valued as its first line.
        if (written.contains(name.toCaseFolded()))
            continue;
        // Names are remembered case-folded: "Mode=1" followed by "MODE=2" writes the single key
        // "Mode" with the value 1.
        written.insert(name.toCaseFolded());
        ini.WriteString(section, name, list->Values(name));
    }
}

// A null list compares as an empty text. Line order and letter case count, so the same keys in
// another order make two sections differ.
bool TUserProfile::IsSameSection(const TStringList *a, const TStringList *b) {
    const QString left = a ? a->CommaText() : QString();
    const QString right = b ? b->CommaText() : QString();
    return left == right;
}

bool TUserProfile::IsSame(const TUserProfile &other, bool ignoreCredentials) const {
    if (!TProfileHeader::IsSame(other, ignoreCredentials))
        return false;
    // ignoreCredentials reaches the header comparison only; the sections are compared in full
    // either way.
    for (int i = 0; i < TProfileSections::Count; ++i)
        if (!IsSameSection(m_Sections->List(i), other.m_Sections->List(i)))
            return false;
    return true;
}
