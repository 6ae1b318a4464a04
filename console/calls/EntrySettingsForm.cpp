/*
 * Builds the frame that the entry dialogs derive from: the named component that owns the
 * translator and help component, the buttons and the status bar. A derived form adds its fields
 * with AddControl, hands them to LayOut, then calls Translate and ApplyAppearance. Cancel and Help
 * are connected here; what OK does is left to the derived form.
 */
#include "console/calls/EntrySettingsForm.h"

#include "console/Localeutil.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TEntrySettingsForm::TEntrySettingsForm(QWidget *owner, const QString &formName, const QString &caption,
                                       int helpContext)
    : QDialog(owner), m_Component(new TComponent(TComponent::Application(), formName, this)),
      m_HelpContext(helpContext) {
    setWindowTitle(caption);
    Lang = new TLanguage(m_Component, formName + QStringLiteral("Lang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));
    AddDialogButtons(this, m_Component,
                     {{&OKButton, "OKButton", "&OK"},
                      {&CancelButton, "CancelButton", "&Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    StatusBar = new QStatusBar(this);
    AddControl("StatusBar", StatusBar);
    StatusBar->setSizeGripEnabled(false);
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(CancelResult); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

TEntrySettingsForm::~TEntrySettingsForm() = default;

TComponent *TEntrySettingsForm::AddControl(const char *name, QObject *object) {
    return new TComponent(m_Component, QString::fromLatin1(name), object);
}

// Installs the dialog's layout, and a widget holds just one, so this is for a single call per
// form. The fields layout passes to the new one.
void TEntrySettingsForm::LayOut(QLayout *fields) {
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(DialogButtonRow({OKButton, CancelButton, HelpButton}));
    layout->addWidget(StatusBar);
}

void TEntrySettingsForm::Translate() {
    Lang->SetLanguageFile(g_LanguageFile);
    Lang->Translate();
}

// Base caption "Entry" and name "Anna" give "Entry / Anna". m_BaseCaption is not filled by the
// constructor, so the derived form sets it first.
void TEntrySettingsForm::ShowCaption(const QString &name) {
    setWindowTitle(name.isEmpty() ? m_BaseCaption : m_BaseCaption + QStringLiteral(" / ") + name);
}

void TEntrySettingsForm::ShowShortCutWarning(bool inUse, const char *english) {
    if (inUse)
        StatusBar->showMessage(Lang->TranslateUserMessage(QString::fromLatin1(english)));
    else
        StatusBar->clearMessage();
}

void TEntrySettingsForm::ApplyAppearance(const TSkinData *skinData,
                                         std::initializer_list<QPushButton *> skinnedButtons) {
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData,
                          QList<QAbstractButton *>(skinnedButtons.begin(), skinnedButtons.end()));
    HHComp->SetHelpFile(g_HelpFile.toStdString());
}

void TEntrySettingsForm::HelpButtonClick() {
    HHComp->HelpContext(m_HelpContext);
}

// QDialog's own reject would finish with 0, which is neither OkResult nor CancelResult.
void TEntrySettingsForm::reject() {
    // Escape answers Cancel.
    done(CancelResult);
}
