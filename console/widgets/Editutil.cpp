#include "console/widgets/Editutil.h"

#include "engine/DialStringCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>

// The engine checks numbers against the same set.
const QString DialCharacters = QString::fromLatin1(kDialCharacters);
const QString FileNameForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

namespace {

bool Breaks(QChar c, const QString &characters, bool forbid) {
    return characters.contains(c) == forbid;
}

bool Obeys(const QString &text, const QString &characters, bool forbid) {
    for (QChar c : text)
        if (Breaks(c, characters, forbid))
            return false;
    return true;
}

// Setting the same text again empties the undo history; the caret stays where it was.
void ClearUndo(QLineEdit *edit) {
    const int caret = edit->cursorPosition();
    const QSignalBlocker blocker(edit);
    edit->setText(edit->text());
    edit->setCursorPosition(caret);
}

} // namespace

bool CheckEditCharacters(QLineEdit *edit, const QString &characters, bool forbid) {
    if (!edit)
        return true;
    const int caret = std::max(0, edit->cursorPosition() - 1);
    if (Obeys(edit->text(), characters, forbid)) {
        ClearUndo(edit);
        return true;
    }
    QApplication::beep();
    if (edit->isUndoAvailable())
        edit->undo();
    // A text put in without an undo step still must not keep a refused character.
    if (!Obeys(edit->text(), characters, forbid)) {
        QString kept;
        for (QChar c : edit->text())
            if (!Breaks(c, characters, forbid))
                kept += c;
        edit->setText(kept);
    }
    edit->setCursorPosition(std::min(caret, static_cast<int>(edit->text().size())));
    return false;
}

bool CheckEditAllowedChars(QLineEdit *edit, const QString &allowed) {
    return CheckEditCharacters(edit, allowed, false);
}

bool CheckEditForbiddenChars(QLineEdit *edit, const QString &forbidden) {
    return CheckEditCharacters(edit, forbidden, true);
}
