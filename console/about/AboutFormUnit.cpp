/*
 * Builds a fixed-size box around the shared brand frame and a single button, all inside the
 * constructor. The order there matters: the controls are registered with the form's component
 * before the translator runs, the appearance is applied after that, and the region and version
 * texts go to the frame last, with the version word taken from the freshly loaded language file.
 * Escape is routed through the button, so both ways out give the same result.
 */
#include "console/about/AboutFormUnit.h"

#include "console/Localeutil.h"
#include "console/about/AboutFrameUnit.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QFrame>
#include <QPushButton>

namespace {

constexpr int FrameWidth = 540;
constexpr int FrameHeight = 400;
constexpr int CloseResult = 2;

} // namespace

TAboutForm::TAboutForm(QWidget *owner, const TSkinData *skinData)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("AboutForm"), this)) {
    setWindowTitle(QStringLiteral("About Pultra"));
    const int clientWidth = FrameWidth + 16;
    // Eight pixels of margin on every side of the frame, then the 25-pixel button and 8 below it:
    // 400 + 16 + 25 + 8 = 449, which puts the button at 416, 8 below the frame's end at 408.
    const int clientHeight = FrameHeight + 16 + 25 + 8;
    setFixedSize(clientWidth, clientHeight);

    AboutLang = new TLanguage(m_Component, QStringLiteral("AboutLang"));
    FormPanel = new QFrame(this);
    new TComponent(m_Component, QStringLiteral("FormPanel"), FormPanel);
    FormPanel->setGeometry(0, 0, clientWidth, clientHeight);
    AboutFrame =
        new TAboutFrame(FormPanel, m_Component, QStringLiteral("AboutFrame"), QSize(FrameWidth, FrameHeight));
    AboutFrame->move(8, 8);
    CloseButton = new QPushButton(FormPanel);
    new TComponent(m_Component, QStringLiteral("CloseButton"), CloseButton);
    CloseButton->setText(QStringLiteral("Close"));
    CloseButton->setGeometry(clientWidth - 8 - 75, clientHeight - 8 - 25, 75, 25);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(CloseResult); });

    AboutLang->SetLanguageFile(g_LanguageFile);
    AboutLang->Translate();

    // The close button wears the skin's button look through the form's style sheet.
    if (ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData))
        AboutFrame->move((FormPanel->width() - AboutFrame->width()) / 2,
                         (FormPanel->height() - AboutFrame->height()) / 2);

    AboutFrame->ApplyNation(ReadGeoNation());
    AboutFrame->ShowVersion(AboutLang->TranslateUserMessage(QStringLiteral("Version")));
}

void TAboutForm::reject() {
    // Escape presses the close button.
    CloseButton->click();
}
