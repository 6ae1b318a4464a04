/*
 * Checks the dialog in which a user is picked by name or number. A form is built over one user
 * list, which fills its sorted rows, while a second list reached through a provider function also
 * answers exact lookups. Text typed in either edit filters the rows and may fill the other edit,
 * and a non-blank number enables OK. The provider and the modal runner are hooks outside the form,
 * so the fixture removes them after each test.
 */
#include "console/people/UserListForm.h"
#include "console/people/UserList.h"
#include "console/people/UserListModel.h"
#include "console/widgets/Dialogutilunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <vector>

namespace {

// The own users are added out of order and in mixed case to make the sorting visible. Those in
// main are absent from own, so a hit on them can come only through the provider.
class UserListFormTest : public ConsoleTest {
protected:
    UserListFormTest() {
        own.AddUser(Q("zoe"), Q("203"), Q("Zoe Z"), Q(""), Q(""), Q(""), false);
        own.AddUser(Q("adam"), Q("201"), Q(""), Q(""), Q(""), Q(""), false);
        own.AddUser(Q("Mia"), Q("310"), Q(""), Q(""), Q(""), Q(""), false);
        own.AddUser(Q("bert"), Q("202"), Q(""), Q(""), Q(""), Q(""), false);
        main.AddUser(Q("remote"), Q("555"), Q(""), Q(""), Q(""), Q(""), false);
        main.AddUser(Q("Faraway"), Q("556"), Q(""), Q(""), Q(""), Q(""), false);
        SetMainUserListProvider([this] { return &main; });
    }
    ~UserListFormTest() override {
        // The provider holds this and a modal runner may hold a test's local variable; neither may
        // outlive the test.
        SetMainUserListProvider(nullptr);
        SetModalRunner(nullptr);
    }

    static std::vector<QString> Rows(const TUserListForm &form) {
        std::vector<QString> rows;
        for (int i = 0; i < form.Model()->rowCount(); ++i)
            rows.push_back(form.Model()->Name(i) + Q("/") + form.Model()->Number(i));
        return rows;
    }

