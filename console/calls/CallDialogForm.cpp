/*
 * Gives the call dialogs a common base: construction creates the form's component, translator and
 * help component, and the Add helpers create controls and register them by name. A derived
 * constructor adds its controls first, then calls Translate and ApplyAppearance, as registration
 * has to come before translation. OpenHelp relies on the help file that ApplyAppearance sets.
 * Cancel, Escape and the title bar's close button end with 2.
 */
#include "console/calls/CallDialogForm.h"

#include "console/Localeutil.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCallDialogForm::TCallDialogForm(QWidget *owner, const QString &formName, const QString &languageName,
                                 int helpContext)
    : QDialog(owner), m_Component(new TComponent(TComponent::Application(), formName, this)),
      m_HelpContext(helpContext) {
    setObjectName(formName);
    // CustomizeWindowHint drops the default title-bar buttons, so the title and the close button
    // are asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Lang = new TLanguage(m_Component, languageName);
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));
}

TCallDialogForm::~TCallDialogForm() = default;

void TCallDialogForm::AddControl(const char *name, QObject *object) {
    object->setObjectName(QString::fromLatin1(name));
    new TComponent(m_Component, QString::fromLatin1(name), object);
}

QLabel *TCallDialogForm::AddLabel(const char *name, const char *text) {
    auto *label = new QLabel(QString::fromLatin1(text), this);
    AddControl(name, label);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *TCallDialogForm::AddEdit(const char *name, QWidget *parent) {
    auto *edit = new QLineEdit(parent ? parent : this);
    AddControl(name, edit);
    return edit;
}

QPushButton *TCallDialogForm::AddButton(const char *name, const char *text) {
    QPushButton *button = nullptr;
    // AddButtons stores the new button through the pointer before it returns.
    AddButtons({{&button, name, text}});
    return button;
}

void TCallDialogForm::AddButtons(std::initializer_list<TDialogButton> buttons) {
    AddDialogButtons(this, m_Component, buttons);
}

QHBoxLayout *TCallDialogForm::AddButtonRow(QPushButton *&ok, QPushButton *&cancel, QPushButton *&help) {
    AddButtons(
        {{&ok, "OKButton", "OK"}, {&cancel, "CancelButton", "Cancel"}, {&help, "HelpButton", "&Help"}});
    // Connected after AddButtons, which fills in the pointer. OK and Help are left to the derived
    // form, which connects them as TAnnotationForm does.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    return DialogButtonRow({ok, cancel, help});
}

QCheckBox *TCallDialogForm::AddCheckBox(const char *name, const char *text, QWidget *parent) {
    auto *box = new QCheckBox(QString::fromLatin1(text), parent ? parent : this);
    AddControl(name, box);
    return box;
}

void TCallDialogForm::Translate() {
    Lang->SetLanguageFile(g_LanguageFile);
    Lang->Translate();
}

void TCallDialogForm::ApplyAppearance(const TSkinData *skinData, const QList<QAbstractButton *> &skinned,
                                      const QString &element) {
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData, skinned, element);
    HHComp->SetHelpFile(g_HelpFile.toStdString());
}

void TCallDialogForm::SetDefaultWhileEnabled(QAbstractButton *button, bool enabled, QAbstractButton *other) {
    button->setEnabled(enabled);
    // The cast gives null for another kind of button, and for a null one, so only push buttons
    // have their default flag changed.
    if (auto *push = qobject_cast<QPushButton *>(button))
        push->setDefault(enabled);
    if (auto *push = qobject_cast<QPushButton *>(other))
        push->setDefault(!enabled);
}

void TCallDialogForm::OpenHelp() {
    HHComp->HelpContext(m_HelpContext);
}

void TCallDialogForm::reject() {
    done(2);
}
