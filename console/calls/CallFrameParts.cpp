/*
 * Small helpers that build panels, set list fonts and suspend a view's painting for a scope.
 */
#include "console/calls/CallFrameParts.h"

#include "platform/Component.h"

#include <QFont>
#include <QFrame>
#include <QVBoxLayout>

QFrame *AddFramePanel(QWidget *parent, TComponent *owner, const char *name) {
    auto *panel = new QFrame(parent);
    new TComponent(owner, QString::fromLatin1(name), panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a layout on the parent, the caller positions the panel itself.
    if (parent && parent->layout())
        parent->layout()->addWidget(panel);
    return panel;
}

void SetCallListDesignFont(QWidget *list) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(15);
    list->setFont(font);
}

void CopyListFont(QWidget *list, const QFont &font) {
    QFont listFont = list->font();
    listFont.setFamily(font.family());
    list->setFont(listFont);
}

// The view has to outlive the bracket, and brackets on one view must not nest: the inner one's end
// already turns painting on again.
TUpdateBracket::TUpdateBracket(QWidget *view) : m_View(view) {
    m_View->setUpdatesEnabled(false);
}

TUpdateBracket::~TUpdateBracket() {
    m_View->setUpdatesEnabled(true);
}
