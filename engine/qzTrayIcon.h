#pragma once
// A notification-area icon as a component: tool tip, pop-up menu, animation through an image list
// and the mouse events of the icon. The platform's tray icon reports clicks; each click is turned
// into the press and release messages the events are made for.
#include "platform/Component.h"
#include "platform/Messages.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QTimer;
class TTrayIcon;
enum class TTrayActivation;

enum TPopupButton { pbLeft, pbRight };

using TNotifyEvent = std::function<void(QObject *Sender)>;

class TqzTrayIcon : public TComponent {
public:
    // The icon's callback message and the mouse messages it carries.
    static constexpr UINT kCallbackMessage = WM_USER + 1;
    static constexpr UINT kWmClose = 16;
    static constexpr UINT kWmMouseMove = 512;
    static constexpr UINT kWmLButtonDown = 513;
    static constexpr UINT kWmLButtonUp = 514;
    static constexpr UINT kWmLButtonDblClk = 515;
    static constexpr UINT kWmRButtonDown = 516;
    static constexpr UINT kWmRButtonUp = 517;
    static constexpr UINT kWmRButtonDblClk = 518;
    // The tool tip's limit, in characters.
    static constexpr int kMaxHint = 127;
    static constexpr int kDefaultAnimateInterval = 1000;

    enum TTrayAction { NimAdd = 0, NimModify = 1, NimDelete = 2 };

    explicit TqzTrayIcon(TComponent *owner, const QString &name = QStringLiteral("qzTrayIcon"));
    ~TqzTrayIcon() override;
    TqzTrayIcon(const TqzTrayIcon &) = delete;
    TqzTrayIcon &operator=(const TqzTrayIcon &) = delete;

    // Properties.
    bool Hide() const { return m_Hide; }
    void SetHide(bool value);
    std::string Hint() const { return m_Hint; }
    void SetHint(const std::string &value);
    QMenu *PopupMenu() const { return m_PopupMenu.data(); }
    void SetPopupMenu(QMenu *menu) { m_PopupMenu = menu; }
    TPopupButton PopupButton() const { return m_PopupButton; }
    void SetPopupButton(TPopupButton button) { m_PopupButton = button; }
    const std::vector<QIcon> &ImageList() const { return m_ImageList; }
    void SetImageList(const std::vector<QIcon> &images);
    bool PlaceOnTray() const { return m_PlaceOnTray; }
    void SetPlaceOnTray(bool value);

    TNotifyEvent OnLeftBtnDown;
    TNotifyEvent OnRightBtnDown;
    TNotifyEvent OnLeftBtnUp;
    TNotifyEvent OnRightBtnUp;
    TNotifyEvent OnLeftBtnDblClick;
    TNotifyEvent OnRightBtnDblClick;
    TNotifyEvent OnMouseMove;
    TNotifyEvent OnModifyIcon;

    // Adds (0), modifies (1) or deletes (2) the icon in the notification area; false when the
    // desktop refused (there is no notification area, or the icon is not there).
    bool TrayMessage(int action);
    // Raises OnModifyIcon; with an image list, shows that image.
    void ModifyIcon(int imageIndex);
    void StartAnimate(int intervalMs);
    void EndAnimate();
    // The animation timer's handler: the next image of the image list.
    void Animate();
    bool Animating() const;
    int ImageIndex() const { return m_ImageIndex; }
    // The icon shown (or that would be shown without a notification area).
    QIcon CurrentIcon() const;
    // Shows PopupMenu at the mouse position.
    void PopMenu();
    // The icon's message procedure: the close message and the callback message with the mouse
    // message in LParam.
    void NotifyMessage(TMessage &message);

    TTrayIcon *Tray() const { return m_Tray; }

private:
    void Activated(TTrayActivation activation);
    void MouseMessage(UINT mouseMessage);
    // The timer runs while animating with images, so that an icon without any wakes nobody.
    void RunTimer();

    bool m_Hide = false;
    std::string m_Hint;
    QPointer<QMenu> m_PopupMenu;
    TPopupButton m_PopupButton = pbLeft;
    std::vector<QIcon> m_ImageList;
    bool m_PlaceOnTray = false;
    QIcon m_Icon;
    int m_ImageIndex = 0;
    bool m_Animating = false;
    TTrayIcon *m_Tray;
    QTimer *m_Timer;
};
