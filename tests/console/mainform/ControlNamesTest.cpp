#include "console/mainform/ControlIds.h"
#include "console/mainform/PultraFormControls.h"
#include "platform/Component.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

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

// The administrator's separator parts the profile items from the template items.
TEST(ControlNames, FileMenuSeparator3SitsBeforeTheTemplateItems) {
    TControlTree tree;
    const TPultraFormControls &c = tree.Controls;
    ASSERT_TRUE(c.FileMenuSeparator3->isSeparator());
    const QList<QAction *> items = c.FileMenu->actions();
    const qsizetype at = items.indexOf(c.FileMenuSeparator3);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], c.FileSaveProfileAs);
    EXPECT_EQ(items.value(at + 1), c.FileSaveTemplate);
}
