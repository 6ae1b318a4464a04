#pragma once
// The program's own message box: the only way Pultra shows an error, question or notice. Callers
// translate text and caption first; the box translates its button captions. Texts are plain text.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The flag values the callers pass.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONSTOP = 0x10;
constexpr uint32_t MB_ICONERROR = MB_ICONSTOP;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFBUTTON4 = 0x300;
constexpr uint32_t MB_HELP = 0x4000;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;
constexpr uint32_t MB_RIGHT = 0x80000;
constexpr uint32_t MB_RTLREADING = 0x100000;

// The button codes it returns; 0 for anything else.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxInfo_t {
    QWidget *Owner = nullptr; // the calling form or the main window
    QString Text;
    QString Caption;
    uint32_t Flags = MB_OK;
    bool UpgradeButtons = false; // with MB_YESNO: "&Upgrade Now" and "&Later"
};

// The main window's child skin data, worn when the custom skin is usable; null until it exists.
extern const TSkinData *gp_ChildSkinData;

// Beeps as the icon flag says, shows the box modally (without the key mapping) and returns the code
// of the button pressed.
int ShowMessageBox(const MessageBoxInfo_t &info);
// The common box: owner, text, caption and flags, without the upgrade buttons.
int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, uint32_t flags);

// Tests put a hook in place that answers every message box without showing one; an empty hook
// restores the real box.
using TMessageBoxHook = std::function<int(const MessageBoxInfo_t &info)>;
void SetMessageBoxHook(TMessageBoxHook hook);

class TMessageBoxForm : public QDialog {
    Q_OBJECT
public:
    TMessageBoxForm(QWidget *owner, bool upgradeButtons, const TSkinData *skinData, uint32_t flags,
                    const QString &caption, const QString &text);

    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    QFrame *FormPanel;
    QLabel *InformationImage;
    QLabel *QuestionImage;
    QLabel *ExclamationImage;
    QLabel *StopImage;
    QLabel *Message;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetButtons(uint32_t flags, bool upgradeButtons);
    void Arrange(bool customSkin);

    QPushButton *m_CancelButton = nullptr;
    bool m_Foreground = false;
};
