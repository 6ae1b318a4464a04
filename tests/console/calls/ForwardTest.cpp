// The forwarding dialog and its destination picker, offscreen, with the fixtures' users.
#include "console/calls/Forward.h"
#include "console/calls/Fwdfollowme.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Tests own the dialogs as locals, while the fixture owns everything the dialogs point to: status,
// flags, host and settings. That order keeps the pointers valid until the last dialog has closed.
class ForwardingFormTest : public ConsoleTest {
protected:
    // The host's lists are filled and the global settings pointer is set before a test body can
    // open a dialog. The pointer refers to a member, so each test gets fresh settings.
    ForwardingFormTest() : settings(Q("DejaVu Sans"), 8, QSize(1024, 768)) {
        host.UseFixtureUsers();
        host.UseFixtureGroups();
        gp_TemplateSettings = &settings;
    }
    // The modal runner is global and may hold a lambda that captures a test's locals by reference.
    // Left installed, it would run with dead references in a later test.
    ~ForwardingFormTest() override { SetModalRunner(nullptr); }
    // The form gets the address of status, so a test fills status first, then opens the form, and
    // reads the same object after OK.
    std::unique_ptr<TForwardingForm> Open(bool readOnly = false) {
        return std::make_unique<TForwardingForm>(nullptr, nullptr, readOnly, &status, host);
    }
    // The flags start again from their defaults on each call, so nothing that an earlier picker
    // wrote can leak into the next one.
    std::unique_ptr<TFwdFollowMeForm> Picker(bool showUsers) {
        flags = FwdFollowMeFlags_t();
        flags.ShowUsers = showUsers;
        return std::make_unique<TFwdFollowMeForm>(nullptr, nullptr, &flags, host);
    }
    // Gives the rows in display order as "name=number", so one list comparison checks the
    // contents, the pairing and the sorting together.
    static QStringList Rows(const QTreeWidget *list) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
        return rows;
    }

    TTemplateSettings settings;
    FakeCallDialogHost host;
    ForwardingStatus_t status;
    FwdFollowMeFlags_t flags;
};

} // namespace

TEST_F(ForwardingFormTest, EnablingFollowsTheTicks) {
    // Follow-me ticked: the other groups are off, and their ticks stay for OK.
    status.FollowMe = true;
    status.FollowMeNumber = Q("300");
    status.ForwardUnconditional = true;
    status.ForwardNumber = Q("301");
    status.ForwardOnBusy = true;
    {
        // The inner scope closes this form before status is replaced below, since the form works
        // on that same object.
        auto form = Open();
        EXPECT_EQ(form->windowTitle(), Q("Forwarding Status"));
        EXPECT_EQ(form->HelpContext(), 6);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 form->UnconditionalCheckBox, form->UnconditionalEdit, form->ForwardHuntGroupCallsCheckBox,
                 form->FwdIntCallsUncondChkBox, form->OnBusyCheckBox, form->OnNoAnswerCheckBox,
                 form->ConditionalEdit, form->FwdIntCallsBusyChkBox})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form->FollowMeEdit->isEnabled());
        EXPECT_TRUE(form->OKButton->isEnabled());
        // A box can be disabled and still ticked. OK must take the ticks, not the enabled state,
        // or opening and confirming the form would lose the two forwarding flags.
        form->OKButton->click();
        EXPECT_TRUE(status.Changed);
        EXPECT_TRUE(status.ForwardUnconditional);
        EXPECT_TRUE(status.ForwardOnBusy);
    }
    // Unconditional alone: busy/no-answer off; a blank destination keeps OK off.
    status = ForwardingStatus_t();
    // No number is set with the tick, so the form opens incomplete and Cancel, not OK, is the
    // default button.
    status.ForwardUnconditional = true;
    {
        auto form = Open();
        EXPECT_TRUE(form->UnconditionalEdit->isEnabled());
        EXPECT_TRUE(form->FwdIntCallsUncondChkBox->isEnabled());
        EXPECT_TRUE(form->ForwardHuntGroupCallsCheckBox->isEnabled());
        EXPECT_FALSE(form->OnBusyCheckBox->isEnabled());
        EXPECT_FALSE(form->OKButton->isEnabled());
        EXPECT_TRUE(form->CancelButton->isDefault());
        TypeKeys(form->UnconditionalEdit, Q(" "));
        EXPECT_FALSE(form->OKButton->isEnabled());
        // The first usable character turns OK on and moves the default from Cancel to OK, so Enter
        // now confirms.
        TypeKeys(form->UnconditionalEdit, Q("5"));
        EXPECT_TRUE(form->OKButton->isEnabled());
        EXPECT_TRUE(form->OKButton->isDefault());
        // Busy or no answer enables the conditional edit and its internal box once unconditional is off.
        form->UnconditionalCheckBox->click();
        // With unconditional off and neither busy nor no answer ticked, there is no destination to
        // enter, so both number edits are off.
        EXPECT_FALSE(form->UnconditionalEdit->isEnabled());
        EXPECT_FALSE(form->ConditionalEdit->isEnabled());
        form->OnNoAnswerCheckBox->click();
        EXPECT_TRUE(form->ConditionalEdit->isEnabled());
        EXPECT_TRUE(form->FwdIntCallsBusyChkBox->isEnabled());
        // The conditional group has its own number. The "5" typed for unconditional forwarding
        // does not count for it, so OK goes off again.
        EXPECT_FALSE(form->OKButton->isEnabled());
    }
}

