/*
 * Lays out one button per configured slot, captions it from the slot's state and turns a click
 * into a park or an unpark. The constructor wires the buttons and puts a resize filter on their
 * panel; from then on a resize or the View item recomputes the grid from the window's width, and
 * the change in height leaves as a signal. m_ShownHeight carries the height already accounted for
 * between these paths, so the saved grid has to be taken before the first arrangement if that one
 * is not to grow the window.
 */
#include "console/mainform/parkslots/ParkSlotPanel.h"

#include "console/Localeutil.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Parkslot.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/parkslots/ParkSlotRules.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Templatesettings.h"
#include "engine/Call.h"
#include "engine/TelephonyEngine.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

// Calls the owner back on each resize of the panel. It is the panel's child and dies with it, but
// it holds the owner by reference, so the owner has to live as long as the panel can still be
// resized.
class TPanelResize : public QObject {
public:
    TPanelResize(QWidget *panel, TParkSlotPanel &owner) : QObject(panel), m_Owner(owner) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            m_Owner.ParkSlotButtonPanelResize();
        // The event is not consumed: the panel still handles its own resize.
        return false;
    }

private:
    TParkSlotPanel &m_Owner;
};

QString SlotCaption(const QString &id) {
    return TranslateMessage(QStringLiteral("Park Slot")) + QLatin1Char(' ') + id;
}

} // namespace

TParkSlotPanel::TParkSlotPanel(TParkSlotPanelHost &host, const TParkSlotControls &ui, TCallPresenter &calls)
    : m_Host(host), m_Ui(ui), m_Calls(calls) {
    // The buttons are placed by the grid, not by a layout.
    delete m_Ui.ParkSlotButtonPanel->layout();
    // All MaxSlots buttons are wired once, whatever the slot count is now; ArrangeParkSlotButtons
    // later shows the ones in use.
    for (int i = 0; i < TParkSlot::MaxSlots; ++i) {
        QPushButton *button = m_Ui.ParkSlotButton[i];
        button->setProperty("tag", i);
        // A blank slot's button is neither shown nor a Tab stop.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        QObject::connect(button, &QPushButton::clicked, button, [this, i] { ParkSlotButtonClick(i); });
    }
    // Not a leak: the filter's parent is the panel, which deletes it.
    new TPanelResize(m_Ui.ParkSlotButtonPanel, *this);
}

// The clamp keeps a slot index inside the button array, however many slots the settings name;
// without a slot object the count is 0.
int TParkSlotPanel::SlotCount() const {
    return gp_ParkSlot ? std::clamp(gp_ParkSlot->Count(), 0, TParkSlot::MaxSlots) : 0;
}

int TParkSlotPanel::ButtonHeight() const {
    return gp_TemplateSettings ? gp_TemplateSettings->GetButtonHeight() : 25;
}

TGrid TParkSlotPanel::ComputeParkSlotGrid(int clientWidth) {
    // The leading :: picks the free function; the bare name would find this method.
    const TGrid grid = ::ComputeParkSlotGrid(SlotCount(), clientWidth, GetParkSlotButtonWidth(g_LocaleExt));
    m_ParkSlotRows = grid.Rows;
    m_ParkSlotColumns = grid.Columns;
    return grid;
}

// Uses the rows of the last ComputeParkSlotGrid call, so that has to run first; before it the
// height is 0.
int TParkSlotPanel::PanelHeight() const {
    return GetParkSlotPanelHeight(m_ParkSlotRows, ButtonHeight());
}

void TParkSlotPanel::TakeSavedGrid() {
    const TTemplateSettings *settings = gp_TemplateSettings;
    const bool shown = settings && settings->ParkSlots && settings->ViewMode == 1 && SlotCount() > 0;
    // Two saved rows of 25 pixels give 60. If the first arrangement also comes to two rows, its
    // difference is 0 and the window keeps its height.
    m_ShownHeight = shown ? GetParkSlotPanelHeight(settings->ParkSlotButtonRows, ButtonHeight()) : 0;
}

void TParkSlotPanel::ViewParkSlotsClick(bool on) {
    // Stored even when there are no slots yet, as the next arrangement reads it.
    if (gp_TemplateSettings)
        gp_TemplateSettings->ParkSlots = on;
    if (SlotCount() == 0)
        return;
    QFrame *panel = m_Ui.ParkSlotButtonPanel;
    ComputeParkSlotGrid(m_Host.Window()->width());
    const int height = PanelHeight();
    if (on) {
        panel->show();
        m_ShownHeight = height;
        emit ShownHeightChanged(height);
    } else {
        panel->hide();
        m_ShownHeight = 0;
        emit ShownHeightChanged(-height);
    }
}

