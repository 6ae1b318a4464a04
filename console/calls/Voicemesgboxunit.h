#pragma once
// The list of voicemail boxes that hold new messages; a click on a box asks for its messages. Made
// at its first showing and kept for the run.
#include <QDialog>
#include <QString>
#include <QStringList>

class QTreeWidget;
class TCallDialogHost;
class TComponent;
class TLanguage;

// "name, count": the text before the first comma, and the text behind the comma and its blank.
void SplitCommaPair(const QString &text, QString &left, QString &right);
// A mailbox line, "<mailbox>, <count>": split at the last ", ", so that a mailbox name may hold one.
void SplitMailboxLine(const QString &line, QString &mailbox, QString &count);

class TVoiceMesgBoxForm : public QDialog {
    Q_OBJECT
public:
    TVoiceMesgBoxForm(QWidget *owner, const QStringList *voicemailBoxes, TCallDialogHost &host);

    QTreeWidget *VoiceMesgBoxListView;
    TLanguage *Lang;

    void OnVoiceMesgBoxShow();
    void OnVoiceMesgBoxClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateLanguage();

    TComponent *m_Component;
    const QStringList *m_VoicemailBoxes;
    TCallDialogHost &m_Host;
};
