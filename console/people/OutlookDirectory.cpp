/*
 * Fills a directory with read-only entries made from a contacts store. Load gives a worker its own
 * copy of the store object and the sort mode; the worker maps each contact to an entry and sorts
 * the list, which is then swapped into m_Entries before OnLoaded is told. Clear and the destructor
 * cancel a pending load before they empty the list. The free functions at the end work out the
 * configured store path and check that the store exists.
 */
#include "console/people/OutlookDirectory.h"

#include "console/Browseutilunit.h"
#include "platform/VCardContacts.h"

#include <vector>

TOutlookDirectory::TOutlookDirectory(bool enabled, int sortMode,
                                     std::shared_ptr<const TVCardContacts> contacts)
    : TEntriesDirectory(enabled, sortMode), m_Contacts(std::move(contacts)) {}

namespace {

EntryAttributes_t ContactAttributes(const TVCardContact &contact) {
    // Gives the first text that is not empty, so the order of the arguments is the order of
    // preference: without a business number the home number is taken, then the other one.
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
    return a;
}

} // namespace

TOutlookDirectory::~TOutlookDirectory() {
    m_Load.Cancel();
    m_Contacts.reset();
    TOutlookDirectory::Clear();
}

bool TOutlookDirectory::Load() {
    if (!m_Contacts) {
        // A load started while there was still a store is dropped too; the present entries stay.
        m_Load.Cancel();
        return false;
    }
    // The worker reads its own copy of the store's settings.
    const TVCardContacts store = *m_Contacts;
    const int sortMode = SortMode();
    m_Load.Start(
        [store, sortMode](TDirectoryEntries &entries) {
            std::vector<TVCardContact> contacts;
            const bool whole = store.Read(contacts);
            for (const TVCardContact &contact : contacts)
                entries.Add(ContactAttributes(contact));
            SortEntries(entries, sortMode);
            return whole;
        },
        [this, sortMode](bool whole, TDirectoryEntries &entries) {
            RemoveAllEntries(m_Entries);
            m_Entries.Swap(entries);
            // The list arrives sorted by the mode at the start of the load, so it is sorted again
            // only if the mode has changed since.
            if (SortMode() != sortMode)
                Sort();
            if (OnLoaded)
                OnLoaded(whole);
        });
    return true;
}

bool TOutlookDirectory::Clear() {
    // A load still running would bring back what is cleared.
    m_Load.Cancel();
    return TEntriesDirectory::Clear();
}

QString ContactsStorePath() {
    return TVCardContacts::ConfiguredPath(GetUserDataPath(QStringLiteral("/Data/Services.ini")),
                                          GetUserDataPath(QStringLiteral("/Data/Contacts")));
}

int GetOutlookVersion() {
    return TVCardContacts(ContactsStorePath()).Exists() ? 0 : -1;
}
