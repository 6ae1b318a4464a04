#pragma once
// What the options dialog's entry dialogs share: translator and help component, the OK, Cancel
// and Help buttons (modal results 1 and 2), the status panel for the shortcut warning, and the
// template appearance.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>

#include <initializer_list>

class QLayout;
class QPushButton;
class QStatusBar;
class TComponent;
class THHComp;
class TLanguage;

class TEntrySettingsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int OkResult = 1;
    static constexpr int CancelResult = 2;

    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    TLanguage *Lang;
    THHComp *HHComp;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;
    QStatusBar *StatusBar;

    void HelpButtonClick();
    void reject() override;

protected:
    // The form's name is its translator's section; the caption the form's own.
    TEntrySettingsForm(QWidget *owner, const QString &formName, const QString &caption, int helpContext);
    ~TEntrySettingsForm() override;

    // Registers a control under its name, so that the translator finds it.
    TComponent *AddControl(const char *name, QObject *object);
    // The fields above the buttons and the status panel.
    void LayOut(QLayout *fields);
    // Loads the current language file and translates the form.
    void Translate();
    // The base caption alone, or with " / " and the name when there is one.
    void ShowCaption(const QString &name);
    // The translated warning while the shortcut is in use elsewhere, else nothing.
    void ShowShortCutWarning(bool inUse, const char *english);
    // The caller's skin when the custom skin is usable (the listed buttons then take the skin
    // element "button"), else the form's own; then the help file.
    void ApplyAppearance(const TSkinData *skinData, std::initializer_list<QPushButton *> skinnedButtons);

    QString m_BaseCaption;

private:
    TComponent *m_Component;
    int m_HelpContext;
};
