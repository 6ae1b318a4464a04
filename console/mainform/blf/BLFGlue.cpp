// The steps of the data-file replies, the language and the layout into the busy-lamp field.
#include "console/mainform/PultraForm.h"

#include "console/settings/Templatesettings.h"

void TPultraForm::BLFApplyBroadcastAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::BLFApplyBroadcastChangeAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastChangeAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::BLFUpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                                    const QString &forwardNumber, const QString &callDirection,
                                    const QString &otherParty, bool forwardAll) {
    Trace("TPultraForm::BLFUpdateUserInfo(%s)", number1.toUtf8().constData());
    m_BLFManager->UpdateUserInfo(number1, number2, newMessages, forwardNumber, callDirection, otherParty,
                                 forwardAll);
}

void TPultraForm::BLFProcessHuntList(const QString &text) {
    m_BLFManager->ProcessHuntList(text);
}

void TPultraForm::RefreshActiveBLFListView() {
    Trace("TPultraForm::RefreshActiveBLFListView");
    m_BLFManager->RefreshActiveBLFListView();
}

QMenu *TPultraForm::BLFPopupMenu() const {
    return m_BLFManager ? m_BLFManager->BLFPopupMenu : nullptr;
}

void TPultraForm::ApplyLayoutSettings() {
    m_Layout->ApplyLayoutSettings();
    if (m_BLFManager)
        m_BLFManager->SetBLFFont(font());
}

void TPultraForm::ApplyBLFLanguage() {
    if (m_BLFManager)
        m_BLFManager->ApplyLanguage();
}
