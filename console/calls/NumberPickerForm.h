#pragma once
// The dialogs that pick a number: a number edit and a name edit over a list of candidates (hunt
// groups, users, directory entries, each kind by its box) that narrows while typing. What they share:
// the field layout, the walks over the candidates, the name and number look-ups, the list's look,
// its rows sorted by name, the prefix rule and writing an edit only on a change.
#include "console/calls/CallDialogForm.h"
#include "console/calls/CallDialogHost.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class THuntList;
class THuntListEntry;
class TUserList;
class TUserListEntry;

// Report style, columns "Name" and "Number" of 105 pixels, whole rows, read-only.
QTreeWidget *MakeNameNumberList(QWidget *parent);
// Replaces the rows, sorted by name (locale-aware); the selection handler does not run.
void ShowNameNumberRows(QTreeWidget *list, std::vector<TDialogEntry> rows);
// The typed number leads, else the typed name; with both empty every entry is listed. Prefixes
// without regard to case.
bool ListedByPrefix(const TDialogEntry &entry, const QString &number, const QString &name);
// Writes the edit only when the text differs, so that equal texts end the edits' change handling.
void SetEditText(QLineEdit *edit, const QString &text);
bool SameText(const QString &a, const QString &b);

// The number edit and the name edit completing each other from the list: an exact single row or a
// lookup fills the other edit, an emptied edit empties it. There is no guard: a write into the other
// edit runs its handling, which ends because the texts then agree.
struct TNameNumberCompletion {
    QLineEdit *NumberEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QTreeWidget *List = nullptr;
    std::function<void()> Refill;
    std::function<void()> UpdateButtons;
    // Used when the list has no row.
    std::function<QString(const QString &number)> FindName;
    std::function<QString(const QString &name)> FindNumber;

    // Refuses characters other than the dial characters first.
    void NumberChanged() const;
    void NameChanged() const;
    // The selected row into both edits; false without one.
    bool RowSelected(std::string &name, std::string &number) const;

private:
    // The typed edit's text, shown in the list's column, completes the other edit.
    void Changed(QLineEdit *typed, int column, QLineEdit *other,
                 const std::function<QString(const QString &)> &find) const;
};

// A user is listed and looked up by its display name (the full name, else the user name) or by its
// user name.
enum class TUserNaming { Display, UserName };

// What a number or a name designates: the first user, else the hunt group, else the directory entry;
// all empty when nothing does.
struct TDesignated {
    const TUserListEntry *User = nullptr;
    const THuntListEntry *Group = nullptr;
    std::optional<TDialogEntry> Entry;

    // The user's name as the naming says, the group's or the entry's name.
    QString Name(TUserNaming naming) const;
    // The user's extension, the group's or the entry's number.
    QString Number() const;
};

class TNumberPickerForm : public TCallDialogForm {
    Q_OBJECT
public:
    QLabel *NumberLabel;
    QLabel *NameLabel;
    // Null in a dialog without a tag.
    QLabel *TagLabel = nullptr;
    QLineEdit *TagEdit = nullptr;
    QCheckBox *HuntGrpChkBox;
    QCheckBox *UsersChkBox;
    // Null in a dialog without directory entries.
    QCheckBox *DirChkBox = nullptr;
    QTreeWidget *NameNumLv;

protected:
    struct TFields {
        const char *NumberEdit;
        const char *NameEdit;
        bool Tag;
        bool Directory;
    };

    // The fields, boxes and list, in their tab order; the dialog adds its buttons, then LayOut.
    TNumberPickerForm(QWidget *owner, const QString &formName, const QString &languageName, int helpContext,
                      TCallDialogHost &host, const TFields &fields);

    // Fields, boxes, the list taking the height, and the buttons in this order.
    void LayOut(std::initializer_list<QPushButton *> buttons, int width, int height);
    void TranslateColumns();
    // The two edits complete each other from the list (m_Completion).
    void CompleteEachOther(std::function<void()> refill, std::function<void()> updateButtons,
                           std::function<QString(const QString &number)> findName,
                           std::function<QString(const QString &name)> findNumber);
    // The entries of the ticked kinds in this order: hunt groups (from `groups`, none without),
    // users, and the directory where asked.
    void ForEachShownEntry(const THuntList *groups, TUserNaming naming, bool directory,
                           const std::function<void(const TDialogEntry &)> &visit) const;
    // The list refilled with the shown groups and users that begin with the typed number, else
    // with the typed name.
    void FillByPrefix(const THuntList *groups, TUserNaming naming);
    // The exact number; hunt groups only from `groups`, the directory only where asked.
    TDesignated FindByNumber(const QString &number, const THuntList *groups, bool directory) const;
    // The name without regard to case, likewise.
    TDesignated FindByName(const QString &name, TUserNaming naming, const THuntList *groups,
                           bool directory) const;

    TCallDialogHost &m_Host;
    QLineEdit *m_NumberEdit;
    QLineEdit *m_NameEdit;
    TNameNumberCompletion m_Completion;

private:
    // The first user, else hunt group, else directory entry that the look-ups find.
    TDesignated Designate(const std::function<const TUserListEntry *(const TUserList &)> &findUser,
                          const std::function<const THuntListEntry *(const THuntList &)> &findGroup,
                          const std::function<bool(const TDialogEntry &)> &isEntry, const THuntList *groups,
                          bool directory) const;
};