    TUserList own;
    TUserList main;
};

TEST_F(UserListFormTest, OpensWithEveryUserSortedByName) {
    TUserListForm form(nullptr, &own, nullptr);
    EXPECT_EQ(form.windowTitle(), Q("User List"));
    // Case is ignored: by character code Mia would come before adam.
    EXPECT_EQ(Rows(form), (std::vector<QString>{Q("adam/201"), Q("bert/202"), Q("Mia/310"), Q("zoe/203")}));
    EXPECT_EQ(form.NameNumLv->model()->headerData(0, Qt::Horizontal).toString(), Q("Name"));
    EXPECT_EQ(form.NameNumLv->model()->headerData(1, Qt::Horizontal).toString(), Q("Number"));
    EXPECT_EQ(form.NameNumLv->columnWidth(0), 105);
    EXPECT_FALSE(form.OKBtn->isEnabled());
    EXPECT_TRUE(form.CancelBtn->isDefault());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    for (const char *name :
         {"NumLbl", "NumberEdit", "NameLbl", "NameEdit", "NameNumLv", "OKBtn", "CancelBtn", "HelpBtn"})
        EXPECT_NE(form.findChild<QWidget *>(Q(name)), nullptr) << name;
    EXPECT_EQ(form.OKBtn->text(), Q("&OK"));
    EXPECT_EQ(form.NumLbl->text(), Q("Number"));
}

TEST_F(UserListFormTest, TranslatedCaption) {
    // The file has to be written before the form is built. The title is looked up by its English
    // text, the button by form, control and property.
    g_LanguageFile = Path(QStringLiteral("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nUserListForm.OKBtn.Caption=&Gut\n"
                               "[Messages]\nUser List=Benutzerliste\n");
    TUserListForm form(nullptr, &own, nullptr);
    EXPECT_EQ(form.windowTitle(), Q("Benutzerliste"));
    EXPECT_EQ(form.OKBtn->text(), Q("&Gut"));
}

TEST_F(UserListFormTest, NumberSearch) {
    struct Case {
        const char *typed;
        std::vector<QString> rows;
        const char *name;
    };
    // One form runs through all cases, so each starts from the former one's text: 5559 has to
    // clear the name that 555 filled in from the main list.
    const std::vector<Case> cases = {
        {"2", {Q("adam/201"), Q("bert/202"), Q("zoe/203")}, ""},
        {"203", {Q("zoe/203")}, "zoe"},
        {"555", {}, "remote"},
        // The number typed stays when the name lookup comes back empty.
        {"5559", {}, ""},
        {"", {Q("adam/201"), Q("bert/202"), Q("Mia/310"), Q("zoe/203")}, ""},
    };
    TUserListForm form(nullptr, &own, nullptr);
    for (const Case &c : cases) {
        form.NumberEdit->setText(Q(c.typed));
        EXPECT_EQ(Rows(form), c.rows) << c.typed;
        EXPECT_EQ(form.NameEdit->text(), Q(c.name)) << c.typed;
        EXPECT_EQ(form.NumberEdit->text(), Q(c.typed)) << c.typed;
        // OK follows the typed number and not the match: 5559 belongs to nobody and still enables
        // it.
        EXPECT_EQ(form.OKBtn->isEnabled(), *c.typed != '\0') << c.typed;
        EXPECT_EQ(form.OKBtn->isDefault(), *c.typed != '\0') << c.typed;
    }
}

TEST_F(UserListFormTest, RefusedCharactersAndBlanksKeepOkDisabled) {
    TUserListForm form(nullptr, &own, nullptr);
    form.NumberEdit->setText(Q("  "));
    EXPECT_TRUE(form.NumberEdit->text().trimmed().isEmpty());
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.NumberEdit->setText(Q("20"));
    // The letter makes the edit take back its former text, 20, and the filter still gives the
    // three numbers that begin with it.
    form.NumberEdit->setText(Q("20a"));
    EXPECT_EQ(form.NumberEdit->text(), Q("20"));
    EXPECT_EQ(Rows(form).size(), 3u);
}

TEST_F(UserListFormTest, NameSearch) {
    TUserListForm form(nullptr, &own, nullptr);
    form.NameEdit->setText(Q("M"));
    EXPECT_EQ(Rows(form), std::vector<QString>{Q("Mia/310")});
    // A single remaining row is not enough: the number is filled in once the whole name is typed,
    // whatever its case.
    EXPECT_TRUE(form.NumberEdit->text().isEmpty());
    form.NameEdit->setText(Q("mia"));
    EXPECT_EQ(form.NumberEdit->text(), Q("310"));
    EXPECT_TRUE(form.OKBtn->isEnabled());

    form.NumberEdit->clear();
    EXPECT_TRUE(form.NameEdit->text().isEmpty());
    form.NameEdit->setText(Q("FARAWAY"));
    EXPECT_EQ(form.NumberEdit->text(), Q("556"));
    form.NumberEdit->clear();
    form.NameEdit->setText(Q("nobody"));
    EXPECT_TRUE(form.NumberEdit->text().isEmpty());
}

TEST_F(UserListFormTest, WithoutMainListLookupsAreEmpty) {
    SetMainUserListProvider(nullptr);
    TUserListForm form(nullptr, &own, nullptr);
    form.NumberEdit->setText(Q("555"));
    EXPECT_TRUE(form.NameEdit->text().isEmpty());
    TUserListForm none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.Model()->rowCount(), 0);
}

TEST_F(UserListFormTest, SelectingARowFillsBothEdits) {
    TUserListForm form(nullptr, &own, nullptr);
    // Filling the edits also filters the rows, so the selected one is the only one left.
    form.NameNumLv->setCurrentIndex(form.Model()->index(1, 0));
    EXPECT_EQ(form.SelectedName(), Q("bert"));
    EXPECT_EQ(form.SelectedNumber(), Q("202"));
    EXPECT_EQ(form.NumberEdit->text(), Q("202"));
    EXPECT_EQ(form.NameEdit->text(), Q("bert"));
    EXPECT_EQ(Rows(form), std::vector<QString>{Q("bert/202")});
    // No row 7 exists, so the selection stays as it was.
    form.NameNumLvSelectItem(7);
    EXPECT_EQ(form.SelectedName(), Q("bert"));
}

TEST_F(UserListFormTest, ModalResults) {
    struct Case {
        const char *name;
        std::function<void(TUserListForm &)> act;
        int result;
    };
    const std::vector<Case> cases = {
        {"OK",
         [](TUserListForm &f) {
             // A click on a disabled button does nothing, and OK is disabled until a number is
             // there.
             f.NumberEdit->setText(QStringLiteral("201"));
             f.OKBtn->click();
         },
         1},
        {"Cancel", [](TUserListForm &f) { f.CancelBtn->click(); }, 2},
        {"Escape", [](TUserListForm &f) { PressKey(&f, Qt::Key_Escape); }, 2},
    };
    for (const Case &c : cases) {
        TUserListForm form(nullptr, &own, nullptr);
        // The runner stands in for the blocking dialog loop: it acts on the form and hands back
        // its result. The case is held by reference, so each round installs a new runner.
        SetModalRunner([&c](QDialog *dialog) {
            c.act(*static_cast<TUserListForm *>(dialog));
            return dialog->result();
        });
        EXPECT_EQ(ShowModalNoShortCut(&form), c.result) << c.name;
    }
    TUserListForm form(nullptr, &own, nullptr);
    form.HelpBtnClick();
}

} // namespace
