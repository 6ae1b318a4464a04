/*
 * Builds a modal box from one flags word and returns the code of the button pressed, or 0.
 * ShowMessageBox asks the hook first and makes a TMessageBoxForm only without one. The form's
 * constructor creates the widgets at design size, applies the appearance, sets texts, buttons and
 * icon, and then has Arrange measure what is there and fix the size. A click ends the modal loop
 * with the result stored on the button as a property, and Escape takes the same path through the
 * cancel button.
 */
#include "console/widgets/MessageBox.h"

#include "console/Localeutil.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>
#include <cmath>
#include <vector>

const TSkinData *gp_ChildSkinData = nullptr;

namespace {

// A local static is made on first use, so a hook can be set even while other globals are still
// being initialised.
TMessageBoxHook &HookSlot() {
    static TMessageBoxHook hook;
    return hook;
}

// Design metrics of the form.
constexpr int DesignClientWidth = 443;
constexpr int DesignClientHeight = 133;
constexpr int DesignButtonWidth = 94;
constexpr int DesignButtonHeight = 25;
constexpr int DesignImageSize = 32;
constexpr int MinimumMessageWidth = 155;
constexpr int MinimumMessageHeight = 32;
constexpr int MinimumSkinnedClientWidth = 421;

// The modal result a button carries; the help button carries none.
constexpr const char *ModalResultProperty = "modalResult";

// The label belongs to its parent and starts hidden. The constructor shows at most one of the
// four, and Arrange takes the one not hidden as the icon.
QLabel *MakeImage(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap) {
    auto *image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(16, 16, DesignImageSize, DesignImageSize);
    image->setPixmap(parent->style()->standardIcon(pixmap).pixmap(DesignImageSize, DesignImageSize));
    image->hide();
    return image;
}

// Cuts toward zero: at a font scale of 1.25 the spacing of 6 becomes 7.5 and then 7.
int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

} // namespace

void SetMessageBoxHook(TMessageBoxHook hook) {
    HookSlot() = std::move(hook);
}

int ShowMessageBox(const MessageBoxInfo_t &info) {
    // The hook runs from a copy, so it may replace or clear itself while it answers. It comes
    // before the application check, so it also works without a QApplication, and its result goes
    // back without the range check below.
    if (const TMessageBoxHook hook = HookSlot())
        return hook(info);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0; // no box can be made, and then no sound either
    // The text as it stands: a blank put in front would set its first line apart from the others.
    TMessageBoxForm form(info.Owner, info.UpgradeButtons, gp_ChildSkinData, info.Flags, info.Caption,
                         info.Text);
    // One system sound serves every icon kind.
    QApplication::beep();
    const int result = ShowModalNoShortCut(&form);
    // The button codes run from 1 to 7 without a gap; whatever else ends the dialog is reported as
    // 0.
    return result >= IDOK && result <= IDNO ? result : 0;
}

int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, uint32_t flags) {
    MessageBoxInfo_t info;
    info.Owner = owner;
    info.Text = text;
    info.Caption = caption;
    info.Flags = flags;
    return ShowMessageBox(info);
}

