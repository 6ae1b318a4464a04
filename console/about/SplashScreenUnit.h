#pragma once
// The splash screen that the start-up shows for a few seconds: the brand frame, borderless, in the
// centre of the screen. The program shows it before it builds its windows, and waits out the rest of
// its time in the event loop.
#include <QString>
#include <QWidget>

class QElapsedTimer;
class TAboutFrame;
class TComponent;
class TLanguage;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    // Translated from the language file in use (g_LanguageFile) unless another is given.
    explicit TSplashScreen(QWidget *owner);
    TSplashScreen(QWidget *owner, const QString &languageFile);

    // Shows it and returns once it is painted on the screen (at most a second's wait for the window
    // system), so that it stays in sight while the caller builds the windows.
    void ShowPainted();
    // Translates it again when the language file differs from the one it shows.
    void UseLanguageFile(const QString &languageFile);
    // Handles events, asleep between them, until `ms` have passed on the clock `since`.
    static void WaitUntil(const QElapsedTimer &since, int ms);

    TAboutFrame *AboutFrame1;
    TLanguage *Language;

private:
    void Translate();

    TComponent *m_Component;
    QString m_LanguageFile;
};
