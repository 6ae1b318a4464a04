// The options dialog offscreen against the settings objects it edits.
#include "tests/console/ConsoleTestEnvironment.h"

#include "console/SharedLists.h"
#include "console/calls/Doorentry.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/collab/Conferencing.h"
#include "console/people/Directory.h"
#include "console/settings/ColorBox.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ListViewColumns.h"
#include "console/settings/Options.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/StringList.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Sends the text one key press at a time, so that the widget can refuse single characters as it
// would for a user. setText would hand over the whole text in one go.
void Type(QWidget *widget, const QString &text) {
    for (QChar c : text)
        PressKey(widget, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

// Every settings object the dialog edits, saved as profile lines.
QString Snapshot() {
    QString all;
    TStringList list;
    // The bracketed name goes ahead of each object's lines, so a failed comparison shows whose
    // settings changed. One list serves all the sections and is cleared first, which keeps the
    // lines of the previous object out of the next section.
    const auto add = [&](const char *name, const std::function<void(TStringList *)> &save) {
        list.Clear();
        save(&list);
        all += QLatin1Char('[') + Q(name) + QStringLiteral("]\n") + list.Text();
    };
    add("template", [](TStringList *l) { gp_TemplateSettings->Save(l); });
    add("keys", [](TStringList *l) { GetKeyMapping()->Save(l); });
    add("queues", [](TStringList *l) { gp_QueueMode->Save(l); });
    add("slots", [](TStringList *l) { gp_ParkSlot->Save(l); });
    add("doors", [](TStringList *l) { GetDoorEntry()->Save(l); });
    add("directories", [](TStringList *l) { gp_Directory->SaveSettings(l); });
    add("rooms", [](TStringList *l) { ConferencingSettings()->Save(l); });
    return all;
}

// Gives each test fresh settings objects and points the program's globals at them. The key
// mapping, door entry and conferencing settings are reached through functions and outlive the
// fixture, so they go back to their defaults both before and after a test; otherwise one test's
// short cuts or names would show up in the next.
class OptionsFormTest : public ConsoleTest {
protected:
    OptionsFormTest() : m_Settings(Q("DejaVu Sans"), 8, QSize(1024, 768)), m_Directory(true, 0) {
        // The members are constructed before this body runs, although they are declared at the end
        // of the class, so their addresses can be handed out here.
        gp_TemplateSettings = &m_Settings;
        gp_QueueMode = &m_Queues;
        gp_ParkSlot = &m_Slots;
        gp_Directory = &m_Directory;
        GetKeyMapping()->RestoreDefaults();
        GetDoorEntry()->SetDefaults();
        ConferencingSettings()->Reset();
        // Records each message box and answers IDOK at once, so a test does not stop for a click
        // and can look at the text afterwards. The hook holds this fixture's address and has to be
        // removed before the fixture goes.
        SetMessageBoxHook([this](const MessageBoxInfo_t &info) {
            m_Boxes.push_back(info);
            return IDOK;
        });
    }
    // The message hook captures the fixture and a modal runner may capture a test's local
    // variables, so both are dropped here. The body runs before the members are destroyed, so the
    // pointers cleared below do not outlive the objects they pointed at.
    ~OptionsFormTest() override {
        SetMessageBoxHook(nullptr);
        SetModalRunner(nullptr);
        GetKeyMapping()->RestoreDefaults();
        GetDoorEntry()->SetDefaults();
        ConferencingSettings()->Reset();
        gp_QueueMode = nullptr;
        gp_ParkSlot = nullptr;
        gp_Directory = nullptr;
    }

    // Settings away from their defaults everywhere the dialog looks.
    void NonDefaults() {
        m_Settings.AlarmHandling = 3;
        m_Settings.AlphabeticKeyAction = 2;
        m_Settings.NumericKeyAction = 2;
        m_Settings.CallNotesMaximumLength = 77;
        // A font name the font list is not expected to offer, like the skin file further down, is
        // a value a control may be unable to show as a choice. Pressing OK on an untouched dialog
        // must still leave it as it is.
        m_Settings.FontName = Q("A Font This Desktop Lacks");
        // Flags set by negation differ from their default whichever way that default goes, so this
        // keeps working if a default is changed.
        m_Settings.UseSystemColors = !m_Settings.UseSystemColors;
        m_Settings.ApplyCustomSkin = true;
        m_Settings.CustomSkin = Path(Q("missing.skn"));
        m_Settings.IdleCallColor = 0x123456;
        m_Settings.ConnectedCallColor = 0x00FF00;
        m_Settings.SaveOption = 2;
        m_Settings.PopPultra = !m_Settings.PopPultra;
        m_Settings.HideOnClose = !m_Settings.HideOnClose;
        m_Settings.EnabledInstantMessaging = true;
        m_Settings.AutoDirectoryRefresh = !m_Settings.AutoDirectoryRefresh;
        m_Queues.SetQueueName(0, Q("Sales"));
        m_Queues.SetCallThreshold(0, 7);
        m_Queues.NormalQueueColor = 0xABCDEF;
        m_Slots.Assign(nullptr);
        GetDoorEntry()->SetName(0, Q("Front"));
        GetDoorEntry()->SetEntryCode(0, Q("5"));
        ConferencingSettings()->SetRoomName(1, Q("Board"));
        m_Directory.OtherIncomingCallsScriptFile = Q("other.scr");
        m_Directory.DisplayDivertStatus = true;
        m_Directory.DisplayDivertDestination = true;
        m_Directory.DisplayMobileNumber = true;
        m_Directory.HollexDirectory = false;
        m_Directory.LocalDirectoryFile = Q("/somewhere/Local.csv");
        GetKeyMapping()->SetQueueShortCut(1, TKeyMapping::TextToShortCut(Q("Ctrl+F11")));
        // Committing makes the new short cut the saved one. Cancel puts changed short cuts back to
        // their saved state, so without this the comparison with the earlier snapshot could fail
        // for a short cut the dialog did not touch.
        GetKeyMapping()->Commit();
    }

    // The context holds, in order, administrator mode, portal, cloud and the function that
    // connects Outlook. The dialog takes its values from the settings objects when it is built, so
    // a test has to prepare them before calling this; later changes to the objects are not picked
    // up by the controls. The caller owns the dialog.
    std::unique_ptr<TOptionsForm> Make(TOptionsContext context = {}) {
        return std::make_unique<TOptionsForm>(nullptr, nullptr, nullptr, context);
    }

    // The row of an action in the "All" category's grid.
    static int RowOf(TOptionsForm &form, const QString &description) {
        // Column 0 holds the description and column 1 the short cut. The grid lists the rows of
        // the chosen category, so call ShowAllCategory first.
        for (int row = 0; row < form.KeyMapping().KeyMappingEditor->rowCount(); ++row)
            if (form.KeyMapping().KeyMappingEditor->item(row, 0)->text() == description)
                return row;
        // Callers must check for -1 before using the row, because item() returns null for a row
        // that does not exist.
        return -1;
    }
    // A selectable shortcut that no action of the grid has.
    static QString UnusedShortCutText(TOptionsForm &form) {
        // Collects the short cuts in the grid's second column, then returns the first selectable
        // text that is not among them. The cell about to be changed counts as used too, so the
        // result differs from its present text. With a narrower category showing, short cuts of
        // other actions would be missed and the result could cause a conflict.
        QStringList used;
        for (int row = 0; row < form.KeyMapping().KeyMappingEditor->rowCount(); ++row)
            used << form.KeyMapping().KeyMappingEditor->item(row, 1)->text();
        TStringList texts;
        GetKeyMapping()->GetShortCutTexts(&texts);
        for (const QString &text : texts.ToQStringList())
            if (!text.isEmpty() && !used.contains(text))
                return text;
        // Empty when every selectable short cut is taken.
        return {};
    }
    static void ShowAllCategory(TOptionsForm &form) {
        // Setting the index from code does not emit the combo box's activated signal, so the
        // handler is called by hand. This also refills the grid when "All" was the current
        // category already.
        form.KeyMapping().KeyMappingCategoryComboBox->setCurrentIndex(TKeyMapping::All);
        form.KeyMapping().KeyMappingCategoryComboBoxChange();
    }

    // The globals point at these four objects, so what the dialog writes on OK can be read
    // straight from them.
    TTemplateSettings m_Settings;
    TQueueMode m_Queues;
    TParkSlot m_Slots;
    TDirectory m_Directory;
    // Message boxes in the order they were raised; their number tells whether a second OK raised
    // another one.
    std::vector<MessageBoxInfo_t> m_Boxes;
};

TEST_F(OptionsFormTest, PagesInIndexOrderWithTheirHelpContexts) {
    // With a portal, so that the messaging page is on the strip too.
    auto form = Make({false, true, false, {}});
    EXPECT_EQ(form->windowTitle(), Q("Configure Preferences"));
    ASSERT_EQ(form->OptionsPageControl->count(), TOptionsForm::PageCount);
    // The position in this array is the page index, so inserting or moving a page means changing
    // this list and the contexts below together.
    const char *captions[] = {"Incoming Calls",   "Queue Mode",  "Park Slots",   "BLF Groups",
                              "Door Release",     "Directories", "Conferencing", "Keyboard Mapping",
                              "Keyboard Actions", "Appearance",  "Pultra",       "Instant Messaging"};
    // The contexts step by 100 but skip 1200, so they cannot be worked out from the page index.
    // The messaging page has 0.
    const int contexts[] = {1100, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 0};
    for (int page = 0; page < TOptionsForm::PageCount; ++page) {
        // Three spaces on each side are part of the tab's text.
        EXPECT_EQ(form->OptionsPageControl->tabText(page), Q("   ") + Q(captions[page]) + Q("   "));
        EXPECT_EQ(TOptionsForm::PageHelpContext(page), contexts[page]);
    }
    EXPECT_EQ(form->OptionsPageControl->currentIndex(), TOptionsForm::IncomingCallsPage);
    EXPECT_EQ(form->HelpContext(), 1100);
    // The dialog's own help context follows the current page: 1100 at the start, 2100 once
    // Appearance is showing.
    form->SetPage(TOptionsForm::AppearancePage);
    EXPECT_EQ(form->HelpContext(), 2100);
    EXPECT_TRUE(form->OKButton->isDefault());
    EXPECT_FALSE(form->CancelButton->isDefault());
    // Exactly one leading space is wanted, so both no space and two spaces fail.
    for (QCheckBox *box : form->Directories().DirectoryCheckBoxes)
        EXPECT_TRUE(box->text().startsWith(Q(" ")) && !box->text().startsWith(Q("  ")))
            << box->text().toStdString();
    // findChild searches by object name, so renaming one of these objects breaks the lookup even
    // though the member variable still compiles.
    for (const char *name :
         {"OptionsPageControl", "OKButton", "CancelButton", "HelpButton", "KeyMappingEditor",
          "ShortCutConflictLabel", "KeyMappingCategoryComboBox", "UpDown1"})
        EXPECT_NE(form->findChild<QObject *>(Q(name)), nullptr) << name;
}

TEST_F(OptionsFormTest, ButtonRowIsOkCancelHelpAtTheRightInTabOrder) {
    auto form = Make();
    // The dialog is not shown here, so its layout has to be activated by hand. Without that the
    // buttons would not have their final geometry and the position checks below would mean
    // nothing.
    form->layout()->activate();
    const std::vector<QPushButton *> row{form->OKButton, form->CancelButton, form->HelpButton};
    const char *names[] = {"OKButton", "CancelButton", "HelpButton"};
    const char *texts[] = {"OK", "Cancel", "&Help"};
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(row[i]->objectName(), Q(names[i]));
        EXPECT_EQ(row[i]->text(), Q(texts[i]));
        EXPECT_EQ(row[i]->parentWidget(), form.get());
        // Each button is compared with its left neighbour, so the first has nothing to compare.
        // The gap has to be real, since right() must be less than left(), and the tab order must
        // go directly from one button to the next.
        if (i > 0) {
            EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left());
            EXPECT_EQ(row[i - 1]->nextInFocusChain(), row[i]);
        }
    }
    // Right-aligned under the pages.
    EXPECT_GT(form->OKButton->geometry().left(), form->width() / 2);
    EXPECT_GT(form->OKButton->geometry().top(), form->OptionsPageControl->geometry().bottom());
    // Push buttons in a dialog are auto-default unless told otherwise, and such a button takes
    // over Enter when it gets the focus. With this off for Cancel and Help, Enter keeps meaning
    // OK.
    EXPECT_TRUE(form->OKButton->autoDefault());
    EXPECT_FALSE(form->CancelButton->autoDefault());
    EXPECT_FALSE(form->HelpButton->autoDefault());
}

