// Start-up, main window life and message map.
#include "console/mainform/PultraForm.h"
#include "console/mainform/ActiveForm.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/Utilities.h"
#include "console/about/AboutFormUnit.h"
#include "console/about/SplashScreenUnit.h"
#include "console/calls/Calllist.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/collab/ConferenceList.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/HuntList.h"
#include "console/people/LocalDirectory.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserList.h"
#include "console/people/UserListForm.h"
#include "console/settings/HollexBrowseForm.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Login.h"
#include "console/settings/ShortCutText.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "console/widgets/MessageBox.h"
#include "engine/DemoEngine.h"
#include "engine/HHComp.h"
#include "engine/HollexBrowse.h"
#include "engine/HollexConfig.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"
#include "platform/Folders.h"
#include "platform/HelpViewer.h"
#include "platform/MediaPlayer.h"
#include "platform/Registry.h"
#include "platform/SegmentedProgressBar.h"
#include "platform/SocketTransport.h"
#include "platform/StringList.h"
#include "platform/TrayIcon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

TPultraForm *PultraForm = nullptr;
TUserList *gp_UserList = nullptr;
THuntList *gp_HuntList = nullptr;
TCallList *gp_CallList = nullptr;
TDirectoryList *gp_DirectoryList = nullptr;
TDirectory *gp_Directory = nullptr;

TStartUpSeams &StartUpSeams() {
    static TStartUpSeams seams;
    return seams;
}

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");

// Offers every key press to the application's short-cut event before the focused control sees it.
class TShortCutFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        // A key press travels up from the focused control; it is offered once, at its first stop.
        if (!IsFirstKeyStop(watched) || QApplication::activePopupWidget())
            return false;
        const TShortCutEvent shortCut = ApplicationShortCut();
        if (!shortCut)
            return false;
        bool handled = false;
        shortCut(static_cast<QKeyEvent *>(event), handled);
        return handled;
    }
};

// No help file is shipped yet: a help command says which file it looked for instead of doing nothing.
void ShowHelpFileMissing(QWidget *window, const QString &file) {
    QWidget *owner = window ? window : QApplication::activeModalWidget();
    if (!owner)
        owner = PultraForm;
    ShowMessageBox(owner,
                   TranslateMessage(QStringLiteral("The help file was not found:")) + QStringLiteral("\r\n") +
                       QDir::toNativeSeparators(file),
                   TranslateMessage(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONINFORMATION);
}

TDisplayCaps PrimaryDisplay() {
    if (const TDisplayCaps *display = StartUpSeams().Display.get())
        return *display;
    TDisplayCaps caps;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        caps.Width = screen->size().width();
        caps.Height = screen->size().height();
        caps.BitsPerPixel = screen->depth();
    }
    return caps;
}

} // namespace

TPultraForm::TPultraForm(QWidget *owner, std::optional<QStringList> arguments) : QMainWindow(owner) {
    PultraForm = this;
    BuildForm();
    // The window stays hidden until the post-login start shows it.
    setVisible(false);
    m_Profile->PrepareProfileFolder(QString());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_DpiScale = screen->logicalDotsPerInch() / 96.0;
    ParseCommandLine(arguments);
    TSessionController::ReadOldTlsSetting();
    m_Language->LoadLanguage();
    CreateDemoEngine();
    CreateSharedObjects();
    m_Commands->ConnectCallCommands();
    m_Commands->FillCallDialogs();
    InstallShortCuts();
    m_Session->ResetLoginRecord();
    m_Profile->ReadUserProfiles();
    m_Conferences->CreateRoomWindow(BLFManager());
    // The room window follows the skin, the rooms' monitoring and the language while it lives.
    TConferenceRoomWindow &rooms = *m_Conferences->RoomWindow();
    connect(m_Layout.get(), &TLayoutController::SkinApplied, &rooms.Form(),
            [&rooms](const TSkinData *skin) { rooms.ApplySkin(skin); });
    connect(m_Layout.get(), &TLayoutController::ConferenceRoomReset, &rooms.Form(),
            [&rooms](int room) { rooms.ResetRoom(room); });
    connect(m_Language.get(), &TLanguageController::LanguageApplied, &rooms.Form(),
            [&rooms] { rooms.UpdateLanguage(); });
    // The login dialog, when one is up, last.
    TSessionController &session = *m_Session;
    connect(
        m_Language.get(), &TLanguageController::LanguageApplied, &session,
        [&session] {
            if (TLoginForm *login = session.LoginForm())
                login->UpdateLanguage();
        },
        Qt::DirectConnection);
}

void TPultraForm::Start() {
    ShowSplash();
    if (!CheckDisplaySize() || !CheckColourDepth()) {
        RequestTerminate("m_Terminating = true, location 1");
        return;
    }
    bsTrayIcon->Show(bsTrayIcon->CurrentImage(), windowTitle());
    RunFirstLogin();
    // The post-login start shows the window inside the login, and its show event has run by now.
    if (!isVisible())
        m_FormShown = false;
    m_Calls->UpdateCallHistoryPanel();
    if (m_Session->LoginCancelled()) {
        // An error path's Cancel may have ended the program already.
        if (!m_Terminating)
            RequestTerminate("m_Terminating = true, location 2");
        return;
    }
    FinishStartUp();
}

