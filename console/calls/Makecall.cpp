/*
 * Keeps the number edit, the name edit and the candidate list of the call dialog in step. A text
 * change enters EditChanged, which refills the list if a filter box is ticked; with none ticked it
 * looks the text up directly, except on the first change. A hit fills the other edit and requests
 * the entry's status, and the reply may enable Voicemail. m_EntryKind and m_ExactMatch carry
 * results from lookups and fills to the steps after them, so the order of those steps matters.
 */
#include "console/calls/Makecall.h"

#include "console/calls/CallDialogHost.h"
#include "console/people/UserList.h"
#include "console/widgets/Editutil.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

TMakeCallForm::TMakeCallForm(QWidget *owner, const TSkinData *skinData, MakeCallInfo_t *record,
                             TCallDialogHost &host)
    : TNumberPickerForm(owner, QStringLiteral("MakeCallForm"), QStringLiteral("MakeCallLang"),
                        HelpContextNumber, host, {"NumberEdit", "NameEdit", true, true}),
      NumberEdit(m_NumberEdit), NameEdit(m_NameEdit), m_Record(nullptr) {
    NumberEdit->setMaxLength(EditMaxLength);
    NameEdit->setMaxLength(EditMaxLength);
    TagLabel->setBuddy(TagEdit);
    AddButtons({{&MakeCallBtn, "MakeCallBtn", "Make &Call"},
                {&CancelBtn, "CancelBtn", "C&ancel"},
                {&HelpBtn, "HelpBtn", "&Help"},
                {&VoicemailBtn, "VoicemailBtn", "&Voicemail"},
                {&RingbackBtn, "RingbackBtn", "Ring&back"}});
    LayOut({MakeCallBtn, VoicemailBtn, RingbackBtn, CancelBtn, HelpBtn}, 500, 504);

    // Creation in this order: each box set runs its fill, so the dialog opens with every entry of
    // the ticked kinds listed.
    m_EditGuard = 2;
    Translate();
    m_Record = record;
    // setChecked does not emit clicked, so each fill is called by hand. A null record leaves all
    // three filters off.
    HuntGrpChkBox->setChecked(m_Record && m_Record->ShowHuntGroups);
    HuntGrpChkBoxClick();
    UsersChkBox->setChecked(m_Record && m_Record->ShowUsers);
    UsersChkBoxClick();
    DirChkBox->setChecked(m_Record && m_Record->ShowDirectory);
    DirChkBoxClick();
    // A limit of zero or less means no limit of its own: 32767 is the QLineEdit default.
    TagEdit->setMaxLength(m_Record && m_Record->TagMaxLength > 0 ? m_Record->TagMaxLength : 32767);
    for (QLineEdit *e : {NumberEdit, NameEdit, TagEdit}) {
        QPalette palette = e->palette();
        palette.setColor(QPalette::Text, Qt::black);
        e->setPalette(palette);
    }
    ApplyAppearance(skinData);
    m_ClearOtherNext = true;
    UpdateButtons();
    setWindowTitle(Lang->TranslateUserMessage(QStringLiteral("Make Call")));
    UpdateLanguage();

    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
    connect(HuntGrpChkBox, &QCheckBox::clicked, this, [this] { HuntGrpChkBoxClick(); });
    connect(UsersChkBox, &QCheckBox::clicked, this, [this] { UsersChkBoxClick(); });
    connect(DirChkBox, &QCheckBox::clicked, this, [this] { DirChkBoxClick(); });
    connect(NameNumLv, &QTreeWidget::itemSelectionChanged, this, [this] { NameNumLvSelectItem(); });
    NameNumLv->viewport()->installEventFilter(this);
    connect(MakeCallBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(VoicemailBtn, &QPushButton::clicked, this, [this] { done(6); });
    connect(RingbackBtn, &QPushButton::clicked, this, [this] { done(7); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TMakeCallForm::UpdateLanguage() {
    Translate();
    // The caption is the translated message, whatever the form's resource says.
    setWindowTitle(Lang->TranslateUserMessage(QStringLiteral("Make Call")));
    TranslateColumns();
}

bool TMakeCallForm::AnyListShown() const {
    return HuntGrpChkBox->isChecked() || UsersChkBox->isChecked() || DirChkBox->isChecked();
}

// The rule comes from the edits: a name prefix if byName is set and there is a name, else a number
// prefix if there is a number, else every entry if the name is empty too. With Ann and Anna shown,
// "an" lists both; "ann" also lists both but sets m_ExactMatch, which tells EditChanged to fill
// the other edit.
void TMakeCallForm::FillList(bool byName) {
    const QString name = NameEdit->text();
    const QString number = NumberEdit->text();
    std::vector<TDialogEntry> rows;
    ForEachShownEntry(m_Host.HuntGroups(), TUserNaming::Display, true, [&](const TDialogEntry &entry) {
        if (byName && !name.isEmpty()) {
            if (entry.Name.startsWith(name, Qt::CaseInsensitive))
                rows.push_back(entry);
            if (SameText(entry.Name, name))
                m_ExactMatch = true;
        } else if (!number.isEmpty()) {
            if (entry.Number.startsWith(number, Qt::CaseInsensitive))
                rows.push_back(entry);
            if (SameText(entry.Number, number))
                m_ExactMatch = true;
        } else if (name.isEmpty()) {
            rows.push_back(entry);
            m_ExactMatch = false;
        }
    });
    ShowNameNumberRows(NameNumLv, std::move(rows));
}

void TMakeCallForm::SetRingBack(bool allowed) {
    m_RingBackAllowed = allowed;
    RingbackBtn->setEnabled(allowed);
}

// A hit does more than return a name: a user sets the ring-back state by being busy or not, and a
// user or group sets m_EntryKind. For a user, Key mode returns the UserName that status requests
// need and skips those effects; for a group both modes act alike.
QString TMakeCallForm::FindNameByNumber(const QString &number, TLookupMode mode) {
    // An empty number designates nothing (a list may hold an entry without one).
    if (number.isEmpty())
        return {};
    const TDesignated found = FindByNumber(number, m_Host.HuntGroups(), true);
    if (found.User) {
        if (mode == Key)
            return found.User->UserName();
        SetRingBack(found.User->IsBusy());
        m_EntryKind = 0;
    } else if (found.Group) {
        m_EntryKind = 1;
        VoicemailBtn->setEnabled(m_Host.VoicemailSupport());
    }
    return found.Name(TUserNaming::Display);
}

QString TMakeCallForm::FindNumberByName(const QString &name) {
    if (name.isEmpty())
        return {};
    const TDesignated found = FindByName(name, TUserNaming::Display, m_Host.HuntGroups(), true);
    if (found.User) {
        SetRingBack(found.User->IsBusy());
        m_EntryKind = 0;
    } else if (found.Group) {
        m_EntryKind = 1;
    }
    return found.Number();
}

// Kind 0 asks for a user, any other value for a hunt group. An empty key sends nothing, so callers
// can pass on a lookup's result without testing it.
void TMakeCallForm::RequestStatus(const QString &key, int kind) {
    TKorvo *korvo = m_Host.Korvo();
    if (!korvo || key.isEmpty())
        return;
    // A request that cannot be queued is dropped.
    if (kind == 0)
        korvo->TFTPUserDefine("UserInfo2|UserEntry:GetStatus", "nasystemw/user_info2", key.toStdString());
    else
        korvo->TFTPUserDefine("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_info", key.toStdString());
}

void TMakeCallForm::LookupOtherField() {
    const QString number = NumberEdit->text();
    const QString name = NameEdit->text();
    if (!number.isEmpty() && !name.isEmpty()) {
        if (FindNameByNumber(number, Display).isEmpty() || FindNumberByName(name).isEmpty()) {
            m_ExactMatch = false;
            m_ClearOtherNext = true;
            SetEditText(NumberEdit, QString());
        }
    } else if (!number.isEmpty()) {
        m_ClearOtherNext = false;
        const QString found = FindNameByNumber(number, Display);
        if (!found.isEmpty()) {
            m_ExactMatch = false;
            // Copied first because the Key lookup among the arguments below can change
            // m_EntryKind, and C++ does not fix the order in which arguments are evaluated.
            const std::uint8_t kind = m_EntryKind;
            RequestStatus(FindNameByNumber(number, Key), kind);
            SetEditText(NameEdit, found);
        }
    } else if (!name.isEmpty()) {
        m_ClearOtherNext = false;
        const QString found = FindNumberByName(name);
        if (!found.isEmpty()) {
            m_ExactMatch = false;
            const std::uint8_t kind = m_EntryKind;
            RequestStatus(FindNameByNumber(found, Key), kind);
            SetEditText(NumberEdit, found);
        }
    }
}

void TMakeCallForm::NumberEditChange() {
    EditChanged(false);
}

void TMakeCallForm::NameEditChange() {
    EditChanged(true);
}

void TMakeCallForm::EditChanged(bool nameTyped) {
    // While one edit's handling runs, the other's returns at once.
    const int own = nameTyped ? 1 : 0;
    // Typing a name sets the guard to 1. Filling the number edit then enters here with own 0, 1 -
    // own equals the guard, and the nested call returns. At rest the guard is 2, which blocks
    // neither edit.
    if (m_EditGuard == 1 - own)
        return;
    m_EditGuard = own;
    QLineEdit *typed = nameTyped ? NameEdit : NumberEdit;
    QLineEdit *other = nameTyped ? NumberEdit : NameEdit;
    // Done before the fill, so that FillList finds both edits empty and lists every shown entry
    // again.
    if (typed->text().isEmpty())
        SetEditText(other, QString());
    const int caret = nameTyped ? NameEdit->cursorPosition() : 0;
    if (!nameTyped) {
        // The undone text is this run's to handle.
        const QSignalBlocker blocker(NumberEdit);
        CheckEditAllowedChars(NumberEdit, DialCharacters);
    }
    const bool lists = AnyListShown();
    if (lists && nameTyped) {
        FillListByName();
    } else if (lists) {
        FillListByNumber();
    } else if (m_ClearOtherNext) {
        // The first change after opening only empties the other edit; the buttons follow the text,
        // so that a pasted number can be called at once.
        m_ClearOtherNext = false;
        SetEditText(other, QString());
        UpdateButtons();
        // Each way out after the guard is taken must set it back to 2, or the other edit's changes
        // would be ignored from then on.
        m_EditGuard = 2;
        return;
    } else {
        // The other edit shows what the typed text designates, and only that.
        SetEditText(other, QString());
        // The other edit is empty by now, so the lookup follows the typed text alone; a text that
        // designates nothing leaves the other edit empty.
        LookupOtherField();
    }
    // With a list shown this must precede the exact-match step: it turns Voicemail off, and the
    // lookup there may turn it on again for a hunt group.
    UpdateButtons();
    if (lists) {
        // If "101" equals a listed number, its name is filled in; going on to "1015" with no equal
        // entry empties the name again. The flag is cleared after use so that it does not count
        // for the next change.
        if (m_ExactMatch) {
            SetEditText(other, nameTyped ? FindNumberByName(NameEdit->text())
                                         : FindNameByNumber(NumberEdit->text(), Display));
            // By now the number edit holds the entry's number whichever edit was typed into, so it
            // serves to find the key.
            const std::uint8_t kind = m_EntryKind;
            RequestStatus(FindNameByNumber(NumberEdit->text(), Key), kind);
            m_ExactMatch = false;
        } else if (!other->text().isEmpty()) {
            SetEditText(other, QString());
        }
    }
    if (nameTyped)
        NameEdit->setCursorPosition(caret);
    m_EditGuard = 2;
}

void TMakeCallForm::UpdateButtons() {
    // Text made only of spaces counts as empty. Ring back follows the last user found, not the
    // text.
    const bool enabled = !NumberEdit->text().trimmed().isEmpty() || !NameEdit->text().trimmed().isEmpty();
    MakeCallBtn->setEnabled(enabled);
    MakeCallBtn->setDefault(enabled);
    VoicemailBtn->setEnabled(false);
    RingbackBtn->setEnabled(m_RingBackAllowed);
}

void TMakeCallForm::ProcessUserInfo2Reply(const QString &, const QString &reply, int) {
    // Commas and line breaks both separate fields. The size test must come before fields[11] is
    // read; a reply with fewer than twelve fields turns Voicemail off.
    const QStringList fields =
        QString(reply).replace(QLatin1Char(','), QLatin1Char('\n')).split(QLatin1Char('\n'));
    VoicemailBtn->setEnabled(m_Host.VoicemailSupport() && fields.size() >= 12 &&
                             fields[11] == QLatin1String("1"));
}

void TMakeCallForm::NameNumLvSelectItem() {
    const QList<QTreeWidgetItem *> selected = NameNumLv->selectedItems();
    if (selected.isEmpty())
        return;
    // The texts are copied because writing the number edit runs its handling, which can refill the
    // list and delete the selected item. The name goes last so that the row's own name replaces
    // the one a lookup put there, which may differ when two entries share a number.
    m_SelectedName = selected.first()->text(0);
    m_SelectedNumber = selected.first()->text(1);
    const QString name = m_SelectedName;
    const QString number = m_SelectedNumber;
    SetEditText(NumberEdit, number);
    SetEditText(NameEdit, name);
}

bool TMakeCallForm::eventFilter(QObject *watched, QEvent *event) {
    // The first click of the pair selects a row, and its handling can replace the rows, so the
    // second may land where no row is left. Watching the viewport instead of the items still
    // catches it.
    if (watched == NameNumLv->viewport() && event->type() == QEvent::MouseButtonDblClick)
        NameNumLvDblClick();
    return TCallDialogForm::eventFilter(watched, event);
}

void TMakeCallForm::NameNumLvDblClick() {
    if (NameNumLv->topLevelItemCount() > 0 && MakeCallBtn->isEnabled())
        MakeCallBtn->click();
}

void TMakeCallForm::StoreResult() {
    if (!m_Record)
        return;
    m_Record->ShowUsers = UsersChkBox->isChecked();
    m_Record->ShowHuntGroups = HuntGrpChkBox->isChecked();
    m_Record->ShowDirectory = DirChkBox->isChecked();
    m_Record->Number = NumberEdit->text();
    m_Record->Tag = TagEdit->text();
}

void TMakeCallForm::done(int result) {
    // Stored before the base closes the dialog, because the caller may read the record as soon as
    // it has closed.
    StoreResult();
    TCallDialogForm::done(result);
}
