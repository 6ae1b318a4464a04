#include "console/people/OutlookDirectory.h"

#include "console/Browseutilunit.h"
#include "platform/VCardContacts.h"

#include <vector>

TOutlookDirectory::TOutlookDirectory(bool enabled, int sortMode,
                                     std::shared_ptr<const TVCardContacts> contacts)
    : TDirectoryBase(enabled, sortMode), m_Contacts(std::move(contacts)) {}

TOutlookDirectory::~TOutlookDirectory() {
    m_Contacts.reset();
    TOutlookDirectory::Clear();
}

bool TOutlookDirectory::Load() {
    std::vector<TVCardContact> contacts;
    const bool ok = m_Contacts && m_Contacts->Read(contacts);
    for (const TVCardContact &contact : contacts)
        AddContact(contact);
    Sort();
    return ok;
}

bool TOutlookDirectory::Clear() {
    RemoveAllEntries(m_Entries);
    return true;
}

int TOutlookDirectory::Search(const QString &text, int flags, bool partial) {
    if (!(flags & SearchDirectoryEntries)) {
        m_Results.clear();
        return 0;
    }
    return SearchEntries(m_Entries, text, flags, partial, [](const TDirectoryEntry *) { return true; });
}

void TOutlookDirectory::AddContact(const TVCardContact &contact) {
    const auto first = [](std::initializer_list<const QString *> texts) {
        for (const QString *text : texts)
            if (!text->isEmpty())
                return *text;
        return QString();
    };
    EntryAttributes_t a;
    a.ReadOnly = true;
    a.Type = LocalEntryType;
    a.FieldMask = 15;
    a.Name = contact.FullName;
    a.PhoneNumber = first(
        {&contact.BusinessTelephoneNumber, &contact.HomeTelephoneNumber, &contact.OtherTelephoneNumber});
    a.MobileNumber = contact.MobileTelephoneNumber;
    a.FaxNumber = first({&contact.BusinessFaxNumber, &contact.HomeFaxNumber, &contact.OtherFaxNumber});
    a.EmailAddress = contact.Email1Address;
    m_Entries.Add(a);
}

QString ContactsStorePath() {
    return TVCardContacts::ConfiguredPath(GetUserDataPath(QStringLiteral("/Data/Services.ini")),
                                          GetUserDataPath(QStringLiteral("/Data/Contacts")));
}

int GetOutlookVersion() {
    return TVCardContacts(ContactsStorePath()).Exists() ? 0 : -1;
}