void TPultraForm::BuildForm() {
    setObjectName(QStringLiteral("PultraForm"));
    FormComponent = new TComponent(TComponent::Application(), QStringLiteral("PultraForm"), this);
    setWindowTitle(QStringLiteral("Hollex Pultra"));
    resize(810, 617);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    BuildControls(this, FormComponent);
    CreateComponents();
    m_Session =
        std::make_unique<TSessionController>(static_cast<TSessionHost &>(*this), TSessionControls(*this));
    m_Profile = std::make_unique<TProfileController>(static_cast<TProfileHost &>(*this),
                                                     TProfileControls(*this), *m_Session);
    m_DataFiles = std::make_unique<TDataFileRouter>(static_cast<TDataFileRouterHost &>(*this), m_ReplyReads);
    m_DirectorySources =
        std::make_unique<TDirectorySources>(static_cast<TDirectorySourcesHost &>(*this), *m_Session);
    m_Closing = std::make_unique<TClosingController>(static_cast<TClosingHost &>(*this),
                                                     TClosingControls(*this), *m_Session, *m_Profile);
    m_StatusBar = std::make_unique<TStatusBarController>(static_cast<TStatusBarHost &>(*this),
                                                         TStatusBarControls(*this), *m_Session, *m_Profile);
    // The views are made after the presenter: each read asks the view of the moment, and a view
    // already freed reads as no selection.
    m_Calls = std::make_unique<TCallPresenter>(
        static_cast<TCallPresenterHost &>(*this), TCallPresenterControls(*this), *m_Session,
        *m_DirectorySources,
        TCallSelectionReads{
            [this] { return m_DirectoryView ? m_DirectoryView->GetSelectedEntry() : nullptr; },
            [this] { return m_DirectoryView ? m_DirectoryView->GetSelectedEntryNumber() : QString(); },
            [this] { return m_DirectoryView && !m_DirectoryView->SearchText().isEmpty(); },
            [this] { return m_Conferences ? m_Conferences->ConferencesSelected() : 0; },
            [this] { return m_Conferences && m_Conferences->SelectedConferenceCanAddCall(); }});
    m_History = std::make_unique<TCallHistoryController>(static_cast<TCallHistoryControllerHost &>(*this),
                                                         TCallHistoryControls(*this), *m_Calls, *m_Session,
                                                         *m_StatusBar);
    m_Commands =
        std::make_unique<TCallCommands>(static_cast<TCallCommandsHost &>(*this), TCallCommandControls(*this),
                                        *m_Session, *m_Calls, *m_History);
    m_Closing->SetCallAreas(*m_Calls, *m_Commands, *m_History);
    m_StatusBar->SetCommands(*m_Commands);
    ConnectHandlers();
    m_ParkSlots = std::make_unique<TParkSlotPanel>(static_cast<TParkSlotPanelHost &>(*this),
                                                   TParkSlotControls(*this), *m_Calls);
    m_OperatorPanel = std::make_unique<TOperatorPanel>(static_cast<TOperatorPanelHost &>(*this),
                                                       TOperatorPanelControls(*this), *m_Calls, *m_History,
                                                       *m_Closing, *m_StatusBar);
    m_Layout = std::make_unique<TLayoutController>(static_cast<TLayoutHost &>(*this), TLayoutControls(*this),
                                                   *m_Session, *m_Closing, *m_DataFiles, *m_Calls,
                                                   *m_ParkSlots, *m_OperatorPanel);
    m_Language =
        std::make_unique<TLanguageController>(static_cast<TLanguageHost &>(*this), TLanguageControls(*this));
    m_DragDrop =
        std::make_unique<TDragDropController>(static_cast<TDragDropHost &>(*this), TDragDropControls(*this),
                                              *m_DirectorySources, *m_Calls, *m_ParkSlots);
    m_Upgrade =
        std::make_unique<TUpgradeController>(static_cast<TUpgradeHost &>(*this), *m_Session, *m_Closing);
    m_DirectoryView = std::make_unique<TDirectoryViewController>(
        static_cast<TDirectoryViewHost &>(*this), TDirectoryViewControls(*this),
        TDirectoryViewNeighbours{*m_Session, *m_DirectorySources, *m_Calls});
    m_DirectoryView->Bind();
    m_Conferences = std::make_unique<TConferenceView>(static_cast<TConferenceViewHost &>(*this),
                                                      TConferenceViewControls(*this), *m_DirectoryView,
                                                      *m_DirectorySources, *m_Calls, *m_Session);
    m_Conferences->ConnectControls();
    m_Messaging = std::make_unique<TInstantMessaging>(
        static_cast<TInstantMessagingHost &>(*this), TMessagingControls(*this),
        TMessagingNeighbours{*m_Session, *m_Profile, *m_Closing, *m_DirectorySources});
    m_Messaging->Bind();
    // Who follows whom, by the area that announces.
    ConnectSession();
    ConnectProfile();
    ConnectParkSlots();
    ConnectOperatorPanel();
    ConnectLayout();
    ConnectLanguage();
    ConnectDirectorySources();
    ConnectDirectoryView();
    ConnectMessaging();
    ConnectClosing();
    ConnectCallPresenter();
    ConnectDataFileRouter();
    LinkLaterAreas();
}

// Each function below connects what one area announces to the areas that follow it, directly and with
// the follower as context (an area freed takes its connections along). Qt calls a signal's followers
// in the order connected, so each signal's followers stand together, in that order.

// The profile follows the session's choice of profile and the lost session's settings; messaging
// follows the login and the link.
void TPultraForm::ConnectSession() {
    TSessionController *session = m_Session.get();
    TProfileController *profile = m_Profile.get();
    const auto direct = Qt::DirectConnection;
    connect(session, &TSessionController::ProfileChosen, profile, &TProfileController::SetCurrentProfilePath,
            direct);
    connect(session, &TSessionController::SessionLost, profile,
            &TProfileController::KeepSettingsOfLostSession, direct);
    connect(session, &TSessionController::LoginAsked, profile,
            &TProfileController::ForgetSettingsOfLostSession, direct);
    connect(session, &TSessionController::MainWindowShown, profile,
            &TProfileController::RememberSavedFormSoon, direct);
    TInstantMessaging &messaging = *m_Messaging;
    connect(
        session, &TSessionController::LoggingIn, &messaging,
        [&messaging] { messaging.DeInitIMAdaptor(false); }, direct);
    connect(session, &TSessionController::ConnectionStatusChanged, &messaging,
            &TInstantMessaging::UpdateIMStatus, direct);
}

// The options applied, the options dialog closed and the profile saved.
void TPultraForm::ConnectProfile() {
    TProfileController *profile = m_Profile.get();
    const auto direct = Qt::DirectConnection;
    // The bands are laid out once, at the end, not after every step of the options' apply.
    connect(
        profile, &TProfileController::SettingsApplied, m_Layout.get(),
        [&layout = *m_Layout] {
            layout.BeginLayoutUpdate();
            layout.ApplyLayoutSettings();
            layout.EndLayoutUpdate();
        },
        direct);
    connect(profile, &TProfileController::SettingsApplied, m_Messaging.get(),
            &TInstantMessaging::ApplyMessagingOptions, direct);
    // After the options dialog: the search view shown again, the local-file item it had selected
    // looked for among the file's entries as they are now (a reload still running comes in first).
    connect(profile, &TProfileController::OptionsCancelled, m_DirectorySources.get(),
            &TDirectorySources::ReloadLocalDirectory, direct);
    connect(profile, &TProfileController::OptionsClosed, m_DirectoryView.get(),
            &TDirectoryViewController::RefreshSearchView, direct);
    connect(
        profile, &TProfileController::OptionsClosed, m_DirectorySources.get(),
        [&sources = *m_DirectorySources](const QString &localFileItem) {
            if (TLocalDirectory *local = sources.LocalDirectory(); local && !localFileItem.isEmpty())
                local->FinishLoading();
        },
        direct);
    connect(
        profile, &TProfileController::OptionsClosed, m_DirectoryView.get(),
        [&view = *m_DirectoryView](const QString &localFileItem) {
            if (!localFileItem.isEmpty())
                view.SelectLocalFileItem(localFileItem);
        },
        direct);
    connect(profile, &TProfileController::ProfileSavedByOperator, m_History.get(),
            &TCallHistoryController::SaveCallHistory, direct);
}