TEST_F(OptionsFormTest, OkOnTheUntouchedDialogLeavesEverySettingAsItWas) {
    NonDefaults();
    // Taken before the dialog is built, so a change made by its constructor would be caught as
    // well as one made by OK.
    const QString before = Snapshot();
    // Administrator mode and the portal bring the call notes and the messaging page into view, so
    // their controls take part in the round trip too.
    auto form = Make({true, true, false, {}});
    // Codes are shown, never edited.
    EXPECT_EQ(form->Doors().DoorEntryCodeEdits[0]->text(), Q("5"));
    EXPECT_FALSE(form->Doors().DoorEntryCodeEdits[0]->isEnabled());
    // One row, for the one queue that NonDefaults gives a name.
    EXPECT_EQ(form->Queues().QueueListView->topLevelItemCount(), 1);
    form->OKButtonClick();
    EXPECT_EQ(form->result(), TOptionsForm::OkResult);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(OptionsFormTest, EachChangedControlWritesItsSetting) {
    // Change acts on the open dialog and Written is asked after OK. Name appears in the failure
    // message, as many rows share one dialog.
    struct Case {
        const char *Name;
        std::function<void(TOptionsForm &)> Change;
        std::function<bool()> Written;
        // Rows that undo another row's radio button go to a second dialog.
        int Dialog = 0;
    };
    // Rows in the same dialog must not touch the same setting. "alarm ask" and "alarm ignore" both
    // write AlarmHandling, as 2 and 3, and the two save rows both write SaveOption, as 2 and 1, so
    // the second of each pair carries a trailing 1 to move it to the second dialog. The numbers
    // into DirectoryCheckBoxes and CallStatusColors are positions, so reordering those controls
    // means changing the rows here.
    const std::vector<Case> cases = {
        {"script file", [](TOptionsForm &f) { f.IncomingCalls().ScriptFileEdit->setText(Q("a.scr")); },
         [this] { return m_Directory.OtherIncomingCallsScriptFile == Q("a.scr"); }},
        {"media file", [](TOptionsForm &f) { f.IncomingCalls().MediaFileEdit->setText(Q("b.wav")); },
         [this] { return m_Directory.OtherIncomingCallsMediaFile == Q("b.wav"); }},
        {"alarm ask", [](TOptionsForm &f) { f.Queues().AskRadioButton->setChecked(true); },
         [this] { return m_Settings.AlarmHandling == 2; }},
        {"alarm ignore", [](TOptionsForm &f) { f.Queues().IgnoreAlarmRadioButton->setChecked(true); },
         [this] { return m_Settings.AlarmHandling == 3; }, 1},
        {"queue colour", [](TOptionsForm &f) { f.Queues().AlarmQueueColor->SetValue(0x00FFFF); },
         [this] { return m_Queues.AlarmQueueColor == 0x00FFFF; }},
        {"door name trimmed", [](TOptionsForm &f) { f.Doors().DoorNameEdits[1]->setText(Q("  Back ")); },
         [] { return GetDoorEntry()->GetName(1) == Q("Back"); }},
        {"room name trimmed",
         [](TOptionsForm &f) { f.Conferencing().ConfRoomNameEdits[0]->setText(Q(" Blue ")); },
         [] { return ConferencingSettings()->GetRoomName(0) == Q("Blue"); }},
        {"local source", [](TOptionsForm &f) { f.Directories().DirectoryCheckBoxes[0]->setChecked(false); },
         [this] { return !m_Directory.LocalDirectory; }},
        {"phone number field",
         [](TOptionsForm &f) { f.Directories().DirectoryCheckBoxes[5]->setChecked(false); },
         [this] { return !m_Directory.DisplayPhoneNumber; }},
        {"new messages field",
         [](TOptionsForm &f) { f.Directories().DirectoryCheckBoxes[17]->setChecked(true); },
         [this] { return m_Directory.DisplayNewMessageCount; }},
        {"alphabetic search",
         [](TOptionsForm &f) { f.KeyboardActions().AlphabeticSearchRadioButton->setChecked(true); },
         [this] { return m_Settings.AlphabeticKeyAction == 2; }},
        {"numeric search",
         [](TOptionsForm &f) { f.KeyboardActions().NumericSearchRadioButton->setChecked(true); },
         [this] { return m_Settings.NumericKeyAction == 2; }},
        {"call notes", [](TOptionsForm &f) { f.KeyboardActions().CallNotesSpinEdit->setValue(40); },
         [this] { return m_Settings.CallNotesMaximumLength == 40; }},
        {"font",
         [](TOptionsForm &f) {
             // Takes the last font in the list, whatever the desktop has installed. The row needs
             // that font to be a different one from the "DejaVu Sans" the settings start with.
             f.Appearance().FontComboBox->setCurrentIndex(f.Appearance().FontComboBox->count() - 1);
         },
         [this] { return m_Settings.FontName != Q("DejaVu Sans"); }},
        {"system colours",
         [this](TOptionsForm &f) {
             // Reads the setting while it still has its old value, then sets the box to the
             // opposite.
             f.Appearance().UseSystemColorsCheckBox->setChecked(!m_Settings.UseSystemColors);
         },
         [this] {
             // OK has overwritten the setting by now, so the old value is no longer there to
             // compare with. A newly built settings object supplies the default instead.
             return m_Settings.UseSystemColors ==
                    !TTemplateSettings(Q("x"), 8, QSize(1024, 768)).UseSystemColors;
         }},
        {"custom skin", [](TOptionsForm &f) { f.Appearance().CustomSkinEdit->setText(Q("x.skn")); },
         [this] { return m_Settings.CustomSkin == Q("x.skn"); }},
        {"return call colour",
         [](TOptionsForm &f) { f.Appearance().CallStatusColors[4]->SetValue(0x010203); },
         [this] { return m_Settings.ReturnCallColor == 0x010203; }},
        {"prompt to save", [](TOptionsForm &f) { f.Pultra().PromptSaveRadioButton->setChecked(true); },
         [this] { return m_Settings.SaveOption == 2; }},
        {"auto save", [](TOptionsForm &f) { f.Pultra().AutoSaveRadioButton->setChecked(true); },
         [this] { return m_Settings.SaveOption == 1; }, 1},
        {"messaging", [](TOptionsForm &f) { f.Messaging().IMEnabledCheckBox->setChecked(true); },
         [this] { return m_Settings.EnabledInstantMessaging; }},
    };
    // Each dialog takes its rows' changes together, so that few dialogs are made.
    for (int dialog = 0; dialog < 2; ++dialog) {
        // The second dialog is built from what the first one wrote: it opens with AlarmHandling 2
        // and SaveOption 2, and its rows turn them into 3 and 1.
        auto form = Make({true, false, false, {}});
        for (const Case &c : cases)
            if (c.Dialog == dialog)
                c.Change(*form);
        form->OKButtonClick();
        EXPECT_EQ(form->result(), TOptionsForm::OkResult);
        // Checks this dialog's rows alone. After the second dialog AlarmHandling is 3, so the
        // "alarm ask" row, which expects 2, would fail if it were asked again.
        for (const Case &c : cases) {
            if (c.Dialog == dialog) {
                EXPECT_TRUE(c.Written()) << c.Name;
            }
        }
    }
}

TEST_F(OptionsFormTest, OutlookIsSwitchedOnThroughTheWindowWhateverItAnswers) {
    int connects = 0;
    // The connect function answers false on purpose: the setting must be switched on all the same.
    // It captures the counter by reference, which is fine because the dialog is gone before the
    // counter is.
    auto form = Make({false, false, false, [&] {
                          ++connects;
                          return false;
                      }});
    form->Directories().DirectoryCheckBoxes[2]->setChecked(true);
    form->OKButtonClick();
    // Exactly one call, so a repeated connection attempt during a single OK would fail here.
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(m_Directory.OutlookContactsFolder);
}

TEST_F(OptionsFormTest, CancelWritesNothingAndRestoresChangedShortCuts) {
    NonDefaults();
    const QString before = Snapshot();
    auto form = Make();
    form->Doors().DoorNameEdits[0]->setText(Q("Side"));
    form->Queues().IgnoreAlarmRadioButton->setChecked(false);
    form->Queues().AskRadioButton->setChecked(true);
    ShowAllCategory(*form);
    // Changing the cell's text is enough to change the mapping; no editor has to be opened.
    form->KeyMapping().KeyMappingEditor->item(0, 1)->setText(Q("Ctrl+F12"));
    TKeyMappingItem *items = nullptr;
    int count = 0;
    // The pointer leads to the mapping's own records. That is why the same items show the changed
    // short cut now and the restored one after Cancel, without being fetched again.
    GetKeyMapping()->GetCategory(0, items, count);
    ASSERT_GT(count, 0);
    // The current shortcut changes in place while the dialog is open.
    EXPECT_NE(items[0].CurrentShortCut, items[0].SavedShortCut);
    // Runs in place of the modal event loop: it clicks Cancel and hands back the dialog's result,
    // so ShowModalNoShortCut returns at once. This covers the click on the button as well as the
    // handler behind it.
    SetModalRunner([&](QDialog *) {
        form->CancelButton->click();
        return form->result();
    });
    EXPECT_EQ(ShowModalNoShortCut(form.get()), TOptionsForm::CancelResult);
    EXPECT_EQ(Snapshot(), before);
    // The snapshot alone would not tell whether the short cut in use had gone back, so the record
    // is compared directly.
    EXPECT_EQ(items[0].CurrentShortCut, items[0].SavedShortCut);
}

TEST_F(OptionsFormTest, KeyMappingWarningOnShowingThePage) {
    TKeyMapping *keys = GetKeyMapping();
    {
        // With the default short cuts there is no conflict, so the label stays empty. The block
        // ends this dialog before the mapping is changed for the next one.
        auto form = Make();
        form->SetPage(TOptionsForm::KeyMappingPage);
        EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), QString());
    }
    const TShortCut shared = keys->GetQueueShortCut(0);
    // Queue 1 gets the short cut that queue 0 has already. No commit is made, so the warning has
    // to come from the current short cuts.
    keys->SetQueueShortCut(1, shared);
    auto form = Make();
    form->SetPage(TOptionsForm::KeyMappingPage);
    EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(),
              Q(" Warning: The following Short Cut is assigned to more than one function: ") +
                  TKeyMapping::ShortCutToText(shared));
    // These sizes hold for a dialog that has not been shown. Once it is laid out on screen, the
    // columns are held to looser limits in AShortCutsEditorLeavesTheFunctionNamesWhole.
    EXPECT_EQ(form->KeyMapping().KeyMappingEditor->columnWidth(0), 277);
    EXPECT_EQ(form->KeyMapping().KeyMappingEditor->columnWidth(1), 357);
    EXPECT_EQ(form->KeyMapping().KeyMappingEditor->verticalHeader()->defaultSectionSize(), 18);
}

