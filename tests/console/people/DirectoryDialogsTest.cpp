// The local-entry and directory-entry dialogs, offscreen.
#include "console/Browseutilunit.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/ExternalEntryForm.h"
#include "tests/console/ConsoleTestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

class DirectoryDialogsTest : public ConsoleTest {
protected:
    ~DirectoryDialogsTest() override { SetOpenFileHook({}); }

    CustomCallEntry_t entry{Q("Taxi"), Q("0301234"), Q("/s/taxi.txt"), Q("/m/taxi.wav")};
};

} // namespace

TEST_F(DirectoryDialogsTest, CustomCallCaptionsAndTexts) {
    {
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Edit Hollex Pultra Local Directory Entry"));
        EXPECT_EQ(form.HelpContext(), 4);
        EXPECT_EQ(form.NameEdit->text(), Q("Taxi"));
        EXPECT_EQ(form.NumberEdit->text(), Q("0301234"));
        EXPECT_EQ(form.ScriptFileEdit->text(), Q("/s/taxi.txt"));
        EXPECT_EQ(form.MediaFileEdit->text(), Q("/m/taxi.wav"));
        EXPECT_TRUE(form.OKButton->isEnabled());
        EXPECT_TRUE(form.OKButton->isDefault());
        for (const char *name :
             {"NameEdit", "NumberEdit", "ScriptFileEdit", "MediaFileEdit", "ScriptFileButton",
              "MediaFileButton", "OKButton", "CancelButton", "HelpButton"})
            EXPECT_NE(form.findChild<QWidget *>(Q(name)), nullptr) << name;
    }
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nCustomCallForm.Caption=Eintrag bearbeiten\n"
                               "CustomCallForm.ScriptFileButton.Caption=&Skript...\n"
                               "[Messages]\nNew Hollex Pultra Local Directory Entry=Neuer Eintrag\n");
    {
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Eintrag bearbeiten"));
        EXPECT_EQ(form.ScriptFileButton->text(), Q("&Skript..."));
    }
    TCustomCallForm form(nullptr, &entry, true, nullptr);
    EXPECT_EQ(form.windowTitle(), Q("Neuer Eintrag"));
    for (QLineEdit *edit : {form.NameEdit, form.NumberEdit, form.ScriptFileEdit, form.MediaFileEdit})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.CancelButton->isDefault());
}

TEST_F(DirectoryDialogsTest, CustomCallOKNeedsNameAndNumber) {
    const struct {
        const char *name;
        const char *number;
        bool ok;
    } cases[] = {
        {"", "", false},    {"   ", "200", false},  {"A", "", false},   {"A", "  ", false},
        {"A", "200", true}, {" A ", " 200 ", true}, {"\tA", "2", true},
    };
    CustomCallEntry_t fresh;
    TCustomCallForm form(nullptr, &fresh, true, nullptr);
    for (const auto &c : cases) {
        form.NameEdit->setText(Q(c.name));
        form.NumberEdit->setText(Q(c.number));
        EXPECT_EQ(form.OKButton->isEnabled(), c.ok) << c.name << "/" << c.number;
        EXPECT_EQ(form.OKButton->isDefault(), c.ok) << c.name << "/" << c.number;
        EXPECT_EQ(form.CancelButton->isDefault(), !c.ok) << c.name << "/" << c.number;
    }
}

TEST_F(DirectoryDialogsTest, CustomCallWritesTrimmedTextsOnlyOnOK) {
    {
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        form.NameEdit->setText(Q("Other"));
        form.CancelButton->click();
        EXPECT_EQ(form.result(), 2);
        EXPECT_EQ(entry.Name, Q("Taxi"));
    }
    TCustomCallForm form(nullptr, &entry, false, nullptr);
    form.NameEdit->setText(Q("  Taxi Nord "));
    form.NumberEdit->setText(Q("0305555 "));
    form.ScriptFileEdit->setText(Q(" /s/nord.txt"));
    form.MediaFileEdit->setText(Q("/m/nord.wav  "));
    form.OKButton->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(entry.Name, Q("Taxi Nord"));
    EXPECT_EQ(entry.Number, Q("0305555"));
    EXPECT_EQ(entry.ScriptFile, Q("/s/nord.txt"));
    EXPECT_EQ(entry.MediaFile, Q("/m/nord.wav"));
}