void TParkSlotPanel::ArrangeParkSlotButtons() {
    // Showing the panel or resizing the window from the signal can lead back here through the
    // resize filter; the inner call returns at once.
    if (m_Arranging)
        return;
    m_Arranging = true;
    const int count = SlotCount();
    const TGrid grid = ComputeParkSlotGrid(m_Host.Window()->width());
    const int width = grid.Columns > 0 ? m_Host.Window()->width() / grid.Columns : 0;
    const int height = ButtonHeight();
    for (int i = 0; i < TParkSlot::MaxSlots; ++i) {
        QPushButton *button = m_Ui.ParkSlotButton[i];
        if (i >= count || grid.Columns == 0) {
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            continue;
        }
        // Slots fill row by row. With 3 columns of 25-pixel buttons, slot 5 lands in column 2, row
        // 1, at y = 5 + 25 = 30. The 5 pixels on top are half of the 10 the panel height adds.
        button->setGeometry((i % grid.Columns) * width, 5 + (i / grid.Columns) * height, width, height);
        UpdateParkSlotButton(i);
        button->setFocusPolicy(Qt::StrongFocus);
        button->show();
    }
    TTemplateSettings *settings = gp_TemplateSettings;
    if (settings && settings->ParkSlots && count > 0 && settings->ViewMode == 1) {
        m_Ui.ParkSlotButtonPanel->show();
        settings->ParkSlotButtonRows = grid.Rows;
        settings->ParkSlotButtonColumns = grid.Columns;
        const int panelHeight = PanelHeight();
        // Only the difference is sent: growing from two rows (60) to three (85) gives 25, and an
        // unchanged grid sends nothing.
        const int d = panelHeight - m_ShownHeight;
        m_ShownHeight = panelHeight;
        if (d != 0)
            emit ShownHeightChanged(d);
    } else {
        m_Ui.ParkSlotButtonPanel->hide();
    }
    m_Arranging = false;
}

void TParkSlotPanel::ParkSlotButtonPanelResize() {
    ArrangeParkSlotButtons();
}

// The caption shows the best detail known of a parked call: its tag with the name, else the name
// alone, else just that the slot is in use.
void TParkSlotPanel::UpdateParkSlotButton(int index) {
    if (!gp_ParkSlot || index < 0 || index >= SlotCount())
        return;
    QPushButton *button = m_Ui.ParkSlotButton[index];
    const QString id = gp_ParkSlot->GetSlotID(index);
    QString hint = SlotCaption(id);
    const QString shortCut = GetKeyMapping()->GetParkSlotShortCutText(index);
    if (!shortCut.isEmpty())
        hint += QStringLiteral(" (") + shortCut + QLatin1Char(')');
    QString caption;
    const bool parked = gp_ParkSlot->IsSlotParked(index);
    if (!parked) {
        caption = SlotCaption(id);
    } else {
        const QString tag = gp_ParkSlot->GetParkedTag(index);
        const QString caller = gp_ParkSlot->GetParkedCaller(index);
        // The caller is looked up for a display name; when none is found, the caller's own text
        // stands in.
        QString name = caller.isEmpty() ? QString() : m_Calls.LookupDisplayName(QString(), caller);
        if (name.isEmpty())
            name = caller;
        if (!tag.isEmpty()) {
            caption = QLatin1Char('[') + id + QStringLiteral("]: ") + name + QLatin1Char(' ') + tag;
            hint += QLatin1Char('\n') + TranslateMessage(QStringLiteral("Notes:")) + QLatin1Char(' ') + tag;
        } else if (!caller.isEmpty()) {
            caption = QLatin1Char('[') + id + QStringLiteral("]: ") + name;
            hint += QLatin1Char('\n') + TranslateMessage(QStringLiteral("Caller:")) + QLatin1Char(' ') + name;
        } else {
            caption = SlotCaption(id) + TranslateMessage(QStringLiteral(": In Use"));
            hint += QLatin1Char('\n') + TranslateMessage(QStringLiteral("Status: In Use"));
        }
    }
    button->setText(caption);
    button->setToolTip(hint);
    QFont font = button->font();
    font.setBold(parked);
    button->setFont(font);
}

void TParkSlotPanel::UpdateParkSlotMenuCaptions() {
    if (!gp_ParkSlot)
        return;
    for (QMenu *menu : {m_Ui.ParkMenuItem, m_Ui.UnparkMenuItem})
        for (QAction *item : menu->actions()) {
            // Each item carries its slot index as data; an index beyond the configured slots
            // leaves the item's text alone.
            const int index = item->data().toInt();
            if (index >= 0 && index < SlotCount())
                item->setText(SlotCaption(gp_ParkSlot->GetSlotID(index)));
        }
}

void TParkSlotPanel::UpdateLanguage() {
    for (int i = 0; i < SlotCount(); ++i)
        UpdateParkSlotButton(i);
    UpdateParkSlotMenuCaptions();
}

void TParkSlotPanel::ParkSlotButtonClick(int index) {
    if (!gp_ParkSlot || index < 0 || index >= SlotCount())
        return;
    const QString id = gp_ParkSlot->GetSlotID(index);
    // The state is read at the click, not taken from the button's caption, which may be older.
    if (gp_ParkSlot->IsSlotParked(index)) {
        if (TTelephonyEngine *engine = m_Host.Engine())
            engine->UnPark(id);
        return;
    }
    TCall *call = m_Calls.GetCurrentCall();
    if (!call)
        return;
    call->Park(id);
    if (TCallWaitList *waiting = m_Calls.CallWaitList())
        waiting->RemoveCallById(call->Id());
}
