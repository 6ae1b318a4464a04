#include "console/collab/WebBrowser.h"

TWebBrowserForm::TWebBrowserForm(QWidget *owner, const QString &servicesFile)
    : QDialog(owner), m_ServicesFile(servicesFile) {}

TWebBrowserForm::~TWebBrowserForm() = default;

QString TWebBrowserForm::SignInAddress(const QString &) {
    return {};
}

void TWebBrowserForm::Navigate(const QString &) {}

void TWebBrowserForm::SetBrowserLauncher(TBrowserLauncher) {}
