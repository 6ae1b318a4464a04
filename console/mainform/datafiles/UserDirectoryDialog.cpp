// The user-directory dialog that the membership reply opens: the forwarding entry, the user's status
// and the membership lines, with the forwarding dialog reaching the window through the call dialogs'
// host.
#include "console/calls/CallDialogHost.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/people/UserDirectoryForm.h"
#include "console/widgets/Dialogutilunit.h"

int TDataFileRouter::RunUserDirectoryForm(QStringList &lines) {
    TCallDialogHost *dialogHost = m_Reads.ReplyDialogHost();
    if (!dialogHost) {
        m_Host.Trace("TUserDirectoryForm: no dialog host");
        return 2;
    }
    TUserDirectoryForm form(m_Host.Window(), &m_ForwardingEntry, &m_UserForwarding, &lines,
                            &m_Host.ChildSkinData(), *dialogHost, &m_Host.MainSkinData());
    return ShowModalNoShortCut(&form);
}
