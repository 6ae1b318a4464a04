/*
 * Sends its help commands through HHelp, which notes the last one for the destructor.
 */
#include "engine/HHComp.h"

#include "platform/HelpViewer.h"

THHComp::THHComp(TComponent *owner, const QString &name)
    : TComponent(owner, name), m_Viewer(THelpViewer::Current()) {}

THHComp::~THHComp() {
    if (m_LastCommand == THelpViewer::HelpContext)
        HHelp(nullptr, m_HelpFile, THelpViewer::CloseAll, 0);
}

std::intptr_t THHComp::HHelp(QWidget *window, const std::string &file, unsigned command,
                             std::uintptr_t data) {
    if (!m_Viewer)
        return 0;
    // Noted before the call, so it counts even when the viewer fails.
    m_LastCommand = command;
    return m_Viewer->Run(window, QString::fromStdString(file), command, data);
}

std::intptr_t THHComp::HelpContext(int context) {
    // Passing through 32 bits keeps a negative number from being sign-extended: -1 becomes
    // 4294967295.
    return HHelp(nullptr, m_HelpFile, THelpViewer::HelpContext,
                 static_cast<std::uintptr_t>(static_cast<std::uint32_t>(context)));
}

std::intptr_t THHComp::ShowContents() {
    return HHelp(nullptr, m_HelpFile, THelpViewer::DisplayContents, 0);
}

std::intptr_t THHComp::ShowIndex() {
    return HHelp(nullptr, m_HelpFile, THelpViewer::DisplayIndex, 0);
}
