/*
 * Builds one conference room's page and keeps its member list in step with a room. The constructor
 * creates the labels, edits and list with English captions, lays them out and finishes with an
 * empty fill. Refill later swaps the rows of the model behind the list, and TranslateTexts
 * replaces label and column texts. The description and host edits are only created here; Refill
 * does not touch them.
 */
#include "console/collab/ConferenceRoomFrameUnit.h"

#include "console/Localeutil.h"
#include "console/collab/ConferenceMemberModel.h"
#include "console/people/FourStyleView.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

namespace {

// These English captions are also the lookup keys that TranslateTexts passes on, so changing one
// changes its key too. The & marks the Alt shortcut letter.
const char *const DescriptionCaption = "Conference &Description:";
const char *const HostCaption = "Conference H&ost:";
const char *const MembersCaption = "Conference &Participants:";

} // namespace

TConferenceRoomFrame::TConferenceRoomFrame(QWidget *parent, const QString &name)
    : QWidget(parent), m_Component(new TComponent(TComponent::Application(), name, this)),
      m_Model(new TConferenceMemberModel(this)) {
    ConfRoomFrameLang = new TLanguage(m_Component, QStringLiteral("ConfRoomFrameLang"));
    DescriptionLabel = new QLabel(QString::fromLatin1(DescriptionCaption), this);
    new TComponent(m_Component, QStringLiteral("DescriptionLabel"), DescriptionLabel);
    HostLabel = new QLabel(QString::fromLatin1(HostCaption), this);
    new TComponent(m_Component, QStringLiteral("HostLabel"), HostLabel);
    ConferenceMembersLabel = new QLabel(QString::fromLatin1(MembersCaption), this);
    new TComponent(m_Component, QStringLiteral("ConferenceMembersLabel"), ConferenceMembersLabel);
    DescriptionEdit = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("DescriptionEdit"), DescriptionEdit);
    HostEdit = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("HostEdit"), HostEdit);
    ConferenceMembersListView = new TFourStyleView(this, {156, 154, 154});
    new TComponent(m_Component, QStringLiteral("ConferenceMembersListView"), ConferenceMembersListView);
    ConferenceMembersListView->SetModel(m_Model);
    // By default a QLabel guesses whether its text is rich text; fixing it to plain shows a
    // translation containing tags literally and keeps the & shortcuts working.
    for (QLabel *label : {DescriptionLabel, HostLabel, ConferenceMembersLabel})
        label->setTextFormat(Qt::PlainText);
    DescriptionLabel->setBuddy(DescriptionEdit);
    HostLabel->setBuddy(HostEdit);
    ConferenceMembersLabel->setBuddy(ConferenceMembersListView->ActiveView());
    // Dragged lamps are dropped here; the members themselves are not dragged out.
    ConferenceMembersListView->SetDragsOut(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(DescriptionLabel, 0, 0);
    layout->addWidget(DescriptionEdit, 0, 1);
    layout->addWidget(HostLabel, 1, 0);
    layout->addWidget(HostEdit, 1, 1);
    layout->addWidget(ConferenceMembersLabel, 2, 0, 1, 2);
    layout->addWidget(ConferenceMembersListView, 3, 0, 1, 2);
    layout->setRowStretch(3, 1);
    // Runs last because it needs both the model and the list; with no rows yet, it also takes the
    // list out of the tab order.
    Refill(nullptr);
}

TConferenceRoomFrame::~TConferenceRoomFrame() = default;

void TConferenceRoomFrame::Refill(const TConferenceRoom *room) {
    // The icon size is set before the rows are made and the sort follows once they exist.
    m_Model->SetLargeIcons(ConferenceMembersListView->ViewStyle() == 0);
    m_Model->Fill(room);
    ConferenceMembersListView->Sort();
    const Qt::FocusPolicy policy = m_Model->rowCount() > 0 ? Qt::StrongFocus : Qt::NoFocus;
    // Both inner views get the same policy, since either may be the one on show when the style
    // changes.
    ConferenceMembersListView->IconView()->setFocusPolicy(policy);
    ConferenceMembersListView->DetailsView()->setFocusPolicy(policy);
}

int TConferenceRoomFrame::RowCount() const {
    return m_Model->rowCount();
}

void TConferenceRoomFrame::TranslateTexts() {
    // Starts from the English constant and not from the label's present text, so a second language
    // change still finds its key.
    DescriptionLabel->setText(TranslateMessage(QString::fromLatin1(DescriptionCaption)));
    HostLabel->setText(TranslateMessage(QString::fromLatin1(HostCaption)));
    ConferenceMembersLabel->setText(TranslateMessage(QString::fromLatin1(MembersCaption)));
    m_Model->setHeaderData(0, Qt::Horizontal, TranslateMessage(QStringLiteral("Name")), Qt::DisplayRole);
    m_Model->setHeaderData(1, Qt::Horizontal, TranslateMessage(QStringLiteral("Number")), Qt::DisplayRole);
    m_Model->setHeaderData(2, Qt::Horizontal, TranslateMessage(QStringLiteral("Status")), Qt::DisplayRole);
}
