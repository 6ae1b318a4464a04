// The browse dialog against real discoveries on loopback: the fake answers from 127.0.0.2 to
// 127.0.0.4 and the broadcast box names 127.0.0.1, so no test broadcasts.
#include "console/settings/HollexBrowseForm.h"

#include "console/widgets/MessageBox.h"
#include "engine/HollexBrowse.h"
#include "platform/Component.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two of the three share the type HX500 and one is HX50, which lets the filter tests tell a type
// listed once from a type listed per system.
const std::vector<FakeDiscoveryAnswer> ThreeSystems = FakeDiscoveryResponder::ThreeControlUnits();

// The main window's login as the dialog sees it.
class RecordingBrowseHost : public THollexBrowseHost {
public:
    // One request to open the login dialog, with the browse dialog's visibility taken at that
    // moment.
    struct Call {
        QString Address;
        bool EnableControls;
        int ReconnectInterval;
        bool DialogVisible;
    };
    // The tests flip this answer through LoginFormExists; the dialog asks it to decide whether to
    // open a login and whether showing it should discover again.
    bool HasLoginForm() const override { return LoginFormExists; }
    void ShowLoginForm(const QString &address, bool enableControls, int reconnectInterval) override {
        // Visibility has to be read inside the call. Read after the click it would be false
        // whichever came first, the hiding or the login.
        Calls.push_back({address, enableControls, reconnectInterval, Dialog && Dialog->isVisible()});
    }
    bool LoginFormExists = false;
    // Not owned. MakeDialog() points it at the newest form, so it is valid only while that form
    // lives.
    QWidget *Dialog = nullptr;
    std::vector<Call> Calls;
};

// Reads the rows the list holds now, from top to bottom, so the result follows the type filter as
// well as the discovery.
QStringList Column(const THollexBrowseForm &form, int column) {
    QStringList texts;
    for (int i = 0; i < form.HollexListView->topLevelItemCount(); ++i)
        texts << form.HollexListView->topLevelItem(i)->text(column);
    return texts;
}

// Collects the items of the box and not its edit text, which is how a test can see that typed text
// was not added to the list.
QStringList ComboItems(const THollexBrowseForm &form) {
    QStringList items;
    for (int i = 0; i < form.TypeCmbBox->count(); ++i)
        items << form.TypeCmbBox->itemText(i);
    return items;
}

// The addresses of the selected rows.
QStringList Selected(const THollexBrowseForm &form) {
    QStringList addresses;
    for (const QTreeWidgetItem *row : form.HollexListView->selectedItems())
        addresses << row->text(THollexBrowseForm::AddressColumn);
    return addresses;
}

// The operator picks a type from the box, or types one and closes it.
void ChooseType(THollexBrowseForm &form, const QString &text) {
    // Setting the edit text does not emit activated(), so it is emitted by hand. The index passed
    // may still belong to an earlier item, so the filter has to go by the text.
    form.TypeCmbBox->setEditText(text);
    emit form.TypeCmbBox->activated(form.TypeCmbBox->currentIndex());
}

} // namespace

// Joins the parts of a discovery: the responder answers on loopback, browse keeps what it found,
// and info hands that same browse to the dialog. A test normally calls Discover() first and
// MakeDialog() second, so that the new dialog has systems to list.
class HollexBrowseFormTest : public ConsoleTest {
protected:
    HollexBrowseFormTest() {
        // Records the box and answers for the operator, so a refresh that finds nothing does not
        // wait for a click.
        SetMessageBoxHook([this](const MessageBoxInfo_t &box) {
            boxes.push_back(box);
            return IDOK;
        });
        browse.SetBroadcastAddress("127.0.0.1");
        // The members are constructed before this body runs, so the responder already has its
        // port.
        browse.SetDiscoveryPort(responder.Port());
        // Long enough for the answers on a loaded machine; every wait is spent in full.
        browse.SetWait(2);
        info.BroadcastAddress = "127.0.0.1";
        // The dialog works on the fixture's browse through this pointer, so a discovery made by
        // the test shows up in the dialog and a refresh in the dialog shows up in the test.
        info.HollexBrowse = &browse;
    }
    // The hook refers to this fixture's boxes and must not stay set after them.
    ~HollexBrowseFormTest() override { SetMessageBoxHook(nullptr); }

