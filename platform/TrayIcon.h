#pragma once
// The notification-area icon on QSystemTrayIcon. Without a notification area (many desktops, the
// offscreen platform) it keeps its state and shows nothing; Show then reports false.
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

// How the user activated the icon; the desktop reports clicks, not presses and releases.
enum class TTrayActivation { Click, ContextClick, DoubleClick, MiddleClick };

class TTrayIcon : public QObject {
public:
    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;
    TTrayIcon(const TTrayIcon &) = delete;
    TTrayIcon &operator=(const TTrayIcon &) = delete;

    // Whether the desktop has a notification area at all.
    static bool IsAvailable();

    // Places the icon (or updates it when placed); false when there is no notification area.
    bool Show(const QIcon &icon, const QString &toolTip);
    // Changes the placed icon's image and tool tip; false when the icon is not placed.
    bool Update(const QIcon &icon, const QString &toolTip);
    // Takes the icon out of the notification area; false when it was not placed.
    bool Remove();
    bool Placed() const { return m_Placed; }

    // Raised for every activation.
    std::function<void(QObject *Sender, TTrayActivation Activation)> OnActivated;
    // Delivers one activation as the desktop would (the desktop's reports come through here too).
    void Activate(TTrayActivation activation);

private:
    QSystemTrayIcon *m_Icon = nullptr;
    bool m_Placed = false;
};
