#include "console/mainform/ControlIds.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/layout/LayoutController.h"
#include "console/mainform/parkslots/ParkSlotPanel.h"
#include "platform/Component.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>

namespace {

// The widget tree alone, registered with a form component as the main window does.
struct TControlTree {
    TComponent Owner{nullptr, QStringLiteral("PultraForm")};
    QMainWindow Form;
    TPultraFormControls Controls;
    TControlTree() { Controls.BuildControls(&Form, &Owner); }
};

} // namespace

// Each id's control carries the id's name, and the form's component finds it by that name, as the
// call controls' texts and the translator do.
TEST(ControlNames, EveryIdIsTheControlOfItsName) {
    TControlTree tree;
    for (TControlId id : AllControlIds) {
        const QString name = QString::fromLatin1(ControlName(id));
        QObject *control = tree.Controls.Control(id);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->objectName(), name);
        const TComponent *component = tree.Owner.FindComponent(name);
        ASSERT_NE(component, nullptr) << name.toStdString();
        EXPECT_EQ(component->Object(), control) << name.toStdString();
    }
}

// The File menu holds the login, the two save commands (their template captions come from the
// enabling table), the administrator's separator and password item, and Exit: no item without a
// command.
TEST(ControlNames, TheFileMenuHoldsOnlyItemsWithACommand) {
    TControlTree tree;
    const TPultraFormControls &c = tree.Controls;
    ASSERT_TRUE(c.FileMenuSeparator3->isSeparator());
    QStringList names;
    for (const QAction *item : c.FileMenu->actions())
        names << (item->isSeparator() && item != c.FileMenuSeparator3 ? QStringLiteral("-")
                                                                      : item->objectName());
    EXPECT_EQ(names, QStringList({QStringLiteral("FileLogin"), QStringLiteral("FileSaveProfile"),
                                  QStringLiteral("FileSaveProfileAs"), QStringLiteral("FileMenuSeparator3"),
                                  QStringLiteral("ChangePasswordMenuItem"), QStringLiteral("-"),
                                  QStringLiteral("FileExit")}));
}

// An area's struct holds the tree's control of each name it lists, the longest list to its last
// name, and the call presenter reaches every id's control; made empty, it holds none.
TEST(ControlNames, AnAreaGetsTheTreesControlsOfTheNamesItLists) {
    TControlTree tree;
    const TPultraFormControls &c = tree.Controls;
    const TLayoutControls layout(c);
    EXPECT_EQ(layout.MainMenuBar, c.MainMenuBar);
    EXPECT_EQ(layout.QueueButton, c.QueueButton);
    EXPECT_EQ(layout.DirEntrySendMailMenuItem, c.DirEntrySendMailMenuItem);
    const TCallPresenterControls calls(c);
    for (TControlId id : AllControlIds)
        EXPECT_EQ(calls.Control(id), c.Control(id)) << ControlName(id);
    EXPECT_EQ(calls.ParkSlotButton, c.ParkSlotButton);
    const TParkSlotControls none;
    EXPECT_EQ(none.ParkMenuItem, nullptr);
    EXPECT_EQ(none.ParkSlotButton[0], nullptr);
}