    ::testing::AssertionResult Discover(const std::vector<FakeDiscoveryAnswer> &answers) {
        // The answers have to be in place before Browse() sends its request. Comparing the number
        // found then stops a test early when an answer was lost, with the count in the message,
        // instead of failing later on a missing row.
        responder.SetAnswers(answers);
        browse.Browse();
        if (browse.Found() != static_cast<int>(answers.size()))
            return ::testing::AssertionFailure() << browse.Found() << " systems listed";
        return ::testing::AssertionSuccess();
    }
    // Builds the dialog without showing it; tests that depend on visibility call show()
    // themselves.
    std::unique_ptr<THollexBrowseForm> MakeDialog() {
        // The form is given the addresses of three fixture members. The returned pointer should
        // stay local to a test, so that the form is gone before they are.
        auto form = std::make_unique<THollexBrowseForm>(&mainWindow, &info, nullptr, &host);
        host.Dialog = form.get();
        return form;
    }

    QWidget mainWindow;
    FakeDiscoveryResponder responder;
    THollexBrowse browse;
    HollexBrowseInfo_t info;
    RecordingBrowseHost host;
    std::vector<MessageBoxInfo_t> boxes;
};

TEST_F(HollexBrowseFormTest, ThreeSystemsOfTwoTypesOfferAllAndEachTypeOnceAndFilterExactly) {
    ASSERT_TRUE(Discover(ThreeSystems));
    auto form = MakeDialog();
    for (const char *name : {"HollexLang", "HollexListViewLabel", "HollexListView", "lblType", "TypeCmbBox",
                             "BroadcastAddressLabel", "BroadcastAddressEdit", "RefreshButton", "OKButton",
                             "CancelButton", "HelpButton"})
        EXPECT_NE(form->m_Component->FindComponent(Q(name)), nullptr) << name;
    EXPECT_EQ(form->windowTitle(), Q("Hollex Control Units"));
    // Still true, because this dialog has been built but not shown.
    EXPECT_TRUE(form->FirstShowing());
    const QTreeWidgetItem *header = form->HollexListView->headerItem();
    EXPECT_EQ(header->text(0), Q("Name"));
    EXPECT_EQ(header->text(1), Q("IP Address"));
    EXPECT_EQ(header->text(2), Q("Version"));
    EXPECT_EQ(header->text(3), Q("Type"));
    EXPECT_EQ(form->HollexListView->columnWidth(0), 150);
    EXPECT_EQ(form->HollexListView->columnWidth(1), 120);
    EXPECT_EQ(form->HollexListView->columnWidth(2), 70);
    EXPECT_EQ(form->HollexListView->columnWidth(3), 100);
    // Masked, because the alignment value can carry vertical flags besides the horizontal one.
    EXPECT_EQ(form->HollexListView->topLevelItem(0)->textAlignment(3) & Qt::AlignHCenter, Qt::AlignHCenter);

    EXPECT_EQ(Column(*form, 0), QStringList({Q("Main"), Q("Branch"), Q("Annex")}));
    EXPECT_EQ(Column(*form, 1), QStringList({Q("127.0.0.2"), Q("127.0.0.3"), Q("127.0.0.4")}));
    EXPECT_EQ(Column(*form, 2), QStringList({Q("11.0.2"), Q("11.0.2"), Q("11.0.2")}));
    EXPECT_EQ(Column(*form, 3), QStringList({Q("HX500"), Q("HX50"), Q("HX500")}));
    // "All" comes first, then the types in the order they were found. HX500 occurs in the first
    // and third systems and is listed once.
    EXPECT_EQ(ComboItems(*form), QStringList({Q("All"), Q("HX500"), Q("HX50")}));
    EXPECT_EQ(form->TypeCmbBox->currentText(), Q("All"));
    EXPECT_TRUE(form->TypeCmbBox->isEnabled());
    // The record holds no chosen address yet, so the first row is selected.
    EXPECT_EQ(Selected(*form), QStringList{Q("127.0.0.2")});
    EXPECT_TRUE(form->OKButton->isEnabled());
    EXPECT_TRUE(form->OKButton->isDefault());
    EXPECT_FALSE(form->CancelButton->isDefault());
    EXPECT_TRUE(form->RefreshButton->isEnabled());

    // The filter leaves the one HX50 row and selects it, although another row was selected before,
    // so OK stays usable.
    ChooseType(*form, Q("HX50"));
    EXPECT_EQ(Column(*form, 0), QStringList{Q("Branch")});
    EXPECT_EQ(Selected(*form), QStringList{Q("127.0.0.3")});
    EXPECT_TRUE(form->OKButton->isEnabled());
    ChooseType(*form, Q("All"));
    EXPECT_EQ(Column(*form, 0), QStringList({Q("Main"), Q("Branch"), Q("Annex")}));
    ChooseType(*form, Q("HX500"));
    EXPECT_EQ(Column(*form, 0), QStringList({Q("Main"), Q("Annex")}));
    // Types compare exactly: another case, or a part of a type, matches nothing.
    for (const char *typed : {"hx500", "HX5"}) {
        ChooseType(*form, Q(typed));
        EXPECT_EQ(form->HollexListView->topLevelItemCount(), 0) << typed;
        // With no row there is nothing to accept: OK is disabled and Cancel takes over as the
        // default button.
        EXPECT_FALSE(form->OKButton->isEnabled()) << typed;
        EXPECT_TRUE(form->CancelButton->isDefault()) << typed;
    }
    // What the operator typed never became an item.
    EXPECT_EQ(ComboItems(*form), QStringList({Q("All"), Q("HX500"), Q("HX50")}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HollexBrowseFormTest, OneSystemShowsItsTypeInADisabledBoxAndTheChosenAddressPicksItsRow) {
    ASSERT_TRUE(Discover({FakeDiscoveryResponder::ControlUnit("Branch", "HX50", "127.0.0.3")}));
    {
        // The block ends this form's life before browse is filled again below.
        auto form = MakeDialog();
        EXPECT_EQ(ComboItems(*form), QStringList({Q("All"), Q("HX50")}));
        // The list still has "All" and HX50, but with a single system there is nothing to filter,
        // so the box shows the type itself and is disabled.
        EXPECT_EQ(form->TypeCmbBox->currentText(), Q("HX50"));
        EXPECT_FALSE(form->TypeCmbBox->isEnabled());
        EXPECT_EQ(Selected(*form), QStringList{Q("127.0.0.3")});
        EXPECT_TRUE(form->OKButton->isEnabled());
        EXPECT_TRUE(form->OKButton->isDefault());
    }
    ASSERT_TRUE(Discover(ThreeSystems));
    // Chosen is the address already in the record when the dialog opens; Selected is the address
    // of the row expected to be marked.
    struct Case {
        const char *Chosen;
        const char *Selected;
    };
    for (const Case &c : {Case{"127.0.0.4", "127.0.0.4"}, Case{"127.0.0.3", "127.0.0.3"},
                          Case{"10.0.0.9", "127.0.0.2"}, Case{"", "127.0.0.2"}}) {
        info.ChosenAddress = c.Chosen;
        auto form = MakeDialog();
        EXPECT_EQ(Selected(*form), QStringList{Q(c.Selected)}) << c.Chosen;
        EXPECT_TRUE(form->TypeCmbBox->isEnabled());
    }
}

TEST_F(HollexBrowseFormTest, RefreshWithoutAnswersTellsTheOperatorAndLeavesOKOff) {
    // Nothing found yet.
    auto form = MakeDialog();
    EXPECT_EQ(form->HollexListView->topLevelItemCount(), 0);
    EXPECT_FALSE(form->OKButton->isEnabled());
    EXPECT_TRUE(form->CancelButton->isDefault());

    responder.SetAnswers({});
    // The blanks around the address must be gone when it reaches browse, as the check after the
    // click shows.
    form->BroadcastAddressEdit->setText(Q("  127.0.0.1  "));
    form->RefreshButton->click();
    EXPECT_EQ(browse.BroadcastAddress(), "127.0.0.1");
    // Proves that a request went out, so the empty list comes from missing answers and not from a
    // discovery that did not run.
    EXPECT_TRUE(responder.WaitForRequests(1, 5000));
    // Guards the reads of boxes[0] below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Q("No control units found."));
    EXPECT_EQ(boxes[0].Caption, Q("Hollex Pultra"));
    EXPECT_EQ(boxes[0].Flags, 48u);
    EXPECT_EQ(boxes[0].Owner, &mainWindow) << "the first showing's box is the main window's";
    EXPECT_EQ(form->HollexListView->topLevelItemCount(), 0);
    EXPECT_FALSE(form->OKButton->isEnabled());

    // Once the login dialog exists, showing the dialog discovers again.
    responder.SetAnswers(ThreeSystems);
    host.LoginFormExists = true;
    // Called directly, since this dialog is not shown on screen. With a login form present it runs
    // a discovery and ends the first showing, which also changes the owner of later boxes.
    form->FormShow();
    EXPECT_FALSE(form->FirstShowing());
    EXPECT_TRUE(responder.WaitForRequests(2, 5000));
    EXPECT_EQ(Column(*form, 1), QStringList({Q("127.0.0.2"), Q("127.0.0.3"), Q("127.0.0.4")}));
    EXPECT_TRUE(form->OKButton->isEnabled());
    // A discovery that finds systems raises no box, so the count stays at the one from before.
    EXPECT_EQ(boxes.size(), 1u);

    responder.SetAnswers({});
    form->RefreshButton->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Owner, form.get()) << "later boxes are the dialog's";
    // The three rows from the earlier discovery are dropped and not kept as a stale list.
    EXPECT_EQ(form->HollexListView->topLevelItemCount(), 0);
    EXPECT_FALSE(form->OKButton->isEnabled());
}

TEST_F(HollexBrowseFormTest, OnlyADottedBroadcastAddressOffersRefreshAsTheDefault) {
    auto form = MakeDialog();
    // An address still being typed, with its last part missing, disables Refresh.
    form->BroadcastAddressEdit->setText(Q("192.168.1."));
    EXPECT_FALSE(form->RefreshButton->isEnabled());
    EXPECT_FALSE(form->RefreshButton->isDefault());
    // Completing the address enables Refresh and moves the default to it from the other two
    // buttons, so Enter would start a discovery.
    form->BroadcastAddressEdit->setText(Q("192.168.1.255"));
    EXPECT_TRUE(form->RefreshButton->isEnabled());
    EXPECT_TRUE(form->RefreshButton->isDefault());
    EXPECT_FALSE(form->OKButton->isDefault());
    EXPECT_FALSE(form->CancelButton->isDefault());
}

// A plain TEST, since the rule is a static function and needs neither dialog nor responder.
TEST(HollexBrowseFormRules, IsDottedAddress) {
    struct Case {
        const char *Text;
        bool Dotted;
    };
    // Four decimal parts from 0 to 255 pass, and blanks are allowed around the whole but not
    // inside it. The signed cases matter because a plain number conversion would take "+10" as 10
    // and "-0" as 0, both in range.
    for (const Case &c :
         {Case{"192.168.1.255", true}, Case{"0.0.0.0", true}, Case{"255.255.255.255", true},
          Case{" 10.0.0.1  ", true}, Case{"10.0.0.1.5", false}, Case{"10.0.0.1x", false},
          Case{"10.0.0.256", false}, Case{"10..0.1", false}, Case{"10.0.0.", false}, Case{"+10.0.0.1", false},
          Case{"10.-0.0.1", false}, Case{"10.0 .0.1", false}, Case{"", false}, Case{"hollex.local", false}})
        EXPECT_EQ(THollexBrowseForm::IsDottedAddress(Q(c.Text)), c.Dotted) << c.Text;
}

TEST_F(HollexBrowseFormTest, OKAndCancelOpenTheLoginDialogOnlyWhileThereIsNone) {
    ASSERT_TRUE(Discover(ThreeSystems));
    {
        auto form = MakeDialog();
        form->show();
        // Entered with blanks, so the record check below also covers trimming on OK.
        form->BroadcastAddressEdit->setText(Q(" 127.0.0.1 "));
        // Row 1 is Branch at 127.0.0.3. It is not the row selected at the start, so the address
        // can only come from this choice.
        form->HollexListView->setCurrentItem(form->HollexListView->topLevelItem(1));
        form->OKButton->click();
        // Stops the test before Calls[0] is read if the login was not requested.
        ASSERT_EQ(host.Calls.size(), 1u);
        // The address, not the name; the dialog hidden first.
        EXPECT_EQ(host.Calls[0].Address, Q("127.0.0.3"));
        EXPECT_TRUE(host.Calls[0].EnableControls);
        EXPECT_EQ(host.Calls[0].ReconnectInterval, 3000);
        EXPECT_FALSE(host.Calls[0].DialogVisible);
        EXPECT_EQ(form->result(), 1);
        EXPECT_EQ(info.ChosenAddress, "127.0.0.3");
        EXPECT_EQ(info.BroadcastAddress, "127.0.0.1");
    }
    // Cancel, by its button and by Escape: an empty address, and the record keeps its choice.
    for (bool escape : {false, true}) {
        host.Calls.clear();
        auto form = MakeDialog();
        form->show();
        if (escape) {
            PressKey(form.get(), Qt::Key_Escape);
        } else {
            form->CancelButton->click();
        }
        // Cancelling opens the login as well, so that the operator can go on without a system
        // picked here.
        ASSERT_EQ(host.Calls.size(), 1u) << escape;
        EXPECT_TRUE(host.Calls[0].Address.isEmpty()) << escape;
        EXPECT_FALSE(host.Calls[0].DialogVisible) << escape;
        EXPECT_EQ(form->result(), 2) << escape;
        EXPECT_EQ(info.ChosenAddress, "127.0.0.3") << escape;
    }
    // Once the login dialog exists, OK only ends the dialog.
    host.Calls.clear();
    host.LoginFormExists = true;
    // Emptied so that the address found at the end must have been written by this OK.
    info.ChosenAddress.clear();
    auto form = MakeDialog();
    // Row 2 is Annex at 127.0.0.4.
    form->HollexListView->setCurrentItem(form->HollexListView->topLevelItem(2));
    form->OKButton->click();
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(info.ChosenAddress, "127.0.0.4");
}
