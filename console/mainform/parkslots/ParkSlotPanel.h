#pragma once
// The park-slot panel of the main window: one button per configured slot, in as many columns as the
// window's width allows, showing whether the slot is free or holds a parked call; a click parks the
// current call in a free slot or takes a parked one back.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/PanelTypes.h"

#include <QObject>

class TCallPresenter;

// What the panel needs of the window.
class TParkSlotPanelHost : public virtual TAreaHost {};

// The main-window controls the park-slot panel uses, each under its name in the widget tree.
struct TParkSlotControls {
    PULTRA_AREA_CONTROLS(TParkSlotControls, ParkMenuItem, UnparkMenuItem, ParkSlotButtonPanel, ParkSlotButton)
};

class TParkSlotPanel : public QObject {
    Q_OBJECT

public:
    TParkSlotPanel(TParkSlotPanelHost &host, const TParkSlotControls &ui, TCallPresenter &calls);
    TParkSlotPanel(const TParkSlotPanel &) = delete;
    TParkSlotPanel &operator=(const TParkSlotPanel &) = delete;

    // The grid for a client width; kept as the panel's rows and columns.
    TGrid ComputeParkSlotGrid(int clientWidth);
    int PanelHeight() const;
    int ButtonHeight() const;
    // Configured slots, at most sixteen.
    int SlotCount() const;

    // The panel height the window's height holds now: the profile's saved grid when its bounds are
    // taken, so that a restart does not grow the window by the panel once more.
    void TakeSavedGrid();
    // The View item: shows or hides the panel, the window's height following.
    void ViewParkSlotsClick(bool on);
    void ArrangeParkSlotButtons();
    void ParkSlotButtonPanelResize();
    void UpdateParkSlotButton(int index);
    void UpdateParkSlotMenuCaptions();
    // The buttons' and the menus' captions in the language now in use.
    void UpdateLanguage();
    void ParkSlotButtonClick(int index);

signals:
    // The panel's shown height changed by d pixels (negative: it shrank); the window's client height
    // follows.
    void ShownHeightChanged(int d);

private:
    TParkSlotPanelHost &m_Host;
    const TParkSlotControls m_Ui;
    TCallPresenter &m_Calls;
    int m_ParkSlotRows = 0;
    int m_ParkSlotColumns = 0;
    int m_ShownHeight = 0;
    bool m_Arranging = false;
};
