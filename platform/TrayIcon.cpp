#include "platform/TrayIcon.h"

#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject *parent) : QObject(parent) {}

TTrayIcon::~TTrayIcon() {
    Remove();
}

bool TTrayIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TTrayIcon::Show(const QIcon &icon, const QString &toolTip) {
    if (!IsAvailable())
        return false;
    if (m_Icon == nullptr) {
        // Made only where there is a notification area, so that nothing warns about a missing one.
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
    m_Placed = true;
    return true;
}

bool TTrayIcon::Update(const QIcon &icon, const QString &toolTip) {
    if (!m_Placed || m_Icon == nullptr)
        return false;
    m_Icon->setIcon(icon);
    m_Icon->setToolTip(toolTip);
    return true;
}

bool TTrayIcon::Remove() {
    if (!m_Placed)
        return false;
    m_Placed = false;
    if (m_Icon != nullptr)
        m_Icon->hide();
    return true;
}

void TTrayIcon::Activate(TTrayActivation activation) {
    if (OnActivated)
        OnActivated(this, activation);
}