TEST_F(OptionsFormTest, KeyMappingWarnsOfTheKeyTheDesktopTakes) {
    const QString altF4 = Q("Alt+F4");
    const QString warning =
        Q(" Warning: The desktop takes this Short Cut before Hollex Pultra sees it: Alt+F4");
    {
        auto form = Make();
        form->SetPage(TOptionsForm::KeyMappingPage);
        ShowAllCategory(*form);
        const int row = RowOf(*form, Q("Park/Unpark Call in Park Slot 4"));
        // RowOf gives -1 for an unknown description, and the item() calls below would then return
        // null.
        ASSERT_GE(row, 0);
        EXPECT_EQ(form->KeyMapping().KeyMappingEditor->item(row, 1)->text(), QString()) << "no default";
        EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), QString());
        // The warning follows the edit at once, without leaving the page or pressing OK.
        form->KeyMapping().KeyMappingEditor->item(row, 1)->setText(altF4);
        EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), warning);
        // Another key for the slot takes the warning away.
        form->KeyMapping().KeyMappingEditor->item(row, 1)->setText(UnusedShortCutText(*form));
        EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), QString());
    }
    // A profile that holds it shows the warning with the page.
    GetKeyMapping()->SetParkSlotShortCut(3, TKeyMapping::TextToShortCut(altF4));
    GetKeyMapping()->Commit();
    auto form = Make();
    form->SetPage(TOptionsForm::KeyMappingPage);
    EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), warning);
    // Slot 4 has no default short cut, so resetting takes Alt+F4 away and the warning with it.
    form->KeyMapping().ResetAllButtonClick();
    EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), QString());
}

