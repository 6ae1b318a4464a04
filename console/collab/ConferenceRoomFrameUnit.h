#pragma once
// One conference room's page: its description and host boxes and the four-style list of its members.
#include <QWidget>

class QLabel;
class QLineEdit;
class TComponent;
class TConferenceMemberModel;
class TConferenceRoom;
class TFourStyleView;
class TLanguage;

class TConferenceRoomFrame : public QWidget {
    Q_OBJECT
public:
    TConferenceRoomFrame(QWidget *parent, const QString &name);
    ~TConferenceRoomFrame() override;

    QLabel *DescriptionLabel;
    QLabel *HostLabel;
    QLabel *ConferenceMembersLabel;
    QLineEdit *DescriptionEdit;
    QLineEdit *HostEdit;
    TFourStyleView *ConferenceMembersListView;
    TLanguage *ConfRoomFrameLang;

    TConferenceMemberModel *Model() const { return m_Model; }
    // The rows again from the room's members; the list takes the tab stop only while it has rows.
    void Refill(const TConferenceRoom *room);
    int RowCount() const;
    // The labels and column titles in the current language.
    void TranslateTexts();

private:
    TComponent *m_Component;
    TConferenceMemberModel *m_Model;
};
