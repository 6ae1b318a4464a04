// The detail panels as the data-file replies feed them: the directory view's user and group panel
// objects behind the router's panel interfaces.
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/directoryview/PropertyPanels.h"
#include "console/people/DirectoryProperties.h"
#include "console/people/GroupProperties.h"
#include "console/people/UserProperties.h"

namespace {

// Each forwards to the panel object the window has at the time of the call; none is kept here.
class TUserPanelLink final : public TUserDetailPanel {
public:
    QString UserName() const override { return gp_UserProperties->UserName(); }
    QString DisplayName() const override { return gp_UserProperties->DisplayName(); }
    QString Extension() const override { return gp_UserProperties->Extension(); }
    void ProcessUserInfoReply(const QStringList &fields) override {
        gp_UserProperties->ProcessUserInfoReply(fields);
    }
    void ProcessMemberOfReply(const QString &text) override { gp_UserProperties->ProcessMemberOfReply(text); }
    void UpdateListView() override { gp_UserProperties->UpdateListView(); }
    void RefreshListView() override { gp_UserProperties->RefreshListView(); }
    void RefreshGroupStatus() override { gp_UserProperties->RefreshGroupStatusListItems(); }
};

class TGroupPanelLink final : public TGroupDetailPanel {
public:
    QString GroupName() const override { return gp_GroupProperties->GroupName(); }
    QString GroupNumber() const override { return gp_GroupProperties->GroupNumber(); }
    void ProcessHuntListReply(const QString &text) override {
        gp_GroupProperties->ProcessHuntListReply(text);
    }
    void ProcessHuntInfoReply(const QString &text) override {
        gp_GroupProperties->ProcessHuntInfoReply(text);
    }
    void UpdateListView() override { gp_GroupProperties->UpdateListView(); }
    void RefreshListView() override { gp_GroupProperties->RefreshListView(); }
};

} // namespace

TUserDetailPanel *UserDetailPanel() {
    static TUserPanelLink link;
    return gp_UserProperties ? &link : nullptr;
}

TGroupDetailPanel *GroupDetailPanel() {
    static TGroupPanelLink link;
    return gp_GroupProperties ? &link : nullptr;
}
