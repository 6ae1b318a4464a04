#pragma once
// The control panel of demo mode ("Hollex Demo"): the simulated calls with Make Call, Make Group Call
// and Drop Call, and the users' busy-lamp states with their pop-up menu.
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QCloseEvent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TComponent;
class TDemoEngine;
struct TDEMOCALL;
enum class TDemoCallResult;

class TFormDemoEngine : public QWidget {
    Q_OBJECT
public:
    explicit TFormDemoEngine(TDemoEngine *owner);
    ~TFormDemoEngine() override;

    // The text of the "Status" column for a call state.
    static QString StateText(int state);

    // The operations the demo engine calls.
    void AddCall(const TDEMOCALL &call);
    void RemoveCall(const QString &callId);
    void UpdateCall(const TDEMOCALL &call);
    // The call identifiers of the rows, top to bottom.
    QStringList CallIds() const;

    // Handlers.
    void FormCreate();
    void RadioButton1Click();
    void btnMakeCallClick();
    void btnMakeGroupCallClick();
    void btnDropCallClick();
    void ListView1Click();
    void UserStatusPopupMenuPopup();
    void PopupItemClick();
    // Refills the user status list from the demo data.
    void FillUserStatusList();

    QTreeWidget *ListView1;
    QTabWidget *PageControl1;
    QWidget *CallControlTab;
    QWidget *UserStatusTab;
    QPushButton *btnMakeCall;
    QPushButton *btnDropCall;
    QPushButton *btnMakeGroupCall;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *edtCLI;
    QLabel *Label2;
    QLineEdit *edtTag;
    QComboBox *GroupComboBox;
    QCheckBox *RadioButton1;
    // Why a call the panel was asked for was not made.
    QLabel *MessageLabel;
    QTreeWidget *UserStatusListView;
    QMenu *UserStatusPopupMenu;
    QAction *BusyPopupItem;
    QAction *DNDPopupItem;
    QAction *DivertAllPopupItem;
    QAction *VoiceMailPopupItem;

protected:
    // Without a notification area nothing could open a hidden panel again: the close box minimises.
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowCallResult(TDemoCallResult result);
    // The demo user of the selected user-status row, -1 for none.
    int SelectedUser() const;
    QTreeWidgetItem *FindCallRow(const QString &callId) const;
    void Register(QObject *object, const QString &name);

    TDemoEngine *m_Engine;
    TComponent *m_Component;
    QStringList m_GroupNames;
};