// A short cut's editor opens where its cell is: the grid does not scroll sideways, and the function
// names stay whole beside it.
TEST_F(OptionsFormTest, AShortCutsEditorLeavesTheFunctionNamesWhole) {
    auto form = Make();
    // Column positions and the editor's visibility need a dialog that is really on screen, so this
    // test shows it and then pumps events until the layout has settled.
    form->show();
    form->SetPage(TOptionsForm::KeyMappingPage);
    QTableWidget *grid = form->KeyMapping().KeyMappingEditor;
    ASSERT_TRUE(PumpEventsUntil([&] { return grid->isVisible(); }, 5000));
    ASSERT_GT(grid->rowCount(), 0);
    // Laid out at the page's width, both columns are in sight.
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return grid->columnViewportPosition(1) + grid->columnWidth(1) <= grid->viewport()->width(); },
        5000))
        << grid->columnWidth(0) << " + " << grid->columnWidth(1) << " in " << grid->viewport()->width();
    // The cell is made current before it is edited. Either step may scroll a view to bring the
    // cell into sight, which is what the scroll bar check afterwards would notice.
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // Item views make an editor a child of their viewport, so the short cut's combo box is
            // looked for there.
            const auto *editor = grid->viewport()->findChild<QComboBox *>();
            return editor && editor->isVisible();
        },
        5000));
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->columnViewportPosition(0), 0);
    EXPECT_GE(grid->columnWidth(0), 277);
    // The right edge of the second column is its position plus its width. If that passed the
    // viewport's width, the grid would have to scroll sideways to show the editor whole.
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
}