TEST_F(ForwardingFormTest, MobileTwinningOnlyWhenAvailable) {
    for (const bool available : {false, true}) {
        // Set before Open, because the form is built anew on each pass from the current status.
        // The test never sets MobileTwinning, so the edit is shown to follow availability and not
        // the tick.
        status.MobileTwinningAvailable = available;
        auto form = Open();
        EXPECT_EQ(form->MobileTwinChkBox->isEnabled(), available);
        EXPECT_EQ(form->MobileTwinEdit->isEnabled(), available);
    }
}

TEST_F(ForwardingFormTest, ReadOnlyShowsAllOffAndWritesNothing) {
    // In a writable form a busy tick enables the conditional edit. Setting it here makes sure that
    // read-only wins over the tick rules.
    status.ForwardOnBusy = true;
    status.ForwardBusyNumber = Q("400");
    auto form = Open(true);
    // The search is recursive and goes by widget type, so a box or number edit added to the form
    // later is checked here too.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLineEdit *>(w)) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    }
    EXPECT_TRUE(form->CancelButton->isHidden());
    EXPECT_EQ(form->HelpButton->x(), 365);
    form->OKButton->click();
    // OK still closes the form with result 1, so the result alone does not say that status was
    // written. Changed does.
    EXPECT_FALSE(status.Changed);
    EXPECT_EQ(form->result(), 1);
}

TEST_F(ForwardingFormTest, OKStoresEveryFlagAndTrimmedNumbers) {
    // Needed before Open: without it the twinning box is disabled, and click() on a disabled
    // button does nothing in Qt.
    status.MobileTwinningAvailable = true;
    auto form = Open();
    // This click comes first because it enables the internal-calls box and the conditional edit
    // used in the next steps.
    form->OnBusyCheckBox->click();
    form->FwdIntCallsBusyChkBox->click();
    TypeKeys(form->ConditionalEdit, Q("401"));
    form->MobileTwinChkBox->click();
    // Blanks and letters never stay in a number edit, the twinning number's too.
    TypeKeys(form->MobileTwinEdit, Q(" 07x12"));
    // Of the six keys typed, the blank and the "x" are dropped and the four digits stay in order.
    EXPECT_EQ(form->MobileTwinEdit->text(), Q("0712"));
    form->OKButton->click();
    EXPECT_TRUE(status.Changed);
    EXPECT_TRUE(status.ForwardOnBusy);
    EXPECT_FALSE(status.ForwardOnNoAnswer);
    EXPECT_TRUE(status.FwdIntCallsBusyNoAns);
    EXPECT_TRUE(status.MobileTwinning);
    EXPECT_EQ(status.ForwardBusyNumber, Q("401"));
    EXPECT_EQ(status.MobileTwinningNumber, Q("0712"));
}