TMessageBoxForm::TMessageBoxForm(QWidget *owner, bool upgradeButtons, const TSkinData *skinData,
                                 uint32_t flags, const QString &caption, const QString &text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("MessageBoxForm"));
    setWindowTitle(QStringLiteral("Message Box"));
    resize(DesignClientWidth, DesignClientHeight);

    FormPanel = new QFrame(this);
    FormPanel->setObjectName(QStringLiteral("FormPanel"));
    FormPanel->setGeometry(0, 0, DesignClientWidth, DesignClientHeight - DesignButtonHeight - 12);
    InformationImage = MakeImage(FormPanel, "InformationImage", QStyle::SP_MessageBoxInformation);
    QuestionImage = MakeImage(FormPanel, "QuestionImage", QStyle::SP_MessageBoxQuestion);
    ExclamationImage = MakeImage(FormPanel, "ExclamationImage", QStyle::SP_MessageBoxWarning);
    StopImage = MakeImage(FormPanel, "StopImage", QStyle::SP_MessageBoxCritical);
    Message = new QLabel(FormPanel);
    Message->setObjectName(QStringLiteral("Message"));
    // Without this the label would guess the format, and a text that looks like HTML would lose
    // its tags.
    Message->setTextFormat(Qt::PlainText);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Message->setGeometry(64, 16, MinimumMessageWidth, MinimumMessageHeight);

    std::array<QPushButton **, 4> buttons = {&Button1, &Button2, &Button3, &Button4};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        // An auto-default button becomes the default when it gets the focus. With that off, Enter
        // keeps pressing the button chosen from the flags.
        button->setAutoDefault(false);
        button->setGeometry(16 + static_cast<int>(i) * 100, DesignClientHeight - DesignButtonHeight - 6,
                            DesignButtonWidth, DesignButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, button] {
            // A button without the property yields an invalid QVariant, so pressing it leaves the
            // box open.
            const QVariant result = button->property(ModalResultProperty);
            if (result.isValid())
                done(result.toInt());
        });
        *buttons[i] = button;
    }

    // Appearance: the custom skin when it is usable, otherwise the form's own look.
    const bool customSkin = ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData);

    Message->setText(text);
    setWindowTitle(caption);
    SetButtons(flags, upgradeButtons);

    QPushButton *defaultButton = Button1;
    // Each group of flags has its own hex digit. 0x134 splits into 0x4 for Yes and No, 0x30 for
    // the exclamation icon and 0x100 for the second button as default.
    switch (flags & 0xF00) {
    case MB_DEFBUTTON2:
        defaultButton = Button2;
        break;
    case MB_DEFBUTTON3:
        defaultButton = Button3;
        break;
    case MB_DEFBUTTON4:
        defaultButton = Button4;
        break;
    default:
        break;
    }
    defaultButton->setDefault(true);
    defaultButton->setFocus();

    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        StopImage->show();
        break;
    case MB_ICONQUESTION:
        QuestionImage->show();
        break;
    case MB_ICONEXCLAMATION:
        ExclamationImage->show();
        break;
    case MB_ICONINFORMATION:
        InformationImage->show();
        break;
    default:
        break;
    }

    // Only remembered here, because the window can be raised only once it is shown; showEvent does
    // it.
    m_Foreground = (flags & MB_SETFOREGROUND) != 0;
    if (flags & MB_RIGHT)
        Message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (flags & MB_RTLREADING)
        setLayoutDirection(Qt::RightToLeft);

    // Must follow SetButtons and the icon switch, since it measures the text and counts the
    // buttons and icon that are not hidden.
    Arrange(customSkin);

    // Over the centre of the owner form, or of the screen without one.
    QRect area;
    // The owner may be a widget inside a form, so its top-level window is used, frame included.
    if (owner)
        area = owner->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Needs the final size from Arrange. A 326 by 101 box over the centre (960, 540) has its own
    // centre at (162, 50) and goes to (798, 490).
    if (area.isValid())
        move(area.center() - rect().center());
}

void TMessageBoxForm::SetButtons(uint32_t flags, bool upgradeButtons) {
    struct TButtonSpec {
        const char *Caption;
        int Result;
    };
    std::vector<TButtonSpec> specs;
    int cancelIndex = -1;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        specs = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        cancelIndex = 1;
        break;
    case MB_ABORTRETRYIGNORE:
        specs = {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        specs = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
        cancelIndex = 2;
        break;
    case MB_YESNO:
        if (upgradeButtons)
            specs = {{"&Upgrade Now", IDYES}, {"&Later", IDNO}};
        else
            specs = {{"&Yes", IDYES}, {"&No", IDNO}};
        // Escape answers No here, or Later with the upgrade captions.
        cancelIndex = 1;
        break;
    case MB_RETRYCANCEL:
        specs = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
        cancelIndex = 1;
        break;
    default:
        specs = {{"OK", IDOK}};
        break;
    }
    // No set has more than three buttons, so a fourth is left for Help.
    const std::array<QPushButton *, 4> buttons = {Button1, Button2, Button3, Button4};
    std::size_t used = 0;
    for (const TButtonSpec &spec : specs) {
        buttons[used]->setText(TranslateMessage(QString::fromLatin1(spec.Caption)));
        buttons[used]->setProperty(ModalResultProperty, spec.Result);
        ++used;
    }
    if (cancelIndex >= 0)
        m_CancelButton = buttons[static_cast<std::size_t>(cancelIndex)];
    if ((flags & 0x0F) == MB_YESNO && upgradeButtons) {
        // The longer captions need room: a width of 94 becomes 159. This must happen before
        // Arrange adds up the row.
        const int width = Trunc(1.7 * Button1->width());
        Button1->resize(width, Button1->height());
        Button2->resize(width, Button2->height());
    }
    if (flags & MB_HELP) {
        // The help button has neither a result nor an action.
        buttons[used]->setText(TranslateMessage(QStringLiteral("&Help")));
        ++used;
    }
    for (std::size_t i = used; i < buttons.size(); ++i)
        buttons[i]->hide();
}

