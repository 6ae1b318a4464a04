/*
 * Shows one icon in the notification area and turns what happens to it into events, a pop-up menu
 * and a changing picture. A click enters at Activated, becomes mouse messages for NotifyMessage,
 * and ends in MouseMessage, which raises the event and may open the menu. For the animation the
 * timer calls Animate, which picks the next image and hands it to ModifyIcon. Both TrayMessage and
 * these paths share m_Icon, which is what CurrentIcon prefers. Nothing is added to the tray until
 * SetPlaceOnTray(true) or TrayMessage(NimAdd) is called.
 */
#include "engine/qzTrayIcon.h"

#include "platform/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

// The application's main form: its main window, when it has one.
QWidget *MainForm() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(widget) != nullptr)
            return widget;
    return nullptr;
}

// Shown when neither an image nor the application's icon is set, so that the icon can be seen.
QIcon PlainIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x1f, 0x5f, 0xa8));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    // An outline drawn with a one-pixel pen is one pixel larger than the size given, so 15 reaches
    // the last row and column of the 16.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

TqzTrayIcon::TqzTrayIcon(TComponent *owner, const QString &name)
    : TComponent(owner, name), m_Tray(new TTrayIcon(this)), m_Timer(new QTimer(this)) {
    m_Tray->OnActivated = [this](QObject *, TTrayActivation activation) { Activated(activation); };
    m_Timer->setInterval(kDefaultAnimateInterval);
    connect(m_Timer, &QTimer::timeout, this, [this] { Animate(); });
    // Animating from the start; the timer ticks once there are images to step through.
    m_Animating = true;
}

TqzTrayIcon::~TqzTrayIcon() {
    m_Timer->stop();
    m_Icon = QIcon();
    m_ImageList.clear();
    m_PopupMenu = nullptr;
    // Asks for removal whatever m_PlaceOnTray says, since TrayMessage can also have added the
    // icon.
    TrayMessage(NimDelete);
}

// Hides or shows the main form, not the tray icon. Without a main window just the flag changes.
void TqzTrayIcon::SetHide(bool value) {
    m_Hide = value;
    if (QWidget *form = MainForm())
        form->setVisible(!value);
}

void TqzTrayIcon::SetHint(const std::string &value) {
    const QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    // Cuts after decoding, so the limit counts UTF-16 units and not bytes. The new text reaches
    // the desktop with the next add or modify.
    m_Hint = text.left(kMaxHint).toStdString();
}

void TqzTrayIcon::SetImageList(const std::vector<QIcon> &images) {
    m_ImageList = images;
    // A shorter list may leave the index beyond its end; an index that still fits is kept, so the
    // animation goes on from there.
    if (m_ImageIndex >= static_cast<int>(m_ImageList.size()))
        m_ImageIndex = 0;
    RunTimer();
}

void TqzTrayIcon::RunTimer() {
    if (m_Animating && !m_ImageList.empty()) {
        // Starting a running timer would begin its interval anew, and frequent calls could then
        // put off the tick for good.
        if (!m_Timer->isActive())
            m_Timer->start();
    } else {
        m_Timer->stop();
    }
}

void TqzTrayIcon::SetPlaceOnTray(bool value) {
    // Records the wish, not the outcome: it stays true even when the desktop refuses the icon.
    m_PlaceOnTray = value;
    TrayMessage(value ? NimAdd : NimDelete);
}

QIcon TqzTrayIcon::CurrentIcon() const {
    // Once an image has been shown it takes precedence over the application's icon, also after the
    // animation has ended.
    if (!m_Icon.isNull())
        return m_Icon;
    const QIcon application = QApplication::windowIcon();
    return application.isNull() ? PlainIcon() : application;
}

bool TqzTrayIcon::TrayMessage(int action) {
    const QString tip = QString::fromStdString(m_Hint);
    switch (action) {
    case NimAdd:
        return m_Tray->Show(CurrentIcon(), tip);
    case NimModify:
        return m_Tray->Update(CurrentIcon(), tip);
    case NimDelete:
        return m_Tray->Remove();
    default:
        return false;
    }
}

