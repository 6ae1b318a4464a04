/*
 * Fills the lists the call dialogs ask for with fixed test data. Each fixture call builds a new
 * list in place of the old one, so pointers taken earlier from Users or HuntGroups are no longer
 * valid after it, while the directory is handed out as a copy.
 */
#include "tests/support/FakeCallDialogHost.h"

#include "tests/support/PhoneSystemFixtures.h"

bool FakeCallDialogHost::DirectoryEntries(std::vector<TDialogEntry> &entries) const {
    // A missing directory leaves the caller's vector untouched; an existing but empty one clears
    // it and returns true.
    if (!directory)
        return false;
    entries = *directory;
    return true;
}

void FakeCallDialogHost::UseFixtureUsers() {
    users = std::make_unique<TUserList>();
    for (const FixtureUser &u : PhoneSystemFixtures::Users()) {
        const int index =
            users->AddUser(QString::fromStdString(u.UserName), QString::fromStdString(u.Extension),
                           QString::fromStdString(u.FullName), QString(), QString(), QString(), false);
        users->GetEntry(index)->SetStatus(u.BusyLamp);
    }
}

void FakeCallDialogHost::UseFixtureGroups() {
    groups = std::make_unique<THuntList>(true);
    groups->AddEntry(QStringLiteral("Main"), QStringLiteral("200"), 0, 1, 0, 0, 0, true);
    groups->AddEntry(QStringLiteral("Support"), QStringLiteral("110"), 0, 1, 0, 0, 0, false);
}

void FakeCallDialogHost::UseFixtureDirectory() {
    directory = std::vector<TDialogEntry>{{QStringLiteral("Reception"), QStringLiteral("100")},
                                          {QStringLiteral("Taxi"), QStringLiteral("01632960999")}};
}
