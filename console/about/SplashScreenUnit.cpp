/*
 * Shows the brand frame in a borderless window while the caller goes on with its start-up.
 * Construction translates and centres it, ShowPainted blocks until the window is exposed or a time
 * limit passes, and WaitUntil spends the remaining display time. Both waits run a local event
 * loop, so other events, and the slots they trigger, are handled meanwhile.
 */
#include "console/about/SplashScreenUnit.h"

#include "console/Localeutil.h"
#include "console/about/AboutFrameUnit.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr int ExposeWaitMs = 1000;
constexpr int ExposeCheckMs = 10;

} // namespace

TSplashScreen::TSplashScreen(QWidget *owner) : TSplashScreen(owner, g_LanguageFile) {}

TSplashScreen::TSplashScreen(QWidget *owner, const QString &languageFile)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("SplashScreen"), this)),
      m_LanguageFile(languageFile) {
    setFixedSize(FrameWidth, FrameHeight);
    AboutFrame1 =
        new TAboutFrame(this, m_Component, QStringLiteral("AboutFrame1"), QSize(FrameWidth, FrameHeight));
    Language = new TLanguage(m_Component, QStringLiteral("Language"));
    Translate();
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (319, 239), so the
    // window goes to (640, 300).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashScreen::Translate() {
    Language->SetLanguageFile(m_LanguageFile);
    Language->Translate();
    AboutFrame1->ApplyNation(ReadGeoNation());
    AboutFrame1->ShowVersion(Language->TranslateUserMessage(QStringLiteral("Version")));
}

void TSplashScreen::UseLanguageFile(const QString &languageFile) {
    if (languageFile == m_LanguageFile)
        return;
    m_LanguageFile = languageFile;
    Translate();
}

void TSplashScreen::ShowPainted() {
    show();
    // A paint before the window system has mapped the window is lost; the expose paints it.
    QWindow *window = windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        QElapsedTimer waited;
        waited.start();
        QTimer check;
        // Polls every 10 ms; the time limit keeps the start-up from hanging where the window is
        // never exposed.
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (window->isExposed() || waited.elapsed() >= ExposeWaitMs)
                loop.quit();
        });
        check.start(ExposeCheckMs);
        loop.exec();
    }
    // Paints at once; update() would wait for an event loop that the caller may not reach for a
    // while.
    repaint();
}

void TSplashScreen::WaitUntil(const QElapsedTimer &since, int ms) {
    // With ms at 3000 and 1200 already gone, 1800 remain; a deadline already past returns without
    // handling events.
    const qint64 left = ms - since.elapsed();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