TEST_F(OptionsFormTest, AConflictPickedInAllShowsAtOnceAndOkRefusesUntilItIsGone) {
    auto form = Make();
    form->SetPage(TOptionsForm::KeyMappingPage);
    ShowAllCategory(*form);
    ASSERT_GE(form->KeyMapping().KeyMappingEditor->rowCount(), 2);
    // The second row's short cut is given to the first row. It must not be empty, as two actions
    // without a short cut are no conflict.
    const QString used = form->KeyMapping().KeyMappingEditor->item(1, 1)->text();
    ASSERT_FALSE(used.isEmpty());
    form->KeyMapping().KeyMappingEditor->item(0, 1)->setText(used);
    EXPECT_TRUE(form->KeyMapping().ShortCutConflictLabel->text().endsWith(Q(": ") + used));

    TStringList saved;
    GetKeyMapping()->Save(&saved);
    // Leaves the keyboard page, so that the refused OK has to bring it back by itself.
    form->SetPage(TOptionsForm::AppearancePage);
    // A change on another page shows whether the refusal comes before anything is written: the 6
    // must not reach the settings yet.
    form->KeyboardActions().CallNotesSpinEdit->setValue(6);
    form->OKButtonClick();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].Text, Q("A Short Cut or Hot Key is currently assigned to more than one function."));
    EXPECT_EQ(m_Boxes[0].Caption, Q("Keyboard Mapping Conflict"));
    EXPECT_EQ(m_Boxes[0].Flags, 48u);
    EXPECT_EQ(form->OptionsPageControl->currentIndex(), TOptionsForm::KeyMappingPage);
    EXPECT_NE(form->result(), TOptionsForm::OkResult);
    EXPECT_NE(m_Settings.CallNotesMaximumLength, 6);
    TStringList after;
    GetKeyMapping()->Save(&after);
    // The refused OK leaves the mapping exactly as it was just before the click, with the
    // conflicting edit neither undone nor altered.
    EXPECT_EQ(after.Text(), saved.Text());

    ShowAllCategory(*form);
    // Row 0 is the row that caused the conflict, and a free short cut there ends it.
    form->KeyMapping().KeyMappingEditor->item(0, 1)->setText(UnusedShortCutText(*form));
    EXPECT_EQ(form->KeyMapping().ShortCutConflictLabel->text(), QString());
    form->OKButtonClick();
    EXPECT_EQ(form->result(), TOptionsForm::OkResult);
    // Still the one box from the first attempt, so the second OK went through without a message.
    // The 6 entered earlier was kept in the dialog and is written now.
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Settings.CallNotesMaximumLength, 6);
}

