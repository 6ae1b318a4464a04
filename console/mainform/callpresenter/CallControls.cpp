// The call commands' enabling: the table's inputs as they are now, and the thin step that applies
// its decision to the menus, the tool buttons and the held-calls frame.
#include "console/mainform/callpresenter/CallPresenter.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"

#include "console/calls/Calllist.h"
#include "console/calls/Doorentry.h"
#include "console/calls/LineControlFrame.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/collab/Conferencing.h"
#include "console/people/Directory.h"
#include "console/people/UserList.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Templatesettings.h"
#include "engine/BusyLampStatus.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

// Takes a snapshot of all the rules look at. A source that is tested and found missing leaves its
// fields at the defaults of TCallControlInputs. UpdateCallControls passes the record to
// DecideCallControls and the outcome to ApplyCallControls, so a new dependency of the rules has to
// be filled in here as well.
TCallControlInputs TCallPresenter::CallControlInputs() const {
    TCallControlInputs in;
    in.Connected = Engine() && Engine()->Connected();
    in.AdminMode = m_Session.AdminMode();
    in.TemplateProfile = m_Session.TemplateProfile();
    if (TCall *call = m_CurrentCall) {
        in.HasCurrentCall = true;
        in.State = call->ConnectionState();
        in.Direction = call->Direction();
        in.MsgType = call->MsgType();
        in.Cause = call->Cause();
        in.PagingCall = call->PagingCall();
        if (gp_CallList)
            if (const TCallListItem *item = gp_CallList->FindCallItem(call, false)) {
                in.SavedRecallCause = item->RecallCause();
                in.SavedTransferTarget = item->TransferTarget();
                // An empty saved target is not looked up, and a target that is no user's extension
                // finds nothing; in both cases TransferTargetBusy stays false.
                if (gp_UserList && !in.SavedTransferTarget.isEmpty())
                    if (const TUserListEntry *user = gp_UserList->FindByExtension(in.SavedTransferTarget))
                        in.TransferTargetBusy = user->IsBusy();
            }
    }
    if (const TDirectoryEntry *entry = m_Selection.SelectedEntry()) {
        in.EntrySelected = true;
        in.SelectedEntryNumber = m_Selection.SelectedEntryNumber();
        // An entry of another type, or a user missing from the list, still counts as EntrySelected
        // but leaves SelectedUserFound false, so the other SelectedUser fields mean nothing
        // without that flag.
        if (entry->Type() == UserEntryType && gp_UserList)
            if (const TUserListEntry *user = gp_UserList->FindByName(entry->KeyName())) {
                in.SelectedUserFound = true;
                in.SelectedUserExtension = user->Extension();
                in.SelectedUserBusy = user->IsBusy();
                // Status holds flag bits, so do-not-disturb is masked out and can be set together
                // with other states.
                in.SelectedUserDoNotDisturb = (user->Status() & UserStatusDoNotDisturb) != 0;
            }
    }
    in.SearchTextPresent = m_Selection.SearchTextPresent();
    if (m_HeldCallsFrame) {
        in.HeldCount = m_HeldCallsFrame->GetHeldCallCount();
        if (TCall *held = m_HeldCallsFrame->GetSelectedHeldCall()) {
            in.HeldSelected = true;
            in.SelectedHeldCause = held->Cause();
        }
    }
    if (TParkSlot *parkSlots = gp_ParkSlot) {
        TKeyMapping *keys = GetKeyMapping();
        // The three vectors grow together, so index i means the same slot in each: with 3 slots
        // all three end with 3 entries. Without a key mapping the shortcut is 0, which stands for
        // none.
        for (int i = 0; i < parkSlots->Count(); ++i) {
            in.SlotFree.push_back(parkSlots->IsSlotFree(i));
            in.SlotParked.push_back(parkSlots->IsSlotParked(i));
            in.ParkSlotShortCuts.push_back(keys ? static_cast<unsigned short>(keys->GetParkSlotShortCut(i))
                                                : 0);
        }
    }
    in.Mode = gp_TemplateSettings ? gp_TemplateSettings->Mode : 1;
    // Filled whatever Mode is; index q is the queue's number in gp_QueueMode.
    if (TQueueMode *queues = gp_QueueMode)
        for (int q = 0; q < queues->Count(); ++q)
            in.CallsInQueue.push_back(queues->GetCallsInQueue(q));
    in.LineCount = gp_KeyMode ? gp_KeyMode->LineCount : 0;
    in.DirectoryViewMode = m_Sources.DirectoryViewMode();
    in.PhoneSystemDirectoryEnabled = m_Sources.PhoneSystemDirectoryEnabled();
    const TCallAbilities abilities = m_Session.CallAbilities();
    in.VoicemailSupport = abilities.VoicemailSupport;
    in.ConferenceSupport = abilities.ConferenceSupport;
    in.MailvexSupport = abilities.MailvexSupport;
    in.VoicemailRecord = abilities.VoicemailRecord;
    in.CanIntrude = Engine() && Engine()->CanIntrude();
    in.EngineVoicemail = Engine() && Engine()->Voicemail();
    in.Recording = m_Recording;
    for (int door = 0; door < 2; ++door) {
        in.DoorName[door] = GetDoorEntry()->GetName(door);
        in.DoorEntryCode[door] = GetDoorEntry()->GetEntryCode(door);
    }
    in.ConferencesSelected = m_Selection.ConferencesSelected();
    in.SelectedConferenceCanAddCall = m_Selection.SelectedConferenceCanAddCall();
    if (const TConferencing *rooms = ConferencingSettings())
        for (int r = 0; r < 2; ++r)
            in.RoomName[r] = rooms->GetRoomName(r);
    return in;
}