// The layout follows the park-slot panel's height.
void TPultraForm::ConnectParkSlots() {
    connect(m_ParkSlots.get(), &TParkSlotPanel::ShownHeightChanged, m_Layout.get(),
            &TLayoutController::GrowClientHeight, Qt::DirectConnection);
}

// The layout follows the operator panel's arranging.
void TPultraForm::ConnectOperatorPanel() {
    TOperatorPanel *panel = m_OperatorPanel.get();
    TLayoutController *layout = m_Layout.get();
    const auto direct = Qt::DirectConnection;
    connect(panel, &TOperatorPanel::ArrangeStarted, layout, &TLayoutController::BeginLayoutUpdate, direct);
    connect(panel, &TOperatorPanel::ArrangeFinished, layout, &TLayoutController::EndLayoutUpdate, direct);
    connect(panel, &TOperatorPanel::PanelHidden, layout, &TLayoutController::RelayOut, direct);
}

// A profile's settings on the window, then its texts in the language chosen (the room window follows
// the skin from the constructor, once it exists).
void TPultraForm::ConnectLayout() {
    connect(m_Layout.get(), &TLayoutController::LanguageDue, m_Language.get(),
            &TLanguageController::ReapplyLanguage, Qt::DirectConnection);
}

// The park slots and the fonts before a translation, the search view once the language is applied
// (the room window and the login dialog after it, from the constructor).
void TPultraForm::ConnectLanguage() {
    TLanguageController *language = m_Language.get();
    const auto direct = Qt::DirectConnection;
    connect(language, &TLanguageController::TranslationStarting, m_ParkSlots.get(),
            &TParkSlotPanel::ArrangeParkSlotButtons, direct);
    connect(language, &TLanguageController::TranslationStarting, m_Layout.get(),
            &TLayoutController::ApplyFonts, direct);
    connect(language, &TLanguageController::LanguageApplied, m_DirectoryView.get(),
            &TDirectoryViewController::ApplyLanguage, direct);
}

// The search view follows a source loaded.
void TPultraForm::ConnectDirectorySources() {
    connect(m_DirectorySources.get(), &TDirectorySources::SourceLoaded, m_DirectoryView.get(),
            &TDirectoryViewController::RefreshSearchView, Qt::DirectConnection);
}

// The router takes the view's requests; the conferences follow its search and its view switch.
void TPultraForm::ConnectDirectoryView() {
    TDirectoryViewController *view = m_DirectoryView.get();
    TDataFileRouter *router = m_DataFiles.get();
    const auto direct = Qt::DirectConnection;
    connect(view, &TDirectoryViewController::SearchBoxClicked, router, &TDataFileRouter::SearchEditBoxClick,
            direct);
    connect(
        view, &TDirectoryViewController::TaggedRequestAsked, router,
        [router](const QByteArray &tag, const QByteArray &file, const QString &argument) {
            router->RequestTagged(tag.constData(), file.constData(), argument);
        },
        direct);
    connect(view, &TDirectoryViewController::ForwardingEntryChosen, router,
            &TDataFileRouter::SetForwardingEntry, direct);
    connect(view, &TDirectoryViewController::RefreshUserAsked, router, &TDataFileRouter::RequestUserRefresh,
            direct);
    TConferenceView *conferences = m_Conferences.get();
    connect(view, &TDirectoryViewController::ConferenceSearchChanged, conferences,
            &TConferenceView::SelectConferenceBySearchText, direct);
    connect(
        view, &TDirectoryViewController::ConferenceViewApplied, conferences,
        [conferences] {
            conferences->ShowConferenceListPanel();
            // At once, as the view switch asks: the refresh timer's first tick is seconds away.
            conferences->RequestConferenceLists(true);
        },
        direct);
}

// The search list follows the presences; the chat opens with the user the search list selects at the
// time of the command.
void TPultraForm::ConnectMessaging() {
    TInstantMessaging *messaging = m_Messaging.get();
    const auto direct = Qt::DirectConnection;
    connect(messaging, &TInstantMessaging::PresencesChanged, m_DirectoryView.get(),
            &TDirectoryViewController::RedrawSearchList, direct);
    connect(
        messaging, &TInstantMessaging::ChatWithSelectionAsked, messaging,
        [messaging, &view = *m_DirectoryView] { messaging->OpenChatWith(view.GetSelectedEntry()); }, direct);
}

// Messaging follows the window's closing and the program's end.
void TPultraForm::ConnectClosing() {
    TInstantMessaging *messaging = m_Messaging.get();
    const auto direct = Qt::DirectConnection;
    connect(m_Closing.get(), &TClosingController::WindowClosing, messaging, &TInstantMessaging::FreeChatForm,
            direct);
    connect(
        m_Closing.get(), &TClosingController::ProgramEnding, messaging,
        [messaging] { messaging->DeInitIMAdaptor(true); }, direct);
}

