#pragma once
// One page of the options dialog: it builds and owns its controls, fills them from the settings
// when the dialog opens and writes them back at OK. The dialog is the shell that runs the steps.
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeView;
class QWidget;
class TComponent;
class TOptionsListPage;
class TSkinData;

// The answer of the entry dialogs a page opens.
inline constexpr int OptionsEntryOk = 1;

// What a page needs of the dialog.
class TOptionsPageHost {
public:
    // The owner of the entry dialogs and message boxes.
    virtual QWidget *Dialog() = 0;
    // The opener's child skin data, worn by the entry dialogs.
    virtual const TSkinData *ChildSkinData() const = 0;
    // Names the control for the translator and the skin.
    virtual TComponent *AddControl(const QString &name, QObject *object) = 0;
    virtual QString Translate(const QString &english) const = 0;
    // The view's design widths, 0 or below for an automatic column; the dialog fits them.
    virtual void SetDesignWidths(QTreeView *view, std::vector<int> widths) = 0;
    virtual void FitListViewColumns(QTreeView *view) = 0;

protected:
    ~TOptionsPageHost() = default;
};

// A QObject so that its controls' signals end with it.
class TOptionsPage : public QObject {
public:
    explicit TOptionsPage(TOptionsPageHost &host) : m_Host(host) {}

    QWidget *Sheet() const { return m_Sheet; }
    // From the settings, once when the dialog opens.
    virtual void Fill() = 0;
    // Back to the settings at OK.
    virtual void Apply() = 0;
    // The page has become the current one.
    virtual void Shown() {}
    // The translator has set the captions.
    virtual void AfterTranslation() {}
    // The push buttons that wear a custom skin.
    virtual void SkinnedButtons(std::vector<QPushButton *> &) const {}

protected:
    TOptionsPageHost &m_Host;
    QWidget *m_Sheet = nullptr;
};

// The pages' shared pieces: a label that gives its buddy the focus; a report view (whole rows
// selected, read-only, no sorting by column); a list's buttons for the skin.
QLabel *BuddyLabel(const QString &caption, QWidget *buddy, QWidget *parent);
void SetReportStyle(QTreeView *view);
QTreeWidget *ReportView(QWidget *parent, const QStringList &captions);
void SkinnedListButtons(const TOptionsListPage &list, std::vector<QPushButton *> &buttons);
