// The options dialog as the profile opens it: at a page, with the retention period in and out; the
// local directory source reads its file again whatever the dialog's result.
#include "console/mainform/profile/ProfileController.h"

#include "console/mainform/session/SessionController.h"
#include "console/people/BLFMgrFrame.h"
#include "console/settings/Options.h"
#include "console/settings/ServerAddresses.h"
#include "console/widgets/Dialogutilunit.h"

#include <QApplication>

#include <memory>

int TProfileController::RunOptionsDialog(int page, int &retentionPeriod) {
    TOptionsContext context;
    context.AdminMode = m_Session.AdminMode();
    context.PortalPrimaryConfigured = m_Session.ServerAddresses().PortalPrimaryConfigured;
    context.CloudAccountEnabled = m_Session.ServerAddresses().CloudAccountEnabled;
    context.ConnectOutlook = [this] { return m_Host.ConnectOutlook(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto form = std::make_unique<TOptionsForm>(m_Host.Window(), &m_Host.ChildSkinData(), m_Host.BLFManager(),
                                               context);
    QApplication::restoreOverrideCursor();
    form->SetPage(page);
    form->SetRetentionPeriod(retentionPeriod);
    const int result = ShowModalNoShortCut(form.get());
    if (result == TOptionsForm::OkResult)
        retentionPeriod = form->RetentionPeriod();
    else
        // Opening another file may have saved the edits to this one even though the dialog was
        // cancelled: the source takes them, so that a later save does not write the older list.
        emit OptionsCancelled();
    return result;
}
