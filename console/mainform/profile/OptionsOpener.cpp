// The options dialog as the main window opens it: at a page, with the retention period in and out;
// the local directory source reads its file again whatever the dialog's result.
#include "console/mainform/PultraForm.h"

#include "console/Dialogutilunit.h"
#include "console/mainform/statusbar/ServerAddresses.h"
#include "console/settings/Options.h"

#include <QApplication>

#include <memory>

int TPultraForm::RunOptionsDialog(int page, int &retentionPeriod) {
    TOptionsContext context;
    context.AdminMode = AdminMode();
    context.PortalPrimaryConfigured = ServerAddresses().PortalPrimaryConfigured;
    context.CloudAccountEnabled = ServerAddresses().CloudAccountEnabled;
    context.ConnectOutlook = [this] { return ConnectOutlook(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto form = std::make_unique<TOptionsForm>(this, &bsChildSkinData, m_BLFManager, context);
    QApplication::restoreOverrideCursor();
    form->SetPage(page);
    form->SetRetentionPeriod(retentionPeriod);
    const int result = ShowModalNoShortCut(form.get());
    if (result == TOptionsForm::OkResult)
        retentionPeriod = form->RetentionPeriod();
    else
        // Opening another file may have saved the edits to this one even though the dialog was
        // cancelled: the source takes them, so that a later save does not write the older list.
        m_DirectorySources->ReloadLocalDirectory();
    return result;
}
