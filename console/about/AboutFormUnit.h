#pragma once
// The About box of the Help menu.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>

class QFrame;
class QPushButton;
class TAboutFrame;
class TComponent;
class TLanguage;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // Skin data: the main window's child skin, worn when the custom skin is usable.
    TAboutForm(QWidget *owner, const TSkinData *skinData);

    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    TLanguage *AboutLang;
    QFrame *FormPanel;
    TAboutFrame *AboutFrame;
    QPushButton *CloseButton;

    void reject() override;

private:
    TComponent *m_Component;
};
