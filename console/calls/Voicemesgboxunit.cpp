/*
 * Lists mailboxes with their message counts in a two-column window and asks the telephony engine
 * for the messages of the one clicked. Each show event empties the list and splits the caller's
 * lines into rows again, so a change to those lines appears at the next showing, not while the
 * window is up. The string list is held by pointer and must outlive the dialog. The same pass
 * renews the texts from the current language file.
 */
#include "console/calls/Voicemesgboxunit.h"

#include "console/Localeutil.h"
#include "console/calls/CallDialogHost.h"
#include "console/widgets/Listviewutil.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

// "Bob, 3" has its comma at 3, so left is "Bob", and 6 - 3 - 2 = 1 character remains for right,
// "3". With nothing behind the comma the count is negative and right is empty.
void SplitCommaPair(const QString &text, QString &left, QString &right) {
    const int comma = static_cast<int>(text.indexOf(QLatin1Char(',')));
    left = text.left(comma < 0 ? 0 : comma);
    const int count = static_cast<int>(text.size()) - comma - 2;
    right = count > 0 ? text.right(count) : QString();
}

// "Sales, East, 4" splits at 11 into "Sales, East" and "4". Without a separator both results are
// empty, and OnVoiceMesgBoxShow drops such a line.
void SplitMailboxLine(const QString &line, QString &mailbox, QString &count) {
    const qsizetype separator = line.lastIndexOf(QLatin1String(", "));
    mailbox = separator < 0 ? QString() : line.left(separator);
    count = separator < 0 ? QString() : line.mid(separator + 2);
}

TVoiceMesgBoxForm::TVoiceMesgBoxForm(QWidget *owner, const QStringList *voicemailBoxes, TCallDialogHost &host)
    : QDialog(owner),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("VoiceMesgBoxForm"), this)),
      m_VoicemailBoxes(voicemailBoxes), m_Host(host) {
    setObjectName(QStringLiteral("VoiceMesgBoxForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    Lang = new TLanguage(m_Component, QStringLiteral("VoiceMesgBoxLang"));
    VoiceMesgBoxListView = new QTreeWidget(this);
    VoiceMesgBoxListView->setObjectName(QStringLiteral("VoiceMesgBoxListView"));
    new TComponent(m_Component, QStringLiteral("VoiceMesgBoxListView"), VoiceMesgBoxListView);
    VoiceMesgBoxListView->setColumnCount(2);
    VoiceMesgBoxListView->setHeaderLabels(
        {QStringLiteral("Message Box"), QStringLiteral("Number of New Messages")});
    VoiceMesgBoxListView->setRootIsDecorated(false);
    VoiceMesgBoxListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    VoiceMesgBoxListView->setSelectionMode(QAbstractItemView::SingleSelection);
    VoiceMesgBoxListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VoiceMesgBoxListView->header()->setSectionsClickable(false);
    VoiceMesgBoxListView->setColumnWidth(0, 150);
    VoiceMesgBoxListView->setColumnWidth(1, 189);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VoiceMesgBoxListView);
    resize(364, 175);

    Lang->SetLanguageFile(g_LanguageFile);
    Lang->Translate();
    setWindowTitle(Lang->TranslateUserMessage(QStringLiteral("Messages")));
    connect(VoiceMesgBoxListView, &QTreeWidget::itemClicked, this, [this] { OnVoiceMesgBoxClick(); });
}

// The list is filled before the base class handles the event, so the rows are there when the
// window appears.
void TVoiceMesgBoxForm::showEvent(QShowEvent *event) {
    OnVoiceMesgBoxShow();
    QDialog::showEvent(event);
}

void TVoiceMesgBoxForm::UpdateLanguage() {
    Lang->SetLanguageFile(g_LanguageFile);
    Lang->Translate();
    TranslateListViewColumn(VoiceMesgBoxListView, 0, QStringLiteral("Message Box"));
    TranslateListViewColumn(VoiceMesgBoxListView, 1, QStringLiteral("Number of New Messages"));
}

void TVoiceMesgBoxForm::OnVoiceMesgBoxShow() {
    VoiceMesgBoxListView->clear();
    Lang->Translate();
    UpdateLanguage();
    setWindowTitle(Lang->TranslateUserMessage(QStringLiteral("Messages")));
    if (!m_VoicemailBoxes)
        return;
    for (const QString &line : *m_VoicemailBoxes) {
        QString name, count;
        SplitMailboxLine(line, name, count);
        if (!name.isEmpty())
            new QTreeWidgetItem(VoiceMesgBoxListView, {name, count});
    }
}

// Without a connected engine that has voicemail the click does nothing and the window stays up.
// After a request the window is hidden, not destroyed, and the next showing reads the lines again.
void TVoiceMesgBoxForm::OnVoiceMesgBoxClick() {
    TTelephonyEngine *engine = m_Host.Engine();
    if (!engine || !engine->fReadConnected() || !engine->Voicemail())
        return;
    const QList<QTreeWidgetItem *> selected = VoiceMesgBoxListView->selectedItems();
    if (selected.isEmpty())
        return;
    engine->GetVMMessages(selected.first()->text(0));
    hide();
}
