/*
 * Runs modal dialogs with the application's short-cut event switched off, and builds their buttons
 * and appearance. The event and the modal runner are process-wide function objects, which the
 * setters replace and ShowModalNoShortCut uses. AddDialogButtons fills the caller's button
 * pointers, so it has to run before those are handed to DialogButtonRow or PlaceDialogButtons.
 */
#include "console/widgets/Dialogutilunit.h"

#include "console/settings/Templatesettings.h"
#include "platform/Component.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

TShortCutEvent &ShortCutSlot() {
    static TShortCutEvent event;
    return event;
}

TModalRunner &RunnerSlot() {
    static TModalRunner runner;
    return runner;
}

// Puts the short-cut event back however the dialog ends.
class TShortCutSuspension {
public:
    // A moved-from function has no defined content, hence the explicit null. Suspensions nest: an
    // inner one saves and restores an empty event, and the outermost brings the real one back. An
    // event set in between is replaced when the suspension ends.
    TShortCutSuspension() : m_Saved(std::move(ShortCutSlot())) { ShortCutSlot() = nullptr; }
    ~TShortCutSuspension() { ShortCutSlot() = std::move(m_Saved); }
    TShortCutSuspension(const TShortCutSuspension &) = delete;
    TShortCutSuspension &operator=(const TShortCutSuspension &) = delete;

private:
    TShortCutEvent m_Saved;
};

} // namespace

TShortCutEvent ApplicationShortCut() {
    return ShortCutSlot();
}

void SetApplicationShortCut(TShortCutEvent event) {
    ShortCutSlot() = std::move(event);
}

void SetModalRunner(TModalRunner runner) {
    RunnerSlot() = std::move(runner);
}

int ShowModalNoShortCut(QDialog *form) {
    if (!form)
        return 0;
    TShortCutSuspension suspension;
    // A copy, so that the function stays alive through the call even if SetModalRunner is called
    // meanwhile.
    const TModalRunner runner = RunnerSlot();
    return runner ? runner(form) : form->exec();
}

void AddDialogButtons(QWidget *form, TComponent *owner, std::initializer_list<TDialogButton> buttons) {
    for (const TDialogButton &spec : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(spec.Caption), form);
        new TComponent(owner, QString::fromLatin1(spec.Name), button);
        button->setAutoDefault(false);
        *spec.Button = button;
    }
}

QHBoxLayout *DialogButtonRow(std::initializer_list<QPushButton *> buttons, TButtonRowFill fill) {
    auto *row = new QHBoxLayout;
    // The stretch in front takes up the spare width; without it the buttons grow to fill the row.
    if (fill == TButtonRowFill::RightAligned)
        row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

void PlaceDialogButtons(std::initializer_list<QPushButton *> buttons, int left, int top, int width,
                        int height, int step) {
    for (QPushButton *button : buttons) {
        // The step runs from left edge to left edge and so includes the width: left 10, width 75
        // and step 80 put the buttons at 10, 90 and 170, with gaps of 5.
        button->setGeometry(left, top, width, height);
        left += step;
    }
}

bool ApplyDialogAppearance(QWidget *form, TSkinForm *skinForm, const TSkinData *ownLook,
                           const TSkinData *openerSkin, const QList<QAbstractButton *> &skinned,
                           const QString &element) {
    const TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return false;
    const bool customSkin = settings->IsCustomSkinUsable();
    if (customSkin) {
        // The element name is set before ApplyAppearance runs, so it is in place when the skin is
        // applied. Without a usable custom skin the property stays as it was.
        for (QAbstractButton *button : skinned)
            button->setProperty("SkinDataName", element);
    }
    settings->ApplyAppearance(form, skinForm, customSkin ? openerSkin : ownLook);
    return customSkin;
}
