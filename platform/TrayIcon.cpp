/*
 * Keeps the state of a notification-area icon and mirrors it to a QSystemTrayIcon where the
 * desktop has a notification area. The state (placed, image index, timer) works without that
 * object, so m_Icon may be null at any time. Show and Update set the image they are given, while
 * the idle and alerting calls choose one through CurrentImage. Desktop clicks are translated to
 * TTrayActivation and pass through Activate.
 */
#include "platform/TrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// One value shared by all icons; while it is empty, the desktop is asked.
std::optional<bool> &AvailableForTests() {
    static std::optional<bool> available;
    return available;
}

} // namespace

TTrayIcon::TTrayIcon(QObject *parent) : QObject(parent), m_AnimateTimer(new QTimer(this)) {
    m_AnimateTimer->setInterval(kAnimateIntervalMs);
    connect(m_AnimateTimer, &QTimer::timeout, this, [this] {
        // The list can be replaced while the timer runs, and an empty one would make the modulo
        // divide by zero. With 3 images the index runs 0, 1, 2, 0.
        if (m_AlertingImages.isEmpty())
            return;
        m_ImageIndex = (m_ImageIndex + 1) % static_cast<int>(m_AlertingImages.size());
        ShowImage();
    });
}

TTrayIcon::~TTrayIcon() {
    Remove();
}

bool TTrayIcon::IsAvailable() {
    if (AvailableForTests())
        return *AvailableForTests();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetAvailableForTests(std::optional<bool> available) {
    AvailableForTests() = available;
}

bool TTrayIcon::Show(const QIcon &icon, const QString &toolTip) {
    if (!IsAvailable())
        return false;
    m_Placed = true;
    // Made only where there is a real notification area, so that nothing warns about a missing one.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    // Created once and kept: Remove only hides it, so a second Show does not connect the signal
    // again.
    if (m_Icon == nullptr) {
        m_Icon = new QSystemTrayIcon(this);
        connect(m_Icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Activate(TTrayActivation::Click);
                break;
            case QSystemTrayIcon::Context:
                Activate(TTrayActivation::ContextClick);
                break;
            case QSystemTrayIcon::DoubleClick:
                Activate(TTrayActivation::DoubleClick);
                break;
            case QSystemTrayIcon::MiddleClick:
                Activate(TTrayActivation::MiddleClick);
                break;
            default:
                break;
            }
        });
    }
    m_Icon->setIcon(icon);
    m_Icon->setToolTip(toolTip);
    m_Icon->show();
    return true;
}

bool TTrayIcon::Update(const QIcon &icon, const QString &toolTip) {
    if (!m_Placed)
        return false;
    if (m_Icon != nullptr) {
        m_Icon->setIcon(icon);
        m_Icon->setToolTip(toolTip);
    }
    return true;
}

bool TTrayIcon::Remove() {
    // Stopped before the placed check, because alerting can run for an icon that was never placed.
    m_AnimateTimer->stop();
    if (!m_Placed)
        return false;
    m_Placed = false;
    if (m_Icon != nullptr)
        m_Icon->hide();
    return true;
}

void TTrayIcon::SetTrayIconIdle() {
    m_AnimateTimer->stop();
    m_ImageIndex = -1;
    ShowImage();
}

void TTrayIcon::SetTrayIconAlerting() {
    if (m_AlertingImages.isEmpty())
        return;
    // A repeated call begins again at the first image with a full interval.
    m_ImageIndex = 0;
    ShowImage();
    m_AnimateTimer->start();
}

bool TTrayIcon::Alerting() const {
    return m_AnimateTimer->isActive();
}

QIcon TTrayIcon::CurrentImage() const {
    // An index past the end, possible after a shorter list was set, gives the idle image.
    if (m_ImageIndex >= 0 && m_ImageIndex < m_AlertingImages.size())
        return m_AlertingImages[m_ImageIndex];
    return m_IdleImage;
}

void TTrayIcon::ShowImage() {
    if (m_Icon != nullptr && m_Placed)
        m_Icon->setIcon(CurrentImage());
}

void TTrayIcon::SetPopupMenu(QMenu *menu) {
    m_PopupMenu = menu;
}

QMenu *TTrayIcon::PopupMenu() const {
    return m_PopupMenu;
}

void TTrayIcon::Activate(TTrayActivation activation) {
    // Runs before the built-in reactions, so a menu or notify window set by the handler already
    // counts for this activation.
    if (OnActivated)
        OnActivated(this, activation);
    switch (activation) {
    case TTrayActivation::Click:
        if (m_NotifyWindow)
            PostMessage(m_NotifyWindow, kClickMessage, 1, 0);
        break;
    case TTrayActivation::DoubleClick:
        if (m_NotifyWindow)
            PostMessage(m_NotifyWindow, kClickMessage, 0, 0);
        if (OnDblClick)
            OnDblClick(this);
        break;
    case TTrayActivation::ContextClick:
        // The QPointer turns null when the menu is deleted elsewhere. popup returns at once and
        // does not wait for a choice.
        if (m_PopupMenu)
            m_PopupMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}
