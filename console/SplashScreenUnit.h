#pragma once
// The splash screen that the start-up shows for a few seconds: the brand frame, borderless, in the
// centre of the screen.
#include <QWidget>

class TAboutFrame;
class TComponent;
class TLanguage;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget *owner);

    TAboutFrame *AboutFrame1;
    TLanguage *Language;

private:
    TComponent *m_Component;
};
