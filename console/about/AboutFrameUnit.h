#pragma once
// The brand frame that the About box and the splash screen share: a black panel with the product
// name, the phone-system brand line, the version and the rights line.
#include <QFrame>

class QLabel;
class TComponent;

class TAboutFrame : public QFrame {
    Q_OBJECT
public:
    // The frame's controls belong to its component, which the owner component owns under `name`.
    TAboutFrame(QWidget *parent, TComponent *owner, const QString &name, QSize size);

    // The translated "Version", a blank and the display version.
    void ShowVersion(const QString &translatedVersionWord);
    // The brand line shows "Hollex" alone for the Japanese region ("Nation" 122).
    void ApplyNation(const QString &nation);

    QLabel *SplashImage;
    QLabel *VersionLabel;
    QLabel *RightsLabel;
    QLabel *OvarnLabel;
    QLabel *HollexLabel;
    QLabel *ApplicationNameLabel;
    QLabel *SpaceLabel;
    QLabel *TrademarkLabel;
    QLabel *UnofficialLabel;

private:
    QLabel *AddLabel(const char *name, const QString &text);
    void LayOut();

    TComponent *m_Component;
};