namespace {

// Each setter below touches the control only when its state differs, and says whether it did: the
// one-second tick applies the same decision again and again.

bool SetEnabled(QObject *object, bool on) {
    // The order of the casts matters here and in SetVisible: a QMenu is a QWidget too, so it has
    // to be caught before the widget branch for its menuAction to be the object compared and set.
    if (auto *action = qobject_cast<QAction *>(object)) {
        // In a group the state shown is the group's too: set whatever it shows.
        if (!action->actionGroup() && action->isEnabled() == on)
            return false;
        action->setEnabled(on);
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        return SetEnabled(menu->menuAction(), on);
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        // The widget's own state, whatever its parent's.
        if (widget->testAttribute(Qt::WA_ForceDisabled) != on)
            return false;
        // Reached only when WA_ForceDisabled equals on: the widget is disabled itself and shall be
        // enabled, or the reverse. isEnabled() would not serve for the test, as it is also false
        // for a child that merely has a disabled parent.
        widget->setEnabled(on);
    } else {
        return false;
    }
    return true;
}

bool SetVisible(QObject *object, bool on) {
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (!action->actionGroup() && action->isVisible() == on)
            return false;
        action->setVisible(on);
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        // The entry in the parent menu is what appears or disappears. Calling setVisible(true) on
        // the QMenu itself would open it as a popup.
        return SetVisible(menu->menuAction(), on);
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        // isHidden() is the widget's own flag. isVisible() is also false while a parent is hidden,
        // and a test with it would set a widget in a hidden panel again at each run.
        if (widget->isHidden() != on)
            return false;
        widget->setVisible(on);
    } else {
        return false;
    }
    return true;
}

// Null for a plain widget such as a tool button, so Apply leaves out Checked and ShortCut for it.
QAction *ActionOf(QObject *object) {
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->menuAction();
    return qobject_cast<QAction *>(object);
}

bool SetShortCut(QAction *action, unsigned short shortCut) {
    // Both the context and the keys must match to skip the call: an action that has the right keys
    // in another shortcut context still goes through SetMenuShortCut.
    if (action->shortcutContext() == Qt::WidgetShortcut &&
        action->shortcut() == ShortCutToKeySequence(shortCut))
        return false;
    SetMenuShortCut(action, shortCut);
    return true;
}

bool SetComponentText(TComponent *component, TTextProperty property, const QString &value) {
    if (component->Text(property) == value)
        return false;
    component->SetText(property, value);
    return true;
}

// One control's state; translated texts through the form's translator, and set through the control's
// component in the form's when it has one. True when anything changed.
bool Apply(const TLanguage *lang, const TComponent *form, QObject *object, const TControlState &s) {
    if (!object)
        return false;
    // Without a language the English text is used as it is, and an empty text never reaches the
    // translator. The setters compare the translated result, so the same decision sets the text
    // again once its translation differs.
    const auto text = [&](const QString &english) {
        return lang && !english.isEmpty() ? lang->TranslateUserMessage(english) : english;
    };
    // The |= operator on bool evaluates its right side even when changed is already true. Written
    // with ||, the first change would keep the later setters from running.
    bool changed = false;
    if (s.Enabled)
        changed |= SetEnabled(object, *s.Enabled);
    if (s.Visible)
        changed |= SetVisible(object, *s.Visible);
    if (s.Checked)
        if (QAction *action = ActionOf(object); action && action->isChecked() != *s.Checked) {
            action->setChecked(*s.Checked);
            changed = true;
        }
    // Down is shown through the button's checked state, not through setDown(), and has no effect
    // on an object that is no button.
    if (s.Down)
        if (auto *button = qobject_cast<QAbstractButton *>(object);
            button && button->isChecked() != *s.Down) {
            button->setChecked(*s.Down);
            changed = true;
        }
    if (s.ShortCut)
        if (QAction *action = ActionOf(object))
            changed |= SetShortCut(action, *s.ShortCut);
    // The component is searched by object name, and only when there is a text to set. ApplyEach
    // passes no form, so its items take their captions directly on the action.
    TComponent *component =
        form && (s.Caption || s.Hint) ? form->FindComponent(object->objectName()) : nullptr;
    if (component) {
        if (s.Caption)
            changed |= SetComponentText(component, TTextProperty::Caption,
                                        s.Literal ? *s.Caption : text(*s.Caption));
        if (s.Hint)
            changed |= SetComponentText(component, TTextProperty::Hint, text(*s.Hint));
    } else if (s.Caption) {
        // Without a component only an action or a menu gets the caption, and a Hint is dropped.
        // Literal covers the caption alone: a hint is translated in any case.
        if (QAction *action = ActionOf(object)) {
            const QString caption = s.Literal ? *s.Caption : text(*s.Caption);
            if (action->text() != caption) {
                action->setText(caption);
                changed = true;
            }
        }
    }
    return changed;
}