// Direct connections: the areas follow within the engine event, in the order the presenter announces.
void TPultraForm::ConnectCallPresenter() {
    TCallPresenter *calls = m_Calls.get();
    // Each step carries the area it calls as the connection's context: an area freed takes it along.
    const auto follow = [calls](auto signal, QObject *receiver, auto step) {
        QObject::connect(calls, signal, receiver, step, Qt::DirectConnection);
    };
    TCallCommands &commands = *m_Commands;
    follow(&TCallPresenter::CallEnded, &commands,
           [&commands](TCall *call) { commands.CloseCodePromptOf(call); });
    follow(&TCallPresenter::DialPadTransferAsked, &commands,
           [&commands](TCall *call) { commands.TransferCallWithDialPad(call); });
    TStatusBarController &statusBar = *m_StatusBar;
    follow(&TCallPresenter::TransferRefused, &statusBar,
           [&statusBar](const QString &text) { statusBar.ShowPassingNotice(text); });
    TDragDropController &drag = *m_DragDrop;
    follow(&TCallPresenter::DraggedCallChanged, &drag, [&drag](TCall *call) { drag.SetDraggedCall(call); });
    TCallHistoryController &history = *m_History;
    follow(&TCallPresenter::HistoryCallRemoved, &history,
           [&history](THistoryList list, TCall *call) { history.RemoveCallFromHistoryList(list, call); });
    follow(&TCallPresenter::HistoryCallAdded, &history,
           [&history](THistoryList list, TCall *call) { history.AddCallToHistoryList(list, call); });
    TLayoutController &layout = *m_Layout;
    // The lamps gave way: the held-calls panel, which the history covers, takes the whole band; then
    // the history shows or hides.
    follow(&TCallPresenter::HistoryShown, &layout, [&layout] { layout.HeldCallsBLFPanelResize(); });
    follow(&TCallPresenter::HistoryShown, &history, [&history](bool shown) { history.ShowFrame(shown); });
    follow(&TCallPresenter::HeldCallsPanelsChanged, &layout,
           [&layout] { layout.ArrangeHeldCallsBLFPanel(); });
    follow(&TCallPresenter::CallPanelsSizeChanged, &layout, [&layout] { layout.UpdateAppSize(); });
    follow(&TCallPresenter::CallPanelsChanged, &layout, [&layout] { layout.ThrottledRepaint(); });
    TClosingController &closing = *m_Closing;
    follow(&TCallPresenter::SystemTrayChanged, &closing, [&closing] { closing.UpdateSystemTray(); });
    TParkSlotPanel &parkSlots = *m_ParkSlots;
    follow(&TCallPresenter::ParkSlotChanged, &parkSlots,
           [&parkSlots](int index) { parkSlots.UpdateParkSlotButton(index); });
    TOperatorPanel &queues = *m_OperatorPanel;
    follow(&TCallPresenter::QueueChanged, &queues, [&queues](int index) { queues.UpdateQueueStatus(index); });
    follow(&TCallPresenter::QueueAlarmRaised, &queues, [&queues](int index) {
        queues.PlayQueueMediaFile(index);
        queues.NotifyQueueAlarm();
    });
    // The sources forget the user before the search view shows the list again.
    TDirectorySources &sources = *m_DirectorySources;
    follow(&TCallPresenter::UserRemoved, &sources,
           [&sources](const QString &extension) { sources.RemoveUser(extension); });
    QObject::connect(calls, &TCallPresenter::UserRemoved, m_DirectoryView.get(),
                     &TDirectoryViewController::RefreshSearchView, Qt::DirectConnection);
    QObject::connect(m_DirectoryView.get(), &TDirectoryViewController::SelectionChanged, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
    QObject::connect(calls, &TCallPresenter::SearchFocusAsked, m_DirectoryView.get(),
                     &TDirectoryViewController::FocusSearchBox, Qt::DirectConnection);
    QObject::connect(m_Conferences.get(), &TConferenceView::SelectionChanged, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
    // What else the call controls read changed.
    QObject::connect(m_Session.get(), &TSessionController::CallAbilitiesChanged, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
    QObject::connect(m_Profile.get(), &TProfileController::ProfileSavedAs, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
    QObject::connect(m_Commands.get(), &TCallCommands::RecordingChanged, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
    QObject::connect(m_DataFiles.get(), &TDataFileRouter::CallUserStatusChanged, calls,
                     &TCallPresenter::UpdateCallControls, Qt::DirectConnection);
}

// The back links: each area made before a neighbour it calls gets it once both exist.
void TPultraForm::LinkLaterAreas() {
    m_Session->LinkLaterAreas({m_Profile.get(), m_Closing.get()});
    m_StatusBar->SetMessaging(*m_Messaging);
    m_Commands->SetSearchView(*m_DirectoryView);
    m_DragDrop->SetSearchView(*m_DirectoryView);
    m_Layout->LinkLaterAreas(*m_DirectoryView);
}

void TPultraForm::CreateDemoEngine() {
    // The demo engine serves only when demo mode is switched on at the connect.
    m_DemoEngine = new TDemoEngine(FormComponent, QStringLiteral("DemoEngine"));
    if (gp_Korvo)
        gp_Korvo->SetDemoEngine(m_DemoEngine);
    TelephonyEngine->SetDemoEngine(m_DemoEngine);
}

void TPultraForm::InstallShortCuts() {
    SetApplicationShortCut([this](QKeyEvent *key, bool &handled) { FormShortCut(key, handled); });
    InstallShortCutFilter();
}

void TPultraForm::TakeStartUpSplash(std::unique_ptr<TSplashScreen> splash, const QElapsedTimer &started) {
    m_StartUpSplash = std::move(splash);
    m_Started = started;
}

void TPultraForm::ShowSplash() {
    std::unique_ptr<TSplashScreen> splash = std::move(m_StartUpSplash);
    if (splash) {
        // Shown before the window chose its language.
        splash->UseLanguageFile(g_LanguageFile);
    } else {
        splash = std::make_unique<TSplashScreen>(this);
        splash->show();
        m_Started.start();
    }
    TSplashScreen::WaitUntil(m_Started, StartUpSeams().SplashTimeMs);
    splash->hide();
}

void TPultraForm::RunFirstLogin() {
    // The modal dialog runs the whole connect and the post-login start.
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (registry.KeyExists(ProgramKey)) {
        m_Session->ShowLoginForm(QString(), true, 3000);
        return;
    }
    HollexBrowse->Browse();
    if (HollexBrowse->Found() == 0)
        m_Session->ShowFirstLoginForm(QString());
    else if (HollexBrowse->Found() == 1)
        m_Session->ShowFirstLoginForm(QString::fromStdString(HollexBrowse->GetAddress(0)));
    else
        ShowBrowseDialog();
}

void TPultraForm::ShowBrowseDialog() {
    // OK and Cancel open the login dialog from within the browse dialog.
    HollexBrowseInfo_t info;
    info.BroadcastAddress = StartUpSeams().DiscoveryAddress.toStdString();
    info.HollexBrowse = HollexBrowse;
    THollexBrowseForm form(this, &info, &SkinData, m_Session.get());
    ShowModalNoShortCut(&form);
}

void TPultraForm::FinishStartUp() {
    m_DataFiles->BindKorvoEvents();
    m_Commands->CreateCodeDialPad();
    // A login history that came in while the start-up dialog was up keeps its two minutes.
    if (!m_StatusBar->LoginHistoryTimer()->isActive()) {
        lblLastLogin->hide();
        lblFailedAttempt->hide();
        lblLoginDetails->hide();
    }
    m_Session->ForgetConnectionLoss();
}

void TPultraForm::ResetSessionAreas() {
    m_Commands->ResetNewMessages();
    m_Profile->UpdateCaption();
    m_Calls->Timer1Second().stop();
    m_OperatorPanel->RunLedTimer(false);
    m_Layout->ForgetMonitoring();
    m_Calls->ClearCallState();
    SearchResultsModel->Clear();
    m_DirectoryView->ResetSession();
    // Before the post-login start empties the user list the user entries point at.
    m_DirectorySources->ClearDirectory();
    if (TBLFManager *lamps = BLFManager())
        lamps->DeleteAllBLFGroups();
    m_Conferences->ResetSession();
}

void TPultraForm::StartSessionAreas(LoginInfo_t *login, bool adminMode) {
    // Bound before the session asks for its first data files (the sources' Load among them): their
    // replies may be handled while the start-up login dialog's loop still runs.
    m_DataFiles->BindKorvoEvents();
    m_Profile->OpenUserProfile(login, adminMode);
    m_Profile->RestoreSettingsOfLostSession();
    m_Layout->BeginLayoutUpdate();
    SearchEditBox->clear();
    m_DirectoryView->ResetSearchList();
    m_Conferences->StartSession();
    m_Profile->LoadSettingsObjects();
    m_DataFiles->ForgetUsers();
    if (gp_UserList)
        gp_UserList->Clear();
    if (gp_HuntList)
        gp_HuntList->Clear();
    m_DirectorySources->StartDirectorySources();
    m_History->LoadCallHistory();
    m_Layout->ApplyLayoutSettings();
    m_Profile->WriteLanguageToRegistry();
    m_Profile->ShowProfileStatus();
    m_Layout->EndLayoutUpdate();
    if (!adminMode)
        m_Calls->Timer1Second().start();
}

void TPultraForm::ShowMainWindow() {
    show();
    if (SearchEditBox->isVisible())
        SearchEditBox->setFocus();
    QApplication::restoreOverrideCursor();
}

TPultraForm::~TPultraForm() {
    m_Conferences->FreeRoomWindow();
    FormDestroy();
    EndAreas();
    // The process-wide state this window set goes back to how it found it, for a window made later.
    THelpViewer::SetMissingFileNotice(nullptr);
    if (ApplicationMainWindow() == Handle())
        SetApplicationMainWindow(0);
    TSocketTransport::SetAllowOldTls(false);
    // Nothing is delivered to a half-destroyed window.
    ReleaseHandle();
    if (PultraForm == this)
        PultraForm = nullptr;
}

void TPultraForm::CreateComponents() {
    TelephonyEngine = StartUpSeams().MakeTelephonyEngine ? StartUpSeams().MakeTelephonyEngine(this)
                                                         : new TTelephonyEngine(this);
    TelephonyEngine->SetTimeout(10);
    // A ping every idle wait (10 s): the link then notices a phone system gone silent within 20 s.
    TelephonyEngine->SetKeepAlive(1);
    TelephonyEngine->SetRetry(2);
    TelephonyEngine->SetDebug(true);
    SetApplicationMainWindow(Handle());
    gp_ChildSkinData = &bsChildSkinData;
    SetHelperTracer(this);
    THelpViewer::SetMissingFileNotice(ShowHelpFileMissing);

    HollexBrowse = new THollexBrowse(FormComponent, QStringLiteral("HollexBrowse"));
    HollexBrowse->SetAllowUI(true);
    HollexBrowse->SetWait(StartUpSeams().DiscoveryWaitSeconds);
    HollexBrowse->SetCaption("Searching...");
    HollexBrowse->SetBroadcastAddress(StartUpSeams().DiscoveryAddress.toStdString());
    HollexBrowse->SetDiscoveryPort(StartUpSeams().DiscoveryPort);

    HollexConfig = new THollexConfig(FormComponent, QStringLiteral("HollexConfig"));
    MainFormLang = new TLanguage(FormComponent, QStringLiteral("MainFormLang"));
    HHComp = new THHComp(FormComponent, QStringLiteral("HHComp"));
    bsTrayIcon = new TTrayIcon(this);
    bsTrayIcon->setObjectName(QStringLiteral("bsTrayIcon"));
    MediaPlayer = new TMediaPlayer(this, QStringLiteral("MediaPlayer"));
}

void TPultraForm::ConnectHandlers() {
    TProfileController *profile = m_Profile.get();
    TSessionController *session = m_Session.get();
    connect(FileSaveProfile, &QAction::triggered, profile, [profile] { profile->FileSaveProfileClick(); });
    connect(SaveProfileButton, &QToolButton::clicked, profile,
            [profile] { profile->FileSaveProfileClick(); });
    connect(FileSaveProfileAs, &QAction::triggered, profile,
            [profile] { profile->FileSaveProfileAsClick(); });
    connect(HelpContents, &QAction::triggered, this, [this] { HelpContentsActionExecute(); });
    connect(HelpIndex, &QAction::triggered, this, [this] { HelpIndexActionExecute(); });
    connect(HelpAbout, &QAction::triggered, this, [this] { HelpAboutActionExecute(); });
    connect(ViewPreferences, &QAction::triggered, profile, [profile] { profile->ViewPreferencesClick(); });
    connect(FileLogin, &QAction::triggered, session, [session] { session->FileLoginClick(); });
    connect(OpenProfileButton, &QToolButton::clicked, session, [session] { session->FileLoginClick(); });
    connect(ChangePasswordMenuItem, &QAction::triggered, session,
            [session] { session->ChangePasswordMenuItemClick(); });
    connect(ToolsOptions->menuAction(), &QAction::triggered, profile,
            [profile] { profile->ToolsOptionsClick(); });
    connect(OptionsToolButton, &QToolButton::clicked, profile,
            [profile] { profile->OptionsToolButtonClick(); });
    // Each item opens the page of its index; the last one is the messaging page.
    const QList<QAction *> pages = ToolsOptions->actions();
    for (int page = 0; page < pages.size(); ++page)
        connect(pages[page], &QAction::triggered, profile,
                [profile, page] { profile->OptionsSubMenuItemClick(page); });
    m_Closing->SetUpTray();
    m_Session->BindEngineEvents();
    m_DataFiles->BindEngineEvents();
    m_Calls->BindCallEvents();
    connect(CloseScriptPanelButton, &QPushButton::clicked, m_Calls.get(),
            [&calls = *m_Calls] { calls.CloseScriptPanelButtonClick(); });
}

void TPultraForm::CreateSharedObjects() {
    gp_UserList = new TUserList();
    gp_HuntList = new THuntList();
    TmpHuntList = new THuntList(true);
    gp_CallList = new TCallList();
    gp_Directory = new TDirectory(true, 0);
    // The list never draws an entry a source has freed.
    gp_Directory->OnEntriesRemoved = [this](const std::vector<TEntrySerial> &) {
        if (m_DirectoryView)
            m_DirectoryView->ResetSearchList();
    };
    gp_DirectoryList = new TDirectoryList();
    gp_ConferenceList = new TConferenceList(
        [this](int room) { return m_Conferences ? m_Conferences->RoomHost(room) : QString(); });
    gp_TemplateSettings = new TTemplateSettings(font().family(), 8);
    gp_KeyMode = new TKeyMode();
    gp_QueueMode = new TQueueMode();
    gp_ParkSlot = new TParkSlot();
    // The user-list dialog asks for the phone system's list through the main window.
    SetMainUserListProvider([] { return gp_UserList; });
    m_Calls->CreateCallFrames();
    m_DragDrop->BindCallInfoViews();
    m_BLFArea = std::make_unique<TBLFArea>(
        BLFPanel, *m_Calls, *m_DragDrop, *m_Layout, [&router = *m_DataFiles] { router.RefreshBLFStatus(); },
        m_OnCall, bsChildSkinData);
    TBLFManager *lamps = m_BLFArea->Field();
    m_Commands->SetBLFManager(lamps);
    m_Layout->SetBLFManager(lamps);
    // After each translation the areas relabel in this order; the lamps' place among them is why it
    // is connected once they exist.
    TLanguageController *language = m_Language.get();
    connect(language, &TLanguageController::TextsTranslated, m_Profile.get(),
            &TProfileController::UpdateCaption, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_Calls.get(),
            &TCallPresenter::UpdateCallDisplay, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_ParkSlots.get(),
            &TParkSlotPanel::UpdateLanguage, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_OperatorPanel.get(),
            &TOperatorPanel::UpdateQueueLanguage, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_OperatorPanel.get(),
            &TOperatorPanel::TranslateRecallQueueName, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_Calls.get(),
            &TCallPresenter::UpdateFramesLanguage, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, lamps, &TBLFManager::ApplyLanguage,
            Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_History.get(),
            &TCallHistoryController::UpdateLanguage, Qt::DirectConnection);
    connect(language, &TLanguageController::TextsTranslated, m_StatusBar.get(),
            &TStatusBarController::UpdateLanguage, Qt::DirectConnection);
}

void TPultraForm::RequestTerminate(const char *location) {
    if (location)
        Trace("%s", location);
    m_Terminating = true;
    m_TerminateRequested = true;
    QCoreApplication::quit();
}

void TPultraForm::ParseCommandLine(const std::optional<QStringList> &given) {
    QStringList arguments;
    if (const QStringList *seam = StartUpSeams().Arguments.get())
        arguments = *seam;
    else if (given)
        arguments = *given;
    else
        arguments = QCoreApplication::arguments().mid(1);
    const TCommandLine line = ParseCommandLineArguments(arguments);
    m_DemoMode = m_DemoMode || line.DemoMode;
    m_OnCall = m_OnCall || line.OnCall;
    if (line.TraceLevel)
        m_TraceLevel = line.TraceLevel;
    if (line.ProfileName.isEmpty())
        return;
    const QString file =
        CommandLineProfileFile(GetUserDataPath(QStringLiteral("/Profiles/")), line.ProfileName);
    if (file.isEmpty()) {
        Trace("ParseCommandLine: profile name refused: %s", qUtf8Printable(line.ProfileName));
        return;
    }
    if (QFile::exists(file))
        m_Session->SetStartUpProfile(file);
}

bool TPultraForm::CheckDisplaySize() {
    const TDisplayCaps display = PrimaryDisplay();
    if (IsDisplaySizeSufficient(display.Width, display.Height))
        return true;
    ShowMessageBox(this,
                   TranslateMessage(QStringLiteral("This application requires the display adapter for your "
                                                   "computer to be configured with a resolution of at "
                                                   "least 800 by 600 pixels.")),
                   TranslateMessage(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONSTOP);
    return false;
}

bool TPultraForm::CheckColourDepth() {
    const TDisplayCaps display = PrimaryDisplay();
    if (IsColourDepthSufficient(display.BitsPerPixel * display.Planes))
        return true;
    // A plain message dialog; it goes through the program's box so that tests see it.
    ShowMessageBox(this,
                   TranslateMessage(QStringLiteral("This application requires the display adapter for your "
                                                   "computer to be configured for High Color (16 bit).")),
                   QCoreApplication::applicationName(), MB_OK);
    return false;
}

void TPultraForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TPultraForm::FormShow() {
    Trace("Pultra Version=%s", qUtf8Printable(GetDisplayVersion()));
    if (TOnHold *held = m_Calls->GetHeldCallsFrame())
        FitListViewLastColumn(held->HeldCallsListView);
    m_FormShown = true;
}

void TPultraForm::closeEvent(QCloseEvent *event) {
    // An orderly end already under way asks nothing more.
    if (m_Terminating) {
        QMainWindow::closeEvent(event);
        return;
    }
    m_Closing->CloseEvent(event);
}

void TPultraForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The window stands in for the application: its minimised state is the application's.
    const bool wasMinimized = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized)
        m_Closing->AppMinimize();
    else if (!isMinimized() && wasMinimized)
        m_Closing->AppRestore();
}

void TPultraForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    m_StatusBar->FormResize();
}

void TPultraForm::FormDestroy() {
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    Trace("m_Terminating = true, location 3");
    m_Terminating = true;
    setEnabled(false);
    m_Calls->Timer1Second().stop();
    m_OperatorPanel->RunLedTimer(false);
    // No data-file reply reaches the lists freed below or a freed window.
    m_DataFiles->UnbindKorvoEvents();
    m_Conferences->FormDestroy();
    m_Commands->EmptyCallDialogs();
    // The refresh thread never outlives the sources it reloads.
    m_DirectorySources->StopRefreshThread();
    // A running upgrade check is aborted; it never posts to a freed window.
    m_Upgrade->Stop();
    // Logged out, its thread joined and its windows and adaptors freed while the user list is there.
    m_Messaging->FormDestroy();
    m_Language->Unbind();
    m_Session->EndSession();
    bsTrayIcon->Remove();
    bsTrayIcon->OnDblClick = nullptr;
    m_DirectorySources->DisconnectOutlook();
    if (ApplicationShortCut())
        SetApplicationShortCut(nullptr);
    delete m_ShortCutFilter;
    m_ShortCutFilter = nullptr;
    SetMainUserListProvider(nullptr);
    if (gp_ChildSkinData == &bsChildSkinData)
        gp_ChildSkinData = nullptr;

    delete gp_TemplateSettings;
    gp_TemplateSettings = nullptr;
    m_Profile->CloseUserProfile();
    m_Session->FreeLoginForm();
    delete gp_KeyMode;
    gp_KeyMode = nullptr;
    m_Calls->FreeCallFrames();
    delete gp_QueueMode;
    gp_QueueMode = nullptr;
    delete gp_ParkSlot;
    gp_ParkSlot = nullptr;
    m_History->FreeFrame();
    m_DirectoryView->FreePanels();
    // The manager before its sources: it clears them on its way out.
    delete gp_Directory;
    gp_Directory = nullptr;
    m_DirectorySources->FreeSources();
    delete gp_DirectoryList;
    gp_DirectoryList = nullptr;
    m_BLFArea->FreeField();
    delete gp_ConferenceList;
    gp_ConferenceList = nullptr;
    delete gp_UserList;
    gp_UserList = nullptr;
    delete gp_HuntList;
    gp_HuntList = nullptr;
    delete TmpHuntList;
    TmpHuntList = nullptr;
    delete gp_CallList;
    gp_CallList = nullptr;

    // The engine's threads end before the demo engine they may reach is freed.
    SetHelperTracer(nullptr);
    delete TelephonyEngine;
    TelephonyEngine = nullptr;
    delete m_DemoEngine;
    m_DemoEngine = nullptr;
    if (g_Language)
        delete g_Language.data();
}

// Callers go before the neighbours they were given, so that no area is called once it is gone (the
// back links' holders call none of them on their way out); every connection between areas has its
// receiver as context, so an area freed takes its connections with it. Each reset leaves its slot null
// while the area is freed.
void TPultraForm::EndAreas() {
    m_Messaging.reset();
    m_Conferences.reset();
    m_DirectoryView.reset();
    m_Upgrade.reset();
    m_Language.reset();
    m_Layout.reset();
    m_OperatorPanel.reset();
    m_ParkSlots.reset();
    m_Closing.reset();
    m_StatusBar.reset();
    m_History.reset();
    m_DirectorySources.reset();
    m_DataFiles.reset();
    m_Commands.reset();
    m_Calls.reset();
    m_DragDrop.reset();
    m_Profile.reset();
    m_Session.reset();
    m_BLFArea.reset();
}

bool TPultraForm::TraceOn() const {
    return m_TraceLevel == 1 || m_TraceLevel == 2;
}

void TPultraForm::WriteTrace(const std::string &text) const {
    // The window's own switch has passed the line (or it is forced): the library's, off after a login
    // without -debug, must not drop it.
    if (TTelephonyEngine *engine = TelephonyEngine)
        engine->TraceForce("%s", text.c_str());
}

void TPultraForm::InstallShortCutFilter() {
    if (m_ShortCutFilter)
        return;
    m_ShortCutFilter = new TShortCutFilter(this);
    qApp->installEventFilter(m_ShortCutFilter);
}

bool TPultraForm::MenuTakesShortCut(QWidget *menu, QKeyEvent *key, const std::function<void()> &refresh) {
    if (!menu)
        return false;
    const TShortCut shortCut = KeyCombinationToShortCut(key->keyCombination());
    if (shortCut == 0)
        return false;
    const std::function<bool(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
        for (QAction *action : actions) {
            if (QMenu *sub = action->menu()) {
                if (walk(sub->actions()))
                    return true;
                continue;
            }
            if (!action->isSeparator() && KeySequenceToShortCut(action->shortcut()) == shortCut) {
                if (refresh)
                    refresh();
                if (!action->isEnabled())
                    return false;
                action->trigger();
                return true;
            }
        }
        return false;
    };
    return walk(menu->actions());
}

void TPultraForm::FormShortCut(QKeyEvent *key, bool &handled) {
    handled = false;
    if (m_Calls->ScriptPanelShown() && KeyFocusWidget(this) == CloseScriptPanelButton &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_Calls->CurrentCallIncoming()) {
        m_Calls->CloseScriptPanelButtonClick();
        handled = true;
        return;
    }
    TOnHold *held = m_Calls->GetHeldCallsFrame();
    TBLFManager *lamps = BLFManager();
    QMenu *lampMenu = lamps ? lamps->BLFPopupMenu : nullptr;
    QWidget *menus[] = {MainMenuBar, DirectoryPopupMenu, nullptr, held ? held->OnHoldPopupMenu : nullptr,
                        lampMenu};
    if (m_DirectorySources->DirectoryViewMode() == 1) {
        switch (m_DirectoryView->SelectedSearchItemKind()) {
        case TEntryKind::User:
            menus[2] = UserEntryPopupMenu;
            break;
        case TEntryKind::Group:
            menus[2] = GroupEntryPopupMenu;
            break;
        case TEntryKind::Directory:
            menus[2] = DirectoryEntryPopupMenu;
            break;
        default:
            break;
        }
    }
    // The lamp pop-up enables its items as it opens; its keys find them as opening it would.
    const std::function<void()> lampItems = [lamps] {
        if (lamps)
            lamps->BLFPopupMenuPopup();
    };
    for (QWidget *menu : menus) {
        if (MenuTakesShortCut(menu, key, menu && menu == lampMenu ? lampItems : std::function<void()>())) {
            handled = true;
            return;
        }
    }
}

// Each message goes straight to the area that owns it; the handler is named once, for the call and for
// Dispatch's record.
#define PULTRA_AREA_MESSAGE(number, area, handler)                                                           \
    {                                                                                                        \
        number, [](TPultraForm &form, TMessage &) { form.area->handler(); }, #handler                        \
    }
// The same for a handler that reads the message.
#define PULTRA_AREA_MESSAGE_WITH(number, area, handler)                                                      \
    {                                                                                                        \
        number, [](TPultraForm &form, TMessage &msg) { form.area->handler(msg); }, #handler                  \
    }

const std::vector<TPultraForm::TMessageMapEntry> &TPultraForm::MessageMap() {
    static const std::vector<TMessageMapEntry> map = {
        PULTRA_AREA_MESSAGE(WM_IM_MESSAGE_RECEIVED, m_Messaging, OnIMMessageReceived),
        PULTRA_AREA_MESSAGE(WM_IM_LINK_DOWN, m_Messaging, OnIMLinkDown),
        PULTRA_AREA_MESSAGE(WM_IM_LOGGED_IN, m_Messaging, OnLoggedInSuccess),
        PULTRA_AREA_MESSAGE(WM_IM_LOGGED_OUT, m_Messaging, OnLoggedOutSuccess),
        PULTRA_AREA_MESSAGE(WM_IM_LOGIN_FAILED, m_Messaging, OnIMLoginFailed),
        PULTRA_AREA_MESSAGE(WM_ENGINE_CONNECTION_LOST, m_Session, OnEngineConnectionLost),
        PULTRA_AREA_MESSAGE(WM_SHOW_USER_FORWARDING, m_DataFiles, OnShowUserForwarding),
        PULTRA_AREA_MESSAGE(WM_IM_RELOAD_SERVERS, m_Messaging, OnIMReloadServers),
        PULTRA_AREA_MESSAGE(WM_IM_PRESENCE_REFRESH, m_Messaging, OnIMPresenceRefresh),
        PULTRA_AREA_MESSAGE(WM_ENTER_AUTH_CODE, m_Commands, OnEnterAuthCode),
        PULTRA_AREA_MESSAGE(WM_ENTER_ACCOUNT_CODE, m_Commands, OnEnterAccountCode),
        PULTRA_AREA_MESSAGE(WM_CLOSE_CODE_PROMPT, m_Commands, OnCloseCodePrompt),
        PULTRA_AREA_MESSAGE(WM_UPDATE_AVAILABLE, m_Upgrade, OnUpdateAvailable),
        PULTRA_AREA_MESSAGE_WITH(WM_TRAY_NOTIFY, m_Closing, OnTrayNotify),
    };
    return map;
}

#undef PULTRA_AREA_MESSAGE
#undef PULTRA_AREA_MESSAGE_WITH

void TPultraForm::Dispatch(TMessage &msg) {
    for (const TMessageMapEntry &entry : MessageMap()) {
        if (entry.Number == msg.Msg) {
            m_LastDispatchedHandler = entry.Name;
            entry.Handler(*this, msg);
            return;
        }
    }
    // The inherited dispatch: nothing of the window's own handles other numbers.
    msg.Result = 0;
}

void TPultraForm::PostToWindow(unsigned message) {
    PostMessage(Handle(), message, 0, 0);
}

// Direct connections: each area follows within the reply's step, in the order made.
void TPultraForm::ConnectDataFileRouter() {
    TDataFileRouter *router = m_DataFiles.get();
    const auto direct = Qt::DirectConnection;
    TStatusBarController *statusBar = m_StatusBar.get();
    connect(router, &TDataFileRouter::PultraAddressesReceived, statusBar,
            &TStatusBarController::KorvoTFTPPultraAddresses, direct);
    connect(router, &TDataFileRouter::LoginHistoryReceived, statusBar,
            &TStatusBarController::KorvoTFTPLoginHistory, direct);
    connect(router, &TDataFileRouter::ReplyTooLong, statusBar, &TStatusBarController::ShowNotice, direct);
    connect(router, &TDataFileRouter::UserListApplied, statusBar, &TStatusBarController::EndNotice, direct);
    TConferenceView *conferences = m_Conferences.get();
    connect(router, &TDataFileRouter::SimpleConferenceListReceived, conferences,
            &TConferenceView::KorvoSimpleConfList, direct);
    connect(router, &TDataFileRouter::EnhancedConferenceListReceived, conferences,
            &TConferenceView::KorvoEnhancedConfList, direct);
    connect(router, &TDataFileRouter::EnhancedConferenceUrlReceived, conferences,
            &TConferenceView::KorvoTFTPEnhancedConfURL, direct);
    connect(
        router, &TDataFileRouter::ConferenceMembersReceived, conferences,
        [conferences](int room, const QString &text, int len) {
            if (TConferenceRoomWindow *rooms = conferences->RoomWindow())
                rooms->ProcessMemberList(room, text, len);
        },
        direct);
    connect(router, &TDataFileRouter::QueueStatusChanged, m_OperatorPanel.get(),
            &TOperatorPanel::UpdateQueueStatus, direct);
    connect(router, &TDataFileRouter::UserListApplied, m_Profile.get(), &TProfileController::UpdateCaption,
            direct);
    // The profile takes the own extension's path before the history follows its folder.
    connect(router, &TDataFileRouter::ProfileFolderChosen, m_Profile.get(),
            &TProfileController::PrepareProfileFolder, direct);
    connect(router, &TDataFileRouter::OwnProfileChosen, m_Profile.get(),
            &TProfileController::SetCurrentProfilePath, direct);
    TCallHistoryController *history = m_History.get();
    connect(
        router, &TDataFileRouter::OwnProfileChosen, history, [history] { history->FollowProfileFolder(); },
        direct);
    connect(router, &TDataFileRouter::ConfigurationRefreshed, m_Session.get(),
            &TSessionController::SetRefreshConfigPending, direct);
    TDirectorySources *sources = m_DirectorySources.get();
    connect(
        router, &TDataFileRouter::ReloadIfStaleWanted, sources,
        [sources](int minutes) { sources->ReloadIfStale(minutes); }, direct);
    connect(router, &TDataFileRouter::ListRequestFailed, sources, &TDirectorySources::ListRequestFailed,
            direct);
}

void TPultraForm::FillMessagingInputs(TMessagingInputs &in) const {
    if (m_Messaging)
        m_Messaging->FillMessagingInputs(in);
}

bool TPultraForm::IsMainFormActive() const {
    return ActiveForm() == this;
}

void TPultraForm::HelpContentsActionExecute() {
    if (IsMainFormActive())
        HHComp->ShowContents();
    else if (TConferenceRoomWindow *rooms = m_Conferences->RoomWindow(); rooms && rooms->Active())
        rooms->ShowHelp();
}

void TPultraForm::HelpIndexActionExecute() {
    HHComp->ShowIndex();
}

void TPultraForm::HelpAboutActionExecute() {
    TAboutForm about(this, &bsChildSkinData);
    ShowModalNoShortCut(&about);
}

TDirectoryList *TPultraForm::GetDirectoryList() const {
    return gp_DirectoryList;
}
