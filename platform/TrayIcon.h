#pragma once
// The notification-area icon on QSystemTrayIcon. Without a notification area (many desktops, the
// offscreen platform) it keeps its state and shows nothing; Show then reports false.
//
// It has an idle image and a list of alerting images that it cycles every 200 ms while alerting. A
// click posts kClickMessage with wParam 1 to the notify window, a double click kClickMessage with 0
// and then raises OnDblClick; a context click opens the pop-up menu at the cursor.
#include "platform/Messages.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

// How the user activated the icon; the desktop reports clicks, not presses and releases.
enum class TTrayActivation { Click, ContextClick, DoubleClick, MiddleClick };

class TTrayIcon : public QObject {
public:
    static constexpr UINT kClickMessage = 33270;
    static constexpr int kAnimateIntervalMs = 200;

    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;
    TTrayIcon(const TTrayIcon &) = delete;
    TTrayIcon &operator=(const TTrayIcon &) = delete;

    // Whether the desktop has a notification area at all (or what a test says in its place).
    static bool IsAvailable();
    // Tests: a notification area there or not; nullopt gives the desktop's answer again.
    static void SetAvailableForTests(std::optional<bool> available);

    // Places the icon (or updates it when placed); false when there is no notification area.
    bool Show(const QIcon &icon, const QString &toolTip);
    // Changes the placed icon's image and tool tip; false when the icon is not placed.
    bool Update(const QIcon &icon, const QString &toolTip);
    // Takes the icon out of the notification area; false when it was not placed.
    bool Remove();
    bool Placed() const { return m_Placed; }

    // A minimised window goes into the notification area instead of staying on the task bar.
    void SetMinimizeToTray(bool on) { m_MinimizeToTray = on; }
    bool MinimizeToTray() const { return m_MinimizeToTray; }

    void SetIdleImage(const QIcon &icon) { m_IdleImage = icon; }
    void SetAlertingImages(const QList<QIcon> &images) { m_AlertingImages = images; }
    // The idle image, not cycling.
    void SetTrayIconIdle();
    // Cycles through the alerting images from the first.
    void SetTrayIconAlerting();
    bool Alerting() const;
    // The alerting image shown; -1 while idle.
    int ImageIndex() const { return m_ImageIndex; }
    QIcon CurrentImage() const;

    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const;
    // The window the click messages go to; 0: none.
    void SetNotifyWindow(HWND window) { m_NotifyWindow = window; }

    // Raised for every activation.
    std::function<void(QObject *Sender, TTrayActivation Activation)> OnActivated;
    std::function<void(QObject *Sender)> OnDblClick;
    // Delivers one activation as the desktop would (the desktop's reports come through here too).
    void Activate(TTrayActivation activation);

private:
    void ShowImage();

    QSystemTrayIcon *m_Icon = nullptr;
    bool m_Placed = false;
    bool m_MinimizeToTray = false;
    QIcon m_IdleImage;
    QList<QIcon> m_AlertingImages;
    int m_ImageIndex = -1;
    QTimer *m_AnimateTimer = nullptr;
    QPointer<QMenu> m_PopupMenu;
    HWND m_NotifyWindow = 0;
};
