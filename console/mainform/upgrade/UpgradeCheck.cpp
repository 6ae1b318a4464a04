/*
 * Runs the upgrade check at most once per controller and turns its result into a question to the
 * operator. StartUpgradeCheck creates the thread from the session's login, and OnUpdateAvailable
 * later reads the offered version, the login and the user name back from that same object, which
 * is why Stop leaves it in place. After a yes, the console goes through its exit path first, and
 * the updater is started only if the host then reports that it is terminating.
 */
#include "console/mainform/upgrade/UpgradeCheck.h"

#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/Utilities.h"
#include "console/mainform/closing/ClosingController.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/upgrade/CheckUpdateThread.h"
#include "console/mainform/upgrade/UpgradeRules.h"
#include "console/people/UserList.h"
#include "console/widgets/MessageBox.h"
#include "engine/Lang.h"
#include "platform/Folders.h"
#include "platform/ProcessStart.h"

namespace {

bool RealUpdaterStart(const QString &program, const QStringList &arguments, const std::string &input) {
    return StartDetachedWithInput(program, arguments, input);
}

// The operator's own entry: by user name (case ignored), else by extension.
const TUserListEntry *OwnUserEntry(const QString &loginUserName) {
    TUserList *users = gp_UserList;
    if (!users || loginUserName.isEmpty())
        return nullptr;
    // The whole list is searched by name before any extension is tried, so a user named "201" wins
    // over another user whose extension is 201.
    for (int i = 0; i < users->Count(); ++i)
        if (TUserListEntry *user = users->GetEntry(i);
            user && user->UserName().compare(loginUserName, Qt::CaseInsensitive) == 0)
            return user;
    return users->FindByExtension(loginUserName);
}

} // namespace

TUpgradeController::TUpgradeController(TUpgradeHost &host, const TSessionController &session,
                                       TClosingController &closing)
    : m_Host(host), m_Session(session), m_Closing(closing), m_Start(RealUpdaterStart) {}

TUpgradeController::~TUpgradeController() {
    Stop();
}

void TUpgradeController::SetUpdaterStart(TUpdaterStart start) {
    // Calling an empty std::function throws, so an empty start is replaced here and m_Start can be
    // called without a test.
    m_Start = start ? std::move(start) : TUpdaterStart(RealUpdaterStart);
}

bool TUpgradeController::StartUpgradeCheck() {
    // A thread object that exists marks the check as already started, even after Stop. A refused
    // version leaves m_Thread null, so a later call tests the version again.
    if (m_Thread || !IsUpgradeCheckVersion(GetDottedVersion()))
        return false;
    const LoginInfo_t &login = m_Session.LoginInfo();
    m_Thread =
        std::make_unique<CheckUpdateThread>(m_Host.WindowHandle(), login, OwnUserEntry(login.UserName));
    return true;
}

void TUpgradeController::Stop() {
    // The thread object stays: the check never starts again in this process.
    if (m_Thread)
        m_Thread->Stop();
}

QString TUpgradeController::OfferedVersion() const {
    return m_Thread ? m_Thread->OfferedVersion() : QString();
}

QString TUpgradeController::Translate(const QString &text) const {
    TLanguage *language = m_Host.FormLanguage();
    return language ? language->TranslateUserMessage(text) : text;
}

void TUpgradeController::OnUpdateAvailable() {
    const QString own = GetDottedVersion();
    const QString offered = OfferedVersion();
    const int r = CompareVersions(offered, own);
    // Only 1 leads to an offer; an equal or older package, or any other result, ends here with a
    // trace line.
    if (r != 1) {
        m_Host.Trace(
            "Update version is same as installed version. Installed version - %s, Update version - %s",
            qUtf8Printable(own), qUtf8Printable(offered));
        return;
    }
    // The offered version becomes part of the package URL, so it is tested before anything is
    // built from it. A console already on its way out asks nothing.
    if (m_Host.Terminating() || !IsAcceptableOfferedVersion(offered))
        return;
    const auto translate = [this](const QString &text) { return Translate(text); };
    if (m_SystemPackage) {
        // The package manager owns the program's files: no updater could replace them.
        ShowMessageBox(m_Host.Window(), UpgradeNoticeText(translate, own, offered),
                       QStringLiteral("Pultra Upgrade"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    MessageBoxInfo_t question;
    question.Owner = m_Host.Window();
    question.Text = UpgradeQuestionText(translate, own, offered);
    question.Caption = QStringLiteral("Pultra Upgrade");
    question.Flags = MB_YESNO | MB_ICONQUESTION;
    question.UpgradeButtons = true;
    if (ShowMessageBox(question) != IDYES)
        return;

    // The same login and user name the check used.
    const LoginInfo_t &login = m_Thread->Login();
    // Arguments and credentials are built as local copies before the exit path runs, so the start
    // below reads neither the login nor the thread any more.
    const QStringList arguments =
        UpdaterArguments(login, offered, CertificateFolder(login.Address), g_LanguageFile);
    const std::string credentials = UpgradeCredentials(m_Thread->UserName(), login.Password.View()) + "\r\n";
    // The call gives no result of its own; whether the exit goes on is read from Terminating()
    // afterwards.
    m_Closing.ExitApplication();
    // Cancel at the save question, or a failed save, keeps the console and drops the upgrade.
    if (!m_Host.Terminating()) {
        m_Host.Trace("Pultra upgrade cancelled: the console stays open");
        return;
    }
    // The console is already terminating here, so a failed start can only be reported, not undone.
    if (m_Start(ProgramFolder() + QStringLiteral("/PultraUpdater"), arguments, credentials))
        return;
    ShowMessageBox(m_Host.Window(), Translate(QStringLiteral("Error downloading Pultra upgrade package")),
                   QStringLiteral("Pultra"), MB_OK);
}