TEST_F(OptionsFormTest, CancelAfterResetAllKeepsTheDefaults) {
    // Committed, so that Ctrl+F12 is the saved short cut. Were Cancel to undo the reset as it
    // undoes a single edit, this is the one that would come back.
    GetKeyMapping()->SetQueueShortCut(0, TKeyMapping::TextToShortCut(Q("Ctrl+F12")));
    GetKeyMapping()->Commit();
    auto form = Make();
    form->KeyMapping().ResetAllButtonClick();
    form->CancelButtonClick();
    // A newly built mapping holds the default short cuts and serves as the yardstick.
    TKeyMapping defaults;
    EXPECT_EQ(GetKeyMapping()->GetQueueShortCut(0), defaults.GetQueueShortCut(0));
}

TEST_F(OptionsFormTest, ForwardingDestinationsFollowTheForwardingStatus) {
    // All three are on, since each box depends on the one before: status, then destination, then
    // the destination's status.
    m_Directory.DisplayDivertStatus = true;
    m_Directory.DisplayDivertDestination = true;
    m_Directory.DisplayDivertDestinationStatus = true;
    auto form = Make();
    EXPECT_TRUE(form->Directories().ForwardingDestinationStatusCheckBox->isEnabled());
    // click() acts as the user does and emits clicked, which setChecked does not. Turning the
    // status off must clear the two dependent boxes as well as disable them.
    form->Directories().ForwardingStatusCheckBox->click();
    for (QCheckBox *box : {form->Directories().ForwardingDestinationCheckBox,
                           form->Directories().ForwardingDestinationStatusCheckBox}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    form->Directories().ForwardingStatusCheckBox->click();
    EXPECT_TRUE(form->Directories().ForwardingDestinationCheckBox->isEnabled());
    // The destination box is enabled again but was left unchecked, so the box that depends on it
    // stays disabled.
    EXPECT_FALSE(form->Directories().ForwardingDestinationStatusCheckBox->isEnabled());
}

TEST_F(OptionsFormTest, RoomNamesRefuseFileNameCharactersAndAnEleventhCharacter) {
    auto form = Make();
    QLineEdit *edit = form->Conferencing().ConfRoomNameEdits[0];
    // Typed key by key, so each character can be refused by itself. The colon is dropped and
    // "Blue" stays; of "123456789" six digits fit beside the four letters, which makes ten
    // characters, and 789 is lost.
    Type(edit, Q("Blue"));
    Type(edit, Q(":"));
    EXPECT_EQ(edit->text(), Q("Blue"));
    Type(edit, Q("123456789"));
    EXPECT_EQ(edit->text(), Q("Blue123456"));
}

TEST_F(OptionsFormTest, CallNotesHiddenOutsideAdministratorModeAndWrittenBack) {
    m_Settings.CallNotesMaximumLength = 50;
    auto plain = Make({false, false, false, {}});
    // isHidden tells whether the group itself was hidden. isVisible would be false in any case,
    // because the dialog has not been shown.
    EXPECT_TRUE(plain->KeyboardActions().CallNotesGroupBox->isHidden());
    // The dialog read 50 when it was built. Changing the setting to 99 behind its back proves that
    // OK writes the hidden control's value: the setting ends at 50 again.
    m_Settings.CallNotesMaximumLength = 99;
    plain->OKButtonClick();
    EXPECT_EQ(m_Settings.CallNotesMaximumLength, 50);
    auto admin = Make({true, false, false, {}});
    EXPECT_FALSE(admin->KeyboardActions().CallNotesGroupBox->isHidden());
}

TEST_F(OptionsFormTest, InstantMessagingOnlyWithPortalOrCloud) {
    m_Settings.EnabledInstantMessaging = true;
    // Either the portal or the cloud is enough to show the page; with neither, it is hidden.
    const struct {
        bool Portal, Cloud, Visible;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto &c : cases) {
        auto form = Make({false, c.Portal, c.Cloud, {}});
        EXPECT_EQ(form->OptionsPageControl->isTabVisible(TOptionsForm::IMConfigPage), c.Visible);
        form->OKButtonClick();
        // OK must not switch messaging off, even when its page is hidden and the user had no way
        // to see the box.
        EXPECT_TRUE(m_Settings.EnabledInstantMessaging);
    }
}

TEST_F(OptionsFormTest, RetentionStopsAt365) {
    auto form = Make();
    form->SetRetentionPeriod(364);
    EXPECT_EQ(form->Pultra().RetentionEdit->text(), Q("364"));
    // The first step goes from 364 to 365 and the second has no effect. The edit beside the arrows
    // is disabled, so the period is not typed in.
    form->Pultra().UpDown1->stepUp();
    form->Pultra().UpDown1->stepUp();
    EXPECT_EQ(form->RetentionPeriod(), 365);
    EXPECT_EQ(form->Pultra().RetentionEdit->text(), Q("365"));
    EXPECT_FALSE(form->Pultra().RetentionEdit->isEnabled());
}

TEST_F(OptionsFormTest, AlarmHandlingFromTheRadioButtons) {
    const struct {
        int Checked; // 0 restore, 1 ask, 2 ignore, -1 none
        int Written;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Checked);
        // Starting from 2 means that the 1 expected when no button is checked has to be written by
        // OK and cannot be a leftover.
        m_Settings.AlarmHandling = 2;
        auto form = Make();
        QRadioButton *radios[] = {form->Queues().RestoreRadioButton, form->Queues().AskRadioButton,
                                  form->Queues().IgnoreAlarmRadioButton};
        for (QRadioButton *radio : radios) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group. Without this,
            // the case with no button checked could not be set up.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
        }
        if (c.Checked >= 0)
            radios[c.Checked]->setChecked(true);
        form->OKButtonClick();
        EXPECT_EQ(m_Settings.AlarmHandling, c.Written);
    }
}

