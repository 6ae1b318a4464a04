/*
 * Turns plain values gathered by the caller into answers for the directory view: column widths,
 * whether messaging is allowed, which menu items to enable, a focus flag and a mail URL. No state
 * is kept between calls and no widget is touched. The messaging answer is itself an input of the
 * menu decision.
 */
#include "console/mainform/directoryview/DirectoryViewRules.h"

std::vector<int> FitListViewColumns(const std::vector<int> &widths, int viewWidth) {
    int sum = 0;
    for (int width : widths)
        sum += width;
    // Empty input returns here, which keeps the division below off zero. Two columns of 175 in a
    // view of 300 sum to 350, so each becomes 150; a remainder is dropped.
    if (widths.empty() || sum < viewWidth)
        return widths;
    return std::vector<int>(widths.size(), viewWidth / static_cast<int>(widths.size()));
}

bool MessagingAllowed(const TMessagingInputs &in) {
    if (!in.UserFound || in.IMState != 0 || in.EntryUserName == in.OwnUserName)
        return false;
    // Types 1 and 2 each add a condition of their own; other types pass on the common tests alone.
    if (in.AdaptorType == 2 && !in.CloudAddressValid)
        return false;
    if (in.AdaptorType == 1 && !in.MessagingFlag)
        return false;
    return true;
}

TDirectoryPopupDecision DecideDirectoryPopups(const TDirectoryPopupInputs &in) {
    TDirectoryPopupDecision d;
    const bool mode1 = in.ViewMode == 1;
    const bool user = in.EntrySelected && in.EntryType == 5;
    const bool hasNumber = in.EntrySelected && !in.DisplayNumber.isEmpty();
    const bool hasMail = in.EntrySelected && !in.EmailAddress.isEmpty();
    const bool notGroup = in.EntrySelected && in.EntryType != 9;
    d.DirectoryCall = in.Connected && mode1 && (in.SearchTextPresent || hasNumber);
    d.DirectorySendMail = mode1 && hasMail;
    d.DirectorySendMessage = in.Connected && mode1 && user && !in.Extension.isEmpty();
    d.DirectoryProperties = in.EntrySelected && mode1;
    d.ShowUsers = in.ShowUsersEnabled;
    d.ShowGroups = in.ShowGroupsEnabled;
    d.ShowEntries = in.ShowEntriesEnabled;
    d.InstantMessageVisible = in.InstantMessagingConfigured;
    d.InstantMessage = mode1 && user && in.Messaging;

    d.UserCall = in.Connected && hasNumber;
    d.UserSendMessage = in.Connected && user && !in.Extension.isEmpty();
    d.UserProperties = notGroup;
    d.UserInstantMessage = in.Connected && user && in.Messaging;

    d.CallGroup = in.Connected;
    d.GroupProperties = in.Connected;
    d.CallGroupMember =
        in.Connected && in.DirectoryPanel == 2 && mode1 && in.GroupPanelExists && in.MemberRowSelected;

    d.DirEntryCall = in.Connected && hasNumber;
    d.DirEntryCallMobile = in.Connected && in.EntrySelected && !in.MobileNumber.isEmpty();
    d.DirEntrySendMail = hasMail;
    d.DirEntryProperties = notGroup;
    return d;
}

// An empty search is a prefix of the name too, so it gives false. Search "20" with number "2001"
// and name "Sales" gives true.
bool GroupFocusNumber(int resultCount, const QString &search, const QString &number, const QString &name) {
    return resultCount == 1 && number.startsWith(search, Qt::CaseInsensitive) &&
           !name.startsWith(search, Qt::CaseInsensitive);
}

bool MailtoUrl(const QString &address, QUrl &url) {
    const QString trimmed = address.trimmed();
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    if (!trimmed.isEmpty()) {
        // One address: one "@", nothing that separates recipients or starts headers.
        static const QString separators = QStringLiteral(",;?&<> \"\t");
        for (const QChar c : trimmed)
            if (separators.contains(c))
                return false;
        const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
        // Refuses a missing, leading, trailing or second "@"; url keeps its old value on this
        // return.
        if (at <= 0 || at != trimmed.lastIndexOf(QLatin1Char('@')) || at == trimmed.size() - 1)
            return false;
    }
    // Encoding turns a "+" into "%2B", while the "@" stays as it is.
    url = QUrl(QStringLiteral("mailto:") +
                   QString::fromLatin1(QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("@"))),
               QUrl::StrictMode);
    return url.isValid();
}
