// The steps of the data-file replies, the language and the layout into the busy-lamp field.
#include "console/mainform/PultraForm.h"

#include "console/settings/Templatesettings.h"

// The lamp status travels as one byte, so the cast keeps only the low eight bits: 256 would arrive
// as 0.
void TPultraForm::BLFApplyBroadcastAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::BLFApplyBroadcastChangeAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastChangeAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::RefreshActiveBLFListView() {
    Trace("TPultraForm::RefreshActiveBLFListView");
    m_BLFManager->RefreshActiveBLFListView();
}

// Null while there is no lamp manager, so callers must check before using the menu.
QMenu *TPultraForm::BLFPopupMenu() const {
    return m_BLFManager ? m_BLFManager->BLFPopupMenu : nullptr;
}

void TPultraForm::ApplyLayoutSettings() {
    m_Layout->ApplyLayoutSettings();
    // The lamps take the form's font as it stands after the layout step.
    if (m_BLFManager)
        m_BLFManager->SetBLFFont(font());
}
