/*
 * Fills a black panel of the given size with white text labels, positioned by fractions of the
 * panel instead of a layout. The constructor creates the labels, fills in the version and calls
 * LayOut; later changes of text come through ShowVersion, which resizes only its own label, and
 * ApplyNation, which lays the whole panel out again. Each label is registered with the frame's
 * component under its name.
 */
#include "console/about/AboutFrameUnit.h"

#include "console/Localeutil.h"
#include "console/Utilities.h"
#include "platform/Component.h"

#include <QLabel>

namespace {

const QString RightsLine = QStringLiteral("Copyright \u00A9 Ovarn. All rights reserved.");

} // namespace

TAboutFrame::TAboutFrame(QWidget *parent, TComponent *owner, const QString &name, QSize size)
    : QFrame(parent), m_Component(new TComponent(owner, name, this)) {
    resize(size);
    // Without this the palette's Window colour would not be painted behind a child widget.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    // Added first, so it lies beneath the other labels, which are later siblings, while LayOut
    // stretches it over the whole panel.
    SplashImage = AddLabel("SplashImage", QString());
    SplashImage->setScaledContents(true);
    OvarnLabel = AddLabel("OvarnLabel", QStringLiteral("Pultra"));
    HollexLabel = AddLabel("HollexLabel", QStringLiteral("Ovarn Hollex"));
    SpaceLabel = AddLabel("SpaceLabel", QStringLiteral(" "));
    ApplicationNameLabel = AddLabel("ApplicationNameLabel", QStringLiteral("Operator Console"));
    TrademarkLabel = AddLabel("TrademarkLabel", QStringLiteral("\u2122"));
    UnofficialLabel = AddLabel("UnofficialLabel", QStringLiteral("Unofficial"));
    UnofficialLabel->hide();
    VersionLabel = AddLabel("VersionLabel", QString());
    RightsLabel = AddLabel("RightsLabel", TranslateMessage(RightsLine));
    RightsLabel->setAlignment(Qt::AlignCenter);
    QFont bold;
    bold.setBold(true);
    RightsLabel->setFont(bold);
    QFont large;
    large.setPointSizeF(font().pointSizeF() * 3);
    large.setBold(true);
    OvarnLabel->setFont(large);

    ShowVersion(TranslateMessage(QStringLiteral("Version")));
    LayOut();
}

QLabel *TAboutFrame::AddLabel(const char *name, const QString &text) {
    auto *label = new QLabel(this);
    new TComponent(m_Component, QString::fromLatin1(name), label);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void TAboutFrame::ShowVersion(const QString &translatedVersionWord) {
    VersionLabel->setText(translatedVersionWord + QLatin1Char(' ') + GetDisplayVersion());
    VersionLabel->adjustSize();
}

void TAboutFrame::ApplyNation(const QString &nation) {
    // Other regions keep the longer text. The shorter one narrows the label, so the labels after
    // it on the line have to move left.
    if (nation == QLatin1String("122")) {
        HollexLabel->setText(QStringLiteral("Hollex"));
        LayOut();
    }
}

// Works from the current size; at 540 by 400 the left edge is 45, the top label starts at 80, the
// version at 300 and the rights line at 360.
void TAboutFrame::LayOut() {
    const int w = width();
    const int h = height();
    SplashImage->setGeometry(0, 0, w, h);
    OvarnLabel->adjustSize();
    OvarnLabel->move(w / 12, h / 5);
    // The brand line reads on as one line: brand, blank, application name, trade mark.
    int x = w / 12;
    const int y = OvarnLabel->y() + OvarnLabel->height() + h / 40;
    for (QLabel *label : {HollexLabel, SpaceLabel, ApplicationNameLabel, TrademarkLabel}) {
        label->adjustSize();
        label->move(x, y);
        x += label->width();
    }
    UnofficialLabel->adjustSize();
    UnofficialLabel->move(w / 12, y + HollexLabel->height() + h / 40);
    VersionLabel->adjustSize();
    VersionLabel->move(w / 12, h - h / 4);
    RightsLabel->setGeometry(0, h - h / 10, w, RightsLabel->sizeHint().height());
}