TEST_F(DirectoryDialogsTest, CustomCallBrowseReplacesOrKeepsThePath) {
    TCustomCallForm form(nullptr, &entry, false, nullptr);
    QStringList titles;
    QString answer = Q("/chosen/new.txt");
    SetOpenFileHook([&](const TOpenFileRequest &request, QString &chosen) {
        titles << request.Title;
        chosen = answer;
        return !answer.isEmpty();
    });
    form.ScriptFileButton->click();
    EXPECT_EQ(form.ScriptFileEdit->text(), Q("/chosen/new.txt"));
    answer = Q("/chosen/ring.wav");
    form.MediaFileButton->click();
    EXPECT_EQ(form.MediaFileEdit->text(), Q("/chosen/ring.wav"));
    answer.clear();
    form.ScriptFileButton->click();
    form.MediaFileButton->click();
    EXPECT_EQ(form.ScriptFileEdit->text(), Q("/chosen/new.txt"));
    EXPECT_EQ(form.MediaFileEdit->text(), Q("/chosen/ring.wav"));
    EXPECT_EQ(titles, (QStringList{Q("Browse for Script File"), Q("Browse for Media File"),
                                   Q("Browse for Script File"), Q("Browse for Media File")}));
}

TEST_F(DirectoryDialogsTest, ExternalEntryReadOnlyAndWritable) {
    EntryAttributes_t attributes;
    attributes.Name = Q("<b>Anna</b>");
    attributes.Extension = Q("202");
    attributes.PhoneNumber = Q("0301");
    attributes.MobileNumber = Q("0171");
    attributes.FaxNumber = Q("0309");
    attributes.EmailAddress = Q("anna@example.org");
    attributes.ReadOnly = true;
    {
        TExternalEntryForm form(nullptr, &attributes, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Directory Entry Properties"));
        EXPECT_EQ(form.HelpContext(), 16);
        const std::pair<QLineEdit *, const char *> shown[] = {
            {form.NameEdit, "<b>Anna</b>"}, {form.ExtensionEdit, "202"},
            {form.PhoneNumberEdit, "0301"}, {form.MobileNumberEdit, "0171"},
            {form.FaxNumberEdit, "0309"},   {form.EmailAddressEdit, "anna@example.org"}};
        for (const auto &[edit, text] : shown) {
            EXPECT_EQ(edit->text(), Q(text));
            EXPECT_FALSE(edit->isEnabled()) << text;
        }
        EXPECT_TRUE(form.OKButton->isHidden());
        EXPECT_EQ(form.CancelButton->text(), Q("Close"));
        EXPECT_TRUE(form.CancelButton->isDefault());
        form.OKButtonClick();
        EXPECT_EQ(attributes.Name, Q("<b>Anna</b>"));
        form.CancelButton->click();
        EXPECT_EQ(form.result(), 2);
    }
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Messages]\nClose=Schliessen\n");
    {
        TExternalEntryForm form(nullptr, &attributes, nullptr);
        EXPECT_EQ(form.CancelButton->text(), Q("Schliessen"));
    }
    attributes.ReadOnly = false;
    TExternalEntryForm form(nullptr, &attributes, nullptr);
    EXPECT_TRUE(form.NameEdit->isEnabled());
    EXPECT_FALSE(form.OKButton->isHidden());
    EXPECT_EQ(form.CancelButton->text(), Q("Cancel"));
    form.NameEdit->setText(Q(" Anna B "));
    form.EmailAddressEdit->setText(Q("ab@example.org "));
    form.OKButton->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(attributes.Name, Q("Anna B"));
    EXPECT_EQ(attributes.EmailAddress, Q("ab@example.org"));
    EXPECT_EQ(attributes.Extension, Q("202"));
}