// The sub-items of a menu that the layout made, in order.
QList<QAction *> SubItems(QMenu *menu) {
    // Separators are left out so that positions match the decision's vectors: a menu with an item,
    // a separator and an item gives two entries, the second at index 1. A null menu gives an empty
    // list.
    QList<QAction *> items;
    if (menu)
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                items.push_back(action);
    return items;
}

// Pairs states and controls by index up to the shorter of the two: 5 states with 3 buttons touch
// indexes 0 to 2. A null control in between is skipped by Apply, without shifting the ones after
// it.
template <class Controls>
bool ApplyEach(const TLanguage *lang, const std::vector<TControlState> &states, const Controls &controls) {
    bool changed = false;
    for (std::size_t i = 0; i < states.size() && i < static_cast<std::size_t>(controls.size()); ++i)
        changed |= Apply(lang, nullptr, controls[static_cast<int>(i)], states[i]);
    return changed;
}

} // namespace

void TCallPresenter::ApplyCallControls(const TCallControlDecision &decision) {
    const TLanguage *lang = m_Host.FormLanguage();
    bool changed = false;
    for (const auto &[id, state] : decision.Controls) {
        // Skipped before the control is even looked up; it keeps what an earlier run gave it.
        if (state.Unchanged())
            continue;
        changed |= Apply(lang, m_Host.WindowComponent(), m_Ui.Control(id), state);
        // Traced at each run that decides the item's Enabled during a call, even if the control
        // already had that state.
        if (id == TControlId::ParkMenuItem && m_CurrentCall && state.Enabled)
            m_Host.Trace("UpdateCallControls::ParkMenuItem  "
                         "HeldForTransferCall=%p,NumIdleParkSlots=%d,NumParkSlots=%d,"
                         "ConnectionState=%d,Enabled=%d",
                         static_cast<void *>(nullptr), gp_ParkSlot ? gp_ParkSlot->GetFreeSlotCount() : 0,
                         gp_ParkSlot ? gp_ParkSlot->Count() : 0,
                         static_cast<int>(m_CurrentCall->ConnectionState()), *state.Enabled ? 1 : 0);
    }
    // The lists have no control ids. What ties a state to its control is position alone, so the
    // order of menu items, buttons and line controls must follow the order of slots, queues and
    // lines.
    changed |= ApplyEach(lang, decision.ParkItems, SubItems(m_Ui.ParkMenuItem));
    changed |= ApplyEach(lang, decision.UnparkItems, SubItems(m_Ui.UnparkMenuItem));
    changed |= ApplyEach(lang, decision.ParkSlotButtons, m_Ui.ParkSlotButton);
    changed |= ApplyEach(lang, decision.QueueItems, SubItems(m_Ui.PickupQueueMenuItem));
    changed |= ApplyEach(lang, decision.QueueButtons, m_Ui.QueueButton);
    changed |= ApplyEach(lang, decision.LineItems, SubItems(m_Ui.PickupLineMenuItem));
    changed |= ApplyEach(lang, decision.LineControls, m_LineControl);
    // Called at each run, whatever changed is; the frame's own updates do not count towards the
    // repaint of the menu bar.
    if (m_HeldCallsFrame)
        m_HeldCallsFrame->UpdateButtons();
    // The menu bar shows the items' states: repainted only when one of them changed.
    if (changed)
        m_Ui.MainMenuBar->update();
}

void TCallPresenter::UpdateCallControls() {
    if (m_Host.Terminating())
        return;
    // The inputs are complete before the first control is touched, so nothing that applying the
    // decision sets off can alter the decision of the same run.
    ApplyCallControls(DecideCallControls(CallControlInputs()));
}