void TMessageBoxForm::Arrange(bool customSkin) {
    const double scale = gp_TemplateSettings ? gp_TemplateSettings->GetFontScale() : 1.0;
    const int spacing = Trunc(6 * scale);
    const int iconGap = Trunc(10 * scale);
    const int margin = Trunc(16 * scale);

    const QSize textSize = Message->sizeHint();
    Message->resize(std::max(MinimumMessageWidth, textSize.width()),
                    std::max(MinimumMessageHeight, textSize.height()));

    QLabel *icon = nullptr;
    // Tests isHidden() and not isVisible(), which is false for every child until the form itself
    // is shown.
    for (QLabel *image : {InformationImage, QuestionImage, ExclamationImage, StopImage})
        if (!image->isHidden())
            icon = image;
    // At scale 1.0 the text starts at 32 + 16 + 10 = 58 beside an icon and at 16 without one.
    const int messageLeft = icon ? icon->width() + margin + iconGap : margin;

    std::vector<QPushButton *> visible;
    for (QPushButton *button : {Button1, Button2, Button3, Button4})
        if (!button->isHidden())
            visible.push_back(button);
    int buttonRow = 0;
    for (const QPushButton *button : visible)
        buttonRow += button->width();
    // At least one button is visible, because each set fills Button1, so the gap count cannot
    // become negative.
    buttonRow += spacing * (static_cast<int>(visible.size()) - 1);

    // The wider of text and button row decides. At scale 1.0 an icon with the shortest text needs
    // 155 + 58 + 16 = 229, but three buttons of 94 need 294 + 32 = 326, so the box is 326 wide.
    int width = std::max(Message->width() + messageLeft + margin, buttonRow + 2 * margin);
    // A skin draws no frame of its own here, so the client area is the whole width.
    if (customSkin)
        width = std::max(width, MinimumSkinnedClientWidth);
    const int clientWidth = width;

    const int buttonHeight = Button1->height();
    const int panelHeight = Message->height() + 2 * margin;
    FormPanel->setGeometry(0, 0, width, panelHeight);
    // Half of the doubled spacing lies above the buttons and half below: 64 + 25 + 12 = 101 for a
    // one-line text at scale 1.0.
    const int clientHeight = panelHeight + buttonHeight + 2 * spacing;
    setFixedSize(clientWidth, clientHeight);

    Message->move(messageLeft, margin);
    if (icon)
        icon->move(icon->x(), (panelHeight - icon->height()) / 2);

    int left = (clientWidth - buttonRow) / 2;
    for (QPushButton *button : visible) {
        button->move(left, panelHeight + spacing);
        left += button->width() + spacing;
    }
}

// QDialog also sends close requests here. The click ends in done() with the button's own code, so
// the caller gets IDCANCEL or IDNO and not the dialog's plain rejected result. OK alone and Abort,
// Retry, Ignore have no cancel button and must be answered by a click or key on a button.
void TMessageBoxForm::reject() {
    // Escape presses the cancel button; without one it does nothing.
    if (m_CancelButton)
        m_CancelButton->click();
}

void TMessageBoxForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_Foreground) {
        raise();
        activateWindow();
    }
}
