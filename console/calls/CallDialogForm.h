#pragma once
// What the call dialogs share: their translator and help component named after the form, the
// template appearance (the opener's skin when a custom skin is usable, else the form's own) and the
// help file in use.
#include "console/widgets/Dialogutilunit.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>

#include <QList>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TComponent;
class THHComp;
class TLanguage;

class TCallDialogForm : public QDialog {
    Q_OBJECT
public:
    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    TLanguage *Lang;
    THHComp *HHComp;

    int HelpContext() const { return m_HelpContext; }
    void OpenHelp();
    // Escape answers Cancel (2).
    void reject() override;

protected:
    // The form's name is its translator's section.
    TCallDialogForm(QWidget *owner, const QString &formName, const QString &languageName, int helpContext);
    ~TCallDialogForm() override;

    // The form's component: its controls are registered with it under their names.
    TComponent *Component() const { return m_Component; }
    // Registers a control under its name, so that the translator finds it.
    void AddControl(const char *name, QObject *object);
    // Registered controls; a label shows its text plain, a button is no auto default.
    QLabel *AddLabel(const char *name, const char *text);
    QLineEdit *AddEdit(const char *name, QWidget *parent = nullptr);
    QPushButton *AddButton(const char *name, const char *text);
    // Registered buttons in this order (their tab order), none an auto default.
    void AddButtons(std::initializer_list<TDialogButton> buttons);
    QCheckBox *AddCheckBox(const char *name, const char *text, QWidget *parent = nullptr);
    // The dialog's "OKButton", "CancelButton" and "HelpButton", right-aligned in the row returned; Cancel
    // answers 2 and Help opens the form's help.
    QHBoxLayout *AddButtonRow(QPushButton *&ok, QPushButton *&cancel, QPushButton *&help);
    // Loads the current language file and translates the form.
    void Translate();
    // With a usable custom skin the opener's skin, the listed buttons wearing the skin element;
    // else the form's own. Then the help file.
    void ApplyAppearance(const TSkinData *skinData, const QList<QAbstractButton *> &skinned = {},
                         const QString &element = QString());
    // The button is the default exactly while it is enabled; the other one otherwise.
    static void SetDefaultWhileEnabled(QAbstractButton *button, bool enabled, QAbstractButton *other);

private:
    TComponent *m_Component;
    int m_HelpContext;
};