void TqzTrayIcon::ModifyIcon(int imageIndex) {
    // The event comes before the tests, so it is raised without images too, and a handler that
    // replaces the list is taken into account below.
    if (OnModifyIcon)
        OnModifyIcon(this);
    if (m_ImageList.empty() || imageIndex < 0 || imageIndex >= static_cast<int>(m_ImageList.size()))
        return;
    m_Icon = m_ImageList[static_cast<std::size_t>(imageIndex)];
    TrayMessage(NimModify);
}

void TqzTrayIcon::StartAnimate(int intervalMs) {
    // The constructor already sets m_Animating, so a different interval takes effect only after
    // EndAnimate has been called with images present.
    if (m_ImageList.empty() || m_Animating)
        return;
    m_Animating = true;
    m_Timer->start(intervalMs == 0 ? kDefaultAnimateInterval : intervalMs);
}

void TqzTrayIcon::EndAnimate() {
    if (m_ImageList.empty() || !m_Animating)
        return;
    m_Animating = false;
    m_Timer->stop();
}

bool TqzTrayIcon::Animating() const {
    return m_Animating;
}

void TqzTrayIcon::Animate() {
    if (m_ImageList.empty()) {
        m_ImageIndex = 0;
        return;
    }
    // Steps before showing: with three images the index goes 0, 1, 2, 0, and the first tick shows
    // image 1.
    m_ImageIndex = (m_ImageIndex + 1) % static_cast<int>(m_ImageList.size());
    ModifyIcon(m_ImageIndex);
}

void TqzTrayIcon::PopMenu() {
    // The QPointer turns null when the menu is deleted elsewhere, so a menu that is gone is
    // skipped.
    if (m_PopupMenu == nullptr)
        return;
    m_PopupMenu->popup(QCursor::pos());
}

void TqzTrayIcon::NotifyMessage(TMessage &message) {
    if (message.Msg == kWmClose)
        TrayMessage(NimDelete);
    else if (message.Msg == kCallbackMessage)
        MouseMessage(static_cast<UINT>(message.LParam));
}

void TqzTrayIcon::MouseMessage(UINT mouseMessage) {
    const auto raise = [this](const TNotifyEvent &event) {
        // Calling an empty std::function would throw, and a handler need not be set.
        if (event)
            event(this);
    };
    switch (mouseMessage) {
    case kWmMouseMove:
        raise(OnMouseMove);
        break;
    case kWmLButtonDown:
        raise(OnLeftBtnDown);
        break;
    case kWmLButtonUp:
        // The event is raised before the menu opens, so a handler can still fill or replace it.
        // The menu opens on the release, and just for the button chosen in m_PopupButton.
        raise(OnLeftBtnUp);
        if (m_PopupButton == pbLeft)
            PopMenu();
        break;
    case kWmLButtonDblClk:
        raise(OnLeftBtnDblClick);
        break;
    case kWmRButtonDown:
        raise(OnRightBtnDown);
        break;
    case kWmRButtonUp:
        raise(OnRightBtnUp);
        if (m_PopupButton == pbRight)
            PopMenu();
        break;
    case kWmRButtonDblClk:
        raise(OnRightBtnDblClick);
        break;
    default:
        break;
    }
}

void TqzTrayIcon::Activated(TTrayActivation activation) {
    // The desktop reports whole clicks: a click becomes a press and a release.
    std::vector<UINT> messages;
    switch (activation) {
    case TTrayActivation::Click:
        messages = {kWmLButtonDown, kWmLButtonUp};
        break;
    case TTrayActivation::ContextClick:
        messages = {kWmRButtonDown, kWmRButtonUp};
        break;
    case TTrayActivation::DoubleClick:
        messages = {kWmLButtonDblClk};
        break;
    case TTrayActivation::MiddleClick:
        break;
    }
    // Sent through NotifyMessage, so that clicks from the desktop and messages posted by hand take
    // the same path.
    for (UINT mouse : messages) {
        TMessage message;
        message.Msg = kCallbackMessage;
        message.LParam = static_cast<LPARAM>(mouse);
        NotifyMessage(message);
    }
}