TEST_F(OptionsFormTest, CustomSkinControlsFollowTheirCheckBox) {
    auto form = Make();
    // Remembers the state the dialog opened with, so the test holds whether the custom skin is on
    // or off by default.
    const bool on = form->Appearance().CustomSkinCheckBox->isChecked();
    EXPECT_EQ(form->Appearance().CustomSkinEdit->isEnabled(), on);
    form->Appearance().CustomSkinCheckBox->click();
    for (QWidget *w : std::initializer_list<QWidget *>{form->Appearance().CustomSkinEdit,
                                                       form->Appearance().CustomSkinLabel,
                                                       form->Appearance().BrowseForSkinButton})
        EXPECT_EQ(w->isEnabled(), !on);
}

// Widths below the view grow by the same factor and are rounded down: 100 and 200 in a view of 400
// become 133 and 266. Widths above it are replaced by equal shares: in a view of 200 both get 100.
// Automatic columns come back unchanged, but their room is taken off first: with 50 for the
// automatic column, a view of 250 leaves 200, or 100 for each of the other two.
TEST(FitListViewColumns, WidthsAgainstTheViewWidth) {
    const struct {
        const char *Name;
        // A width of 0 or -1 marks an automatic column, whose caption width is used instead. The
        // expected results fit a caption plus 12 times the scale: 38 + 12 is 50, and 32 + 18 at
        // scale 1.5 is 50 as well.
        std::vector<int> Widths;
        std::vector<int> Captions;
        double Scale;
        int View;
        std::vector<int> Expected;
    } cases[] = {
        {"equal", {100, 200}, {10, 10}, 1.0, 300, {100, 200}},
        {"below: grows in proportion", {100, 200}, {10, 10}, 1.0, 400, {133, 266}},
        {"above: shared evenly", {100, 200}, {10, 10}, 1.0, 200, {100, 100}},
        {"automatic counts with its caption", {100, 0, 100}, {0, 38, 0}, 1.0, 250, {100, 0, 100}},
        {"automatic at scale 1.5", {100, -1}, {0, 32}, 1.5, 150, {100, -1}},
        {"above with an automatic column", {200, -1, 200}, {0, 38, 0}, 1.0, 250, {100, -1, 100}},
        {"all automatic below", {0, 0}, {10, 10}, 1.0, 500, {0, 0}},
        {"all automatic above", {-1, -1}, {100, 100}, 1.0, 50, {-1, -1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitListViewColumns(c.Widths, c.Captions, c.Scale, c.View), c.Expected) << c.Name;
}

TEST_F(OptionsFormTest, ColorBoxKeepsAnyValue) {
    // One box takes the values in turn, so a value without a ready-made entry has to replace the
    // one before it. The value must also be the current item's data, not just what Value()
    // reports.
    TColorBox box;
    for (int value : {0x0000FF, 0x123456, 0xFFFFFF, 0x654321}) {
        box.SetValue(value);
        EXPECT_EQ(box.Value(), value);
        EXPECT_EQ(box.currentData().toInt(), value);
    }
}

} // namespace

// The strip of tabs is wider than the dialog: the wheel over it scrolls it, the current tab stays in
// sight, and at either end no empty band is left.
TEST_F(OptionsFormTest, TheWheelScrollsTheTabStripWithoutAnEmptyBand) {
    // The second context has a portal and so adds the messaging tab. The end of the strip is then
    // a different tab in each round.
    for (const TOptionsContext &context : {TOptionsContext{}, TOptionsContext{false, true, false, {}}}) {
        auto form = Make(context);
        form->show();
        // At its smallest size the dialog is narrower than the strip, which is what makes the bar
        // show its scroll arrows.
        form->resize(form->minimumSizeHint());
        ASSERT_TRUE(PumpEventsUntil(
            [&] { return form->isVisible() && form->width() == form->minimumSizeHint().width(); }, 5000));
        QTabBar *bar = form->OptionsPageControl->tabBar();
        // Qt gives the tab bar's two arrow buttons these object names; the class offers no
        // accessor for them.
        QToolButton *left = bar->findChild<QToolButton *>(Q("ScrollLeftButton"));
        QToolButton *right = bar->findChild<QToolButton *>(Q("ScrollRightButton"));
        ASSERT_TRUE(left && right);
        // Hidden tabs still count in count(), so the last visible one has to be searched for.
        int last = 0;
        for (int page = 0; page < bar->count(); ++page)
            if (bar->isTabVisible(page))
                last = page;
        // What of the strip the arrows leave free.
        const auto stripEnd = [&] { return right->isVisible() ? left->x() : bar->width(); };
        // Written into the failure messages. Tab positions are relative to the bar and move as it
        // scrolls, so they must be read at the moment of failure.
        const auto report = [&] {
            QString text = QStringLiteral("bar %1, arrows at %2 (%3/%4), current %5:")
                               .arg(bar->width())
                               .arg(left->x())
                               .arg(left->isEnabled())
                               .arg(right->isEnabled())
                               .arg(bar->currentIndex());
            for (int page = 0; page < bar->count(); ++page)
                text +=
                    QStringLiteral(" [%1,%2]").arg(bar->tabRect(page).left()).arg(bar->tabRect(page).right());
            return text.toStdString();
        };
        // Without a tab beyond the right edge there would be nothing to scroll and the checks
        // below would prove nothing.
        ASSERT_GT(bar->tabRect(last).right(), bar->width()) << report();
        EXPECT_TRUE(right->isVisible() && right->isEnabled()) << report();
        EXPECT_FALSE(left->isEnabled()) << report();
        // Taken once, before any scrolling, so the pointer stays on the same spot of the bar while
        // the tabs move beneath it.
        const QPoint over = bar->tabRect(0).center();
        const auto wheel = [&](int delta) {
            // The event goes straight to the bar, with no real pointer involved. An angle of 120
            // is one notch of an ordinary wheel, and a negative angle turns it down.
            QWheelEvent event(QPointF(over), QPointF(bar->mapToGlobal(over)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &event);
        };
        const int firstPage = bar->currentIndex();
        // Down to the end of the strip: it moves, the page stays.
        ASSERT_EQ(firstPage, 0);
        // One notch for each tab is meant to be more than enough to reach the end; the surplus
        // turns must not push the strip any further.
        for (int turn = 0; turn < bar->count(); ++turn)
            wheel(-120);
        EXPECT_EQ(bar->currentIndex(), firstPage);
        // The last tab has to end within 4 pixels of the free part's edge: further right it would
        // be cut off, further left there would be an empty band.
        EXPECT_LE(bar->tabRect(last).right(), stripEnd()) << report();
        EXPECT_GE(bar->tabRect(last).right(), stripEnd() - 4)
            << "an empty band after the last tab; " << report();
        EXPECT_TRUE(left->isEnabled()) << report();
        EXPECT_FALSE(right->isEnabled()) << report();
        // Every page chosen from the end keeps its tab in sight and leaves no band.
        for (int page = last; page >= 0; --page) {
            form->SetPage(page);
            // Lets the bar finish any scrolling or layout the page change has queued before the
            // positions are read.
            QApplication::processEvents();
            const QRect tab = bar->tabRect(page);
            EXPECT_GE(tab.left(), 0) << page << ": " << report();
            EXPECT_LE(tab.right(), stripEnd()) << page << ": " << report();
            EXPECT_GE(bar->tabRect(last).right(), stripEnd() - 4) << page << ": " << report();
        }
        // And back up to the first tab.
        for (int turn = 0; turn < bar->count(); ++turn)
            wheel(120);
        // The loop above ended by choosing page 0, and turning the wheel back must leave it chosen
        // while the first tab returns to the very edge.
        EXPECT_EQ(bar->currentIndex(), 0);
        EXPECT_EQ(bar->tabRect(0).left(), 0) << report();
        EXPECT_FALSE(left->isEnabled()) << report();
        EXPECT_TRUE(right->isEnabled()) << report();
    }
}
