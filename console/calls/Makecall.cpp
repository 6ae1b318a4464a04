#include "console/calls/Makecall.h"

#include "console/Editutil.h"
#include "console/Listviewutil.h"
#include "console/calls/CallDialogHost.h"
#include "console/calls/NameNumberList.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

TMakeCallForm::TMakeCallForm(QWidget *owner, const TSkinData *skinData, MakeCallInfo_t *record,
                             TCallDialogHost &host)
    : TCallDialogForm(owner, QStringLiteral("MakeCallForm"), QStringLiteral("MakeCallLang"),
                      HelpContextNumber),
      m_Host(host), m_Record(nullptr) {
    NumberLabel = AddLabel("NumberLabel", "Number");
    NumberEdit = AddEdit("NumberEdit");
    NumberEdit->setMaxLength(EditMaxLength);
    NameLabel = AddLabel("NameLabel", "Name");
    NameEdit = AddEdit("NameEdit");
    NameEdit->setMaxLength(EditMaxLength);
    TagLabel = AddLabel("TagLabel", "Tag");
    TagEdit = AddEdit("TagEdit");
    NumberLabel->setBuddy(NumberEdit);
    NameLabel->setBuddy(NameEdit);
    TagLabel->setBuddy(TagEdit);
    HuntGrpChkBox = AddCheckBox("HuntGrpChkBox", "Show HuntGroups");
    UsersChkBox = AddCheckBox("UsersChkBox", "Show Users");
    DirChkBox = AddCheckBox("DirChkBox", "Show Directory");
    NameNumLv = MakeNameNumberList(this);
    AddControl("NameNumLv", NameNumLv);
    MakeCallBtn = AddButton("MakeCallBtn", "Make &Call");
    CancelBtn = AddButton("CancelBtn", "C&ancel");
    HelpBtn = AddButton("HelpBtn", "&Help");
    VoicemailBtn = AddButton("VoicemailBtn", "&Voicemail");
    RingbackBtn = AddButton("RingbackBtn", "Ring&back");

    auto *fields = new QGridLayout;
    fields->addWidget(NumberLabel, 0, 0);
    fields->addWidget(NumberEdit, 0, 1);
    fields->addWidget(NameLabel, 1, 0);
    fields->addWidget(NameEdit, 1, 1);
    fields->addWidget(TagLabel, 2, 0);
    fields->addWidget(TagEdit, 2, 1);
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *b : {HuntGrpChkBox, UsersChkBox, DirChkBox})
        boxes->addWidget(b);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {MakeCallBtn, VoicemailBtn, RingbackBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addWidget(NameNumLv, 1);
    layout->addLayout(buttons);
    resize(500, 504);

    // Creation in this order: each box set runs its fill, so the dialog opens with every entry of
    // the ticked kinds listed.
    m_EditGuard = 2;
    Translate();
    m_Record = record;
    HuntGrpChkBox->setChecked(m_Record && m_Record->ShowHuntGroups);
    HuntGrpChkBoxClick();
    UsersChkBox->setChecked(m_Record && m_Record->ShowUsers);
    UsersChkBoxClick();
    DirChkBox->setChecked(m_Record && m_Record->ShowDirectory);
    DirChkBoxClick();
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
    TranslateListViewColumn(NameNumLv, 0, QStringLiteral("Name"));
    TranslateListViewColumn(NameNumLv, 1, QStringLiteral("Number"));
}

bool TMakeCallForm::AnyListShown() const {
    return HuntGrpChkBox->isChecked() || UsersChkBox->isChecked() || DirChkBox->isChecked();
}

void TMakeCallForm::ForEachShownEntry(const std::function<void(const TDialogEntry &)> &visit) const {
    if (HuntGrpChkBox->isChecked())
        if (const THuntList *groups = m_Host.HuntGroups())
            for (int i = 0; i < groups->Count(); ++i)
                if (const THuntListEntry *group = groups->GetEntry(i))
                    visit({group->Name(), group->Number()});
    if (UsersChkBox->isChecked())
        if (const TUserList *users = m_Host.Users())
            for (int i = 0; i < users->Count(); ++i)
                if (const TUserListEntry *user = users->GetEntry(i))
                    visit({user->GetDisplayName(), user->Extension()});
    if (DirChkBox->isChecked()) {
        std::vector<TDialogEntry> entries;
        if (m_Host.DirectoryEntries(entries))
            for (const TDialogEntry &entry : entries)
                visit({entry.Name, entry.Number});
    }
}