TEST_F(ForwardingFormTest, TheCheckBoxCaptionsGetALeadingBlankAfterTranslation) {
    // The language file must be in place before the form opens, as the captions are expected in
    // the new language straight away.
    g_LanguageFile = Path(Q("deu.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nForwardingForm.OnBusyCheckBox.Caption=Bei &Besetzt\n");
    auto form = Open();
    // The value in the file has no leading blank, so the blank here was added after the lookup.
    // Follow Me has no entry in the file and gets the blank as well, while the internal-calls box
    // gets none.
    EXPECT_EQ(form->OnBusyCheckBox->text(), Q(" Bei &Besetzt"));
    EXPECT_EQ(form->FollowMeCheckBox->text(), Q(" &Follow Me"));
    EXPECT_EQ(form->FwdIntCallsUncondChkBox->text(), Q("Forward Internal calls"));
}

TEST_F(ForwardingFormTest, ARightPressOpensThePickerAndTakesItsNumber) {
    // The tick enables the edit. Qt widgets ignore mouse presses while disabled, so the picker
    // would not open without it.
    status.FollowMe = true;
    settings.ForwardShowUsers = false;
    bool usersTicked = false;
    // Stands in for running the dialog modally: it works the picker and hands back its result. A
    // dialog of another type gets 2 and is left alone.
    SetModalRunner([&](QDialog *dialog) {
        auto *picker = qobject_cast<TFwdFollowMeForm *>(dialog);
        if (!picker)
            return 2;
        usersTicked = picker->UsersChkBox->isChecked();
        picker->NumberEdit1->setText(Q("203"));
        picker->FwdFollowMeBtn->click();
        return picker->result();
    });
    auto form = Open();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // sendEvent returns after the press is handled, so the runner has finished and the number can
    // be checked at once.
    QApplication::sendEvent(form->FollowMeEdit, &press);
    EXPECT_TRUE(usersTicked);
    EXPECT_EQ(form->FollowMeEdit->text(), Q("203"));
    // The setting went in as false, but the picker opened with users ticked and the tick was
    // stored when it closed.
    EXPECT_TRUE(settings.ForwardShowUsers);

    // The window system follows a right press with a context-menu event: only the picker opens, not
    // the edit's own Cut/Copy/Paste menu after it.
    QString menuShown;
    // The timer fires once events are processed, also inside the loop of an open menu, so a stray
    // menu is recorded and closed instead of blocking the test. The form as context object cancels
    // the timer if the form goes first.
    QTimer::singleShot(0, form.get(), [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = popup->metaObject()->className();
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2),
                           form->FollowMeEdit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(form->FollowMeEdit, &menu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menuShown.isEmpty()) << menuShown.toStdString();
    EXPECT_EQ(form->FollowMeEdit->text(), Q("203"));
}

TEST_F(ForwardingFormTest, PickerCompletesFromUsersOnly) {
    auto picker = Picker(false);
    EXPECT_EQ(picker->windowTitle(), Q("Forward \\ Follow-me Number"));
    // The users box starts ticked although ShowUsers was passed as false.
    EXPECT_TRUE(picker->UsersChkBox->isChecked());
    for (QWidget *w :
         std::initializer_list<QWidget *>{picker->HuntGrpChkBox, picker->DirChkBox, picker->TagEdit,
                                          picker->VoicemailBtn, picker->RingbackBtn})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(picker->FwdFollowMeBtn->isEnabled());
    EXPECT_EQ(Rows(picker->NameNumLv), (QStringList{Q("Extn201=201"), Q("Extn202=202"), Q("Extn203=203"),
                                                    Q("Extn204=204"), Q("Extn205=205")}));
    // An exact extension names the user (not the full name).
    TypeKeys(picker->NumberEdit1, Q("202"));
    EXPECT_EQ(picker->NameEdit1->text(), Q("Extn202"));
    EXPECT_TRUE(picker->FwdFollowMeBtn->isEnabled());
    // The letter is refused without disturbing the number already there.
    TypeKeys(picker->NumberEdit1, Q("a"));
    EXPECT_EQ(picker->NumberEdit1->text(), Q("202"));
    picker->NumberEdit1->clear();
    EXPECT_EQ(picker->NameEdit1->text(), QString());
    // Without the list the user list still names the extension; groups are not looked up.
    picker->UsersChkBox->click();
    EXPECT_TRUE(Rows(picker->NameNumLv).isEmpty());
    TypeKeys(picker->NumberEdit1, Q("204"));
    EXPECT_EQ(picker->NameEdit1->text(), Q("Extn204"));
    picker->NumberEdit1->clear();
    // The fixtures have a group called Main, and names match in either case elsewhere, so an empty
    // number shows that the picker skips groups.
    TypeKeys(picker->NameEdit1, Q("main"));
    EXPECT_EQ(picker->NumberEdit1->text(), QString());
    picker->CancelBtn->click();
    EXPECT_FALSE(flags.ShowUsers);
}
