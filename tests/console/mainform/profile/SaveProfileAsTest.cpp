// File > Save Profile As through the save dialog: a name is saved as it was typed, or refused with the
// characters a profile name cannot hold while the dialog stays open for another name.
#include "console/Browseutilunit.h"
#include "console/mainform/PultraForm.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int kCancel = 2;
constexpr int kWaitMs = 15000;

const QString Refusal = QStringLiteral(
    "A profile name cannot hold a quotation mark (\"), a slash (/), a backslash (\\), two dots (..) or a "
    "line break.");

// What one Save Profile As did with a name.
struct TSaveAs {
    bool DialogShown = false;
    bool StayedOpen = false;
};

} // namespace

class SaveProfileAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        // The user list can move the profile into the extension's folder: the dialog starts there.
        ASSERT_TRUE(
            PumpEventsUntil([&] { return window.Form().DataFiles().OwnUserEntry() != nullptr; }, 30000));
        SetSaveFileHook(nullptr);
    }

    void TearDown() override { SetModalRunner(nullptr); }

    QString Folder() const { return QFileInfo(window.Form().Profile().CurrentProfilePath()).absolutePath(); }

    // File > Save Profile As; the name typed into the save dialog and Save pressed. A dialog that
    // stays open is cancelled.
    TSaveAs SaveAs(const QString &name) {
        TSaveAs result;
        SetModalRunner([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return kCancel;
            result.DialogShown = true;
            return MainWindowSandbox::RunDialog(files, [&result, files, name] {
                auto *edit = files->findChild<QLineEdit *>(Q("fileNameEdit"));
                auto *buttons = files->findChild<QDialogButtonBox *>(Q("buttonBox"));
                QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
                if (!edit || !save) {
                    ADD_FAILURE() << "no file name box or Save button";
                    files->reject();
                    return;
                }
                // Typed into the focused box, as the operator does: the box's text then stands for the
                // file instead of the one the dialog started at.
                files->activateWindow();
                edit->setFocus();
                EXPECT_TRUE(PumpEventsUntil([edit] { return edit->hasFocus(); }, kWaitMs));
                edit->setText(name);
                EXPECT_TRUE(save->isEnabled()) << name.toStdString();
                save->click();
                result.StayedOpen = files->isVisible();
                if (result.StayedOpen)
                    files->reject();
            });
        });
        // A question of the dialog's own (the file exists) would wait for no one.
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog asked: " << box->text().toStdString();
                box->reject();
            }
        });
        watchdog.start(200);
        window.Form().FileSaveProfileAs->trigger();
        SetModalRunner(nullptr);
        return result;
    }

    LoggedInMainWindow window;
};

TEST_F(SaveProfileAsTest, ANameIsSavedAsTypedOrRefusedSayingWhatANameCannotHold) {
    const struct {
        const char *Typed;
        const char *SavedAs; // null: refused
    } cases[] = {
        {"Front \"desk\" <1>*?&;$(x) \xc3\xbc", nullptr},
        {"Front <1>*?&;$(x) \xc3\xbc", "Front <1>*?&;$(x) \xc3\xbc"},
        {"Night desk.pfs", "Night desk"},
        {"two..dots", nullptr},
        {"back\\slash", nullptr},
        {"front/desk", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        const QString before = window.Form().Profile().CurrentProfilePath();
        const QString folder = Folder();
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const std::size_t boxes = window.MessageBoxes().size();
        const TSaveAs done = SaveAs(Q(c.Typed));
        ASSERT_TRUE(done.DialogShown);
        if (!c.SavedAs) {
            EXPECT_TRUE(done.StayedOpen);
            ASSERT_EQ(window.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(window.MessageBoxes().back(), Refusal);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore) << "nothing written";
            EXPECT_EQ(window.Form().Profile().CurrentProfilePath(), before);
            EXPECT_TRUE(window.Form().Profile().ProfileSaveFailed());
            continue;
        }
        EXPECT_FALSE(done.StayedOpen);
        EXPECT_EQ(window.MessageBoxes().size(), boxes);
        const QString saved = folder + Q("/") + Q(c.SavedAs) + Q(".pfs");
        EXPECT_TRUE(QFile::exists(saved)) << QDir(folder).entryList(QDir::Files).join(Q(" | ")).toStdString();
        EXPECT_EQ(window.Form().Profile().CurrentProfilePath(), saved);
        EXPECT_EQ(window.Form().ProfileStatusPanel->text(), Q("Profile: ") + Q(c.SavedAs) + Q(" "));
        EXPECT_FALSE(window.Form().Profile().ProfileSaveFailed());
    }
}

TEST_F(SaveProfileAsTest, ANameThatComesBackWithALineBreakIsRefused) {
    // What a file dialog of the desktop gives back is held to the same rule.
    const QString chosen = Folder() + Q("/Front\ndesk.pfs");
    SetSaveFileHook([&](const TOpenFileRequest &, QString &answer) {
        answer = chosen;
        return true;
    });
    const QString before = window.Form().Profile().CurrentProfilePath();
    window.Form().FileSaveProfileAs->trigger();
    SetSaveFileHook(nullptr);
    ASSERT_FALSE(window.MessageBoxes().empty());
    EXPECT_EQ(window.MessageBoxes().back(), Refusal);
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(window.Form().Profile().CurrentProfilePath(), before);
    EXPECT_TRUE(window.Form().Profile().ProfileSaveFailed());
}