void TMakeCallForm::FillList(bool byName) {
    const QString name = NameEdit->text();
    const QString number = NumberEdit->text();
    std::vector<TDialogEntry> rows;
    ForEachShownEntry([&](const TDialogEntry &entry) {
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

QString TMakeCallForm::FindNameByNumber(const QString &number, TLookupMode mode) {
    // An empty number designates nothing (a list may hold an entry without one).
    if (number.isEmpty())
        return {};
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByExtension(number)) {
            if (mode == Key)
                return user->UserName();
            SetRingBack(user->IsBusy());
            m_EntryKind = 0;
            return user->GetDisplayName();
        }
    if (const THuntList *groups = m_Host.HuntGroups())
        if (const THuntListEntry *group = groups->FindByNumber(number)) {
            m_EntryKind = 1;
            VoicemailBtn->setEnabled(m_Host.VoicemailSupport());
            return group->Name();
        }
    std::vector<TDialogEntry> entries;
    if (m_Host.DirectoryEntries(entries))
        for (const TDialogEntry &entry : entries)
            if (entry.Number == number)
                return entry.Name;
    return {};
}

QString TMakeCallForm::FindNumberByName(const QString &name) {
    if (name.isEmpty())
        return {};
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByDisplayName(name)) {
            SetRingBack(user->IsBusy());
            m_EntryKind = 0;
            return user->Extension();
        }
    if (const THuntList *groups = m_Host.HuntGroups())
        if (const THuntListEntry *group = groups->FindByName(name)) {
            m_EntryKind = 1;
            return group->Number();
        }
    std::vector<TDialogEntry> entries;
    if (m_Host.DirectoryEntries(entries))
        for (const TDialogEntry &entry : entries)
            if (SameText(entry.Name, name))
                return entry.Number;
    return {};
}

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
    if (m_EditGuard == 1)
        return;
    m_EditGuard = 0;
    if (NumberEdit->text().isEmpty())
        SetEditText(NameEdit, QString());
    {
        // The undone text is this run's to handle.
        const QSignalBlocker blocker(NumberEdit);
        CheckEditAllowedChars(NumberEdit, DialCharacters);
    }
    const bool lists = AnyListShown();
    if (lists) {
        FillListByNumber();
    } else if (m_ClearOtherNext) {
        // The first change after opening only empties the other edit; the buttons follow the text,
        // so that a pasted number can be called at once.
        m_ClearOtherNext = false;
        SetEditText(NameEdit, QString());
        UpdateButtons();
        m_EditGuard = 2;
        return;
    } else {
        // The name shows what the typed number designates, and only that.
        SetEditText(NameEdit, QString());
        LookupOtherField();
    }
    UpdateButtons();
    if (lists) {
        if (m_ExactMatch) {
            SetEditText(NameEdit, FindNameByNumber(NumberEdit->text(), Display));
            const std::uint8_t kind = m_EntryKind;
            RequestStatus(FindNameByNumber(NumberEdit->text(), Key), kind);
            m_ExactMatch = false;
        } else if (!NameEdit->text().isEmpty()) {
            SetEditText(NameEdit, QString());
        }
    }
    m_EditGuard = 2;
}

void TMakeCallForm::NameEditChange() {
    if (m_EditGuard == 0)
        return;
    m_EditGuard = 1;
    if (NameEdit->text().isEmpty())
        SetEditText(NumberEdit, QString());
    const int caret = NameEdit->cursorPosition();
    const bool lists = AnyListShown();
    if (lists) {
        FillListByName();
    } else if (m_ClearOtherNext) {
        m_ClearOtherNext = false;
        SetEditText(NumberEdit, QString());
        UpdateButtons();
        m_EditGuard = 2;
        return;
    } else {
        SetEditText(NumberEdit, QString());
        LookupOtherField();
    }
    UpdateButtons();
    if (lists) {
        if (m_ExactMatch) {
            SetEditText(NumberEdit, FindNumberByName(NameEdit->text()));
            const std::uint8_t kind = m_EntryKind;
            RequestStatus(FindNameByNumber(NumberEdit->text(), Key), kind);
            m_ExactMatch = false;
        } else if (!NumberEdit->text().isEmpty()) {
            SetEditText(NumberEdit, QString());
        }
    }
    NameEdit->setCursorPosition(caret);
    m_EditGuard = 2;
}

void TMakeCallForm::UpdateButtons() {
    const bool enabled = !NumberEdit->text().trimmed().isEmpty() || !NameEdit->text().trimmed().isEmpty();
    MakeCallBtn->setEnabled(enabled);
    MakeCallBtn->setDefault(enabled);
    VoicemailBtn->setEnabled(false);
    RingbackBtn->setEnabled(m_RingBackAllowed);
}

void TMakeCallForm::ProcessUserInfo2Reply(const QString &, const QString &reply, int) {
    const QStringList fields =
        QString(reply).replace(QLatin1Char(','), QLatin1Char('\n')).split(QLatin1Char('\n'));
    VoicemailBtn->setEnabled(m_Host.VoicemailSupport() && fields.size() >= 12 &&
                             fields[11] == QLatin1String("1"));
}

void TMakeCallForm::NameNumLvSelectItem() {
    const QList<QTreeWidgetItem *> selected = NameNumLv->selectedItems();
    if (selected.isEmpty())
        return;
    m_SelectedName = selected.first()->text(0);
    m_SelectedNumber = selected.first()->text(1);
    const QString name = m_SelectedName;
    const QString number = m_SelectedNumber;
    SetEditText(NumberEdit, number);
    SetEditText(NameEdit, name);
}

bool TMakeCallForm::eventFilter(QObject *watched, QEvent *event) {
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
    StoreResult();
    TCallDialogForm::done(result);
}
