/*
 * Builds the whole splash window in its constructor: frame, translator, nation, version text, then
 * position. g_LanguageFile must be set before, as the translator is given it here.
 */
#include "console/SplashScreenUnit.h"

#include "console/AboutFrameUnit.h"
#include "console/Localeutil.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

} // namespace

TSplashScreen::TSplashScreen(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("SplashScreen"), this)) {
    setFixedSize(FrameWidth, FrameHeight);
    AboutFrame1 =
        new TAboutFrame(this, m_Component, QStringLiteral("AboutFrame1"), QSize(FrameWidth, FrameHeight));
    Language = new TLanguage(m_Component, QStringLiteral("Language"));
    Language->SetLanguageFile(g_LanguageFile);
    Language->Translate();
    AboutFrame1->ApplyNation(ReadGeoNation());
    // Follows SetLanguageFile, so that "Version" is looked up in the chosen language.
    AboutFrame1->ShowVersion(Language->TranslateUserMessage(QStringLiteral("Version")));
    // Relies on the size fixed above: on a 1920 by 1080 screen at the origin, (959,539) minus
    // (319,239) puts the corner at (640,300).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
