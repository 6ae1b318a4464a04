/*
 * Keeps one short-cut event and one modal runner in function-local statics; ShowModalNoShortCut
 * empties the event through a scope guard while the dialog runs.
 */
#include "console/Dialogutilunit.h"

#include <QDialog>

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
    // A moved-from std::function has an unspecified value, so the slot is cleared explicitly.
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
    // A copy, so a runner that replaces the slot while it runs does not destroy itself.
    const TModalRunner runner = RunnerSlot();
    return runner ? runner(form) : form->exec();
}
