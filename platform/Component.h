#pragma once
// The owner model of forms: a form owns its components in creation order and finds them by
// name without regard to case. The owner tree is our own and stays apart from Qt's parent tree (a
// frame's controls belong to the frame, not to the form the frame sits on). Each component stands for
// one Qt object (widget, action, menu) or for none (translator, help component).
//
// Components are created with new and freed by their owner; one freed earlier leaves its owner's
// list. A component that stands for a Qt object is freed with that object, so a form only registers
// its controls and never frees them itself.
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

// The only texts that the translator may set on a component.
enum class TTextProperty { Caption, Hint };

class TComponent : public QObject {
    Q_OBJECT
public:
    // The name also becomes the Qt object's objectName.
    TComponent(TComponent *owner, const QString &name, QObject *object = nullptr);
    ~TComponent() override;
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    // The application's component, owner of the forms; null before a QCoreApplication exists.
    static TComponent *Application();

    QString Name() const { return m_Name; }
    TComponent *Owner() const { return m_Owner; }
    // Null for a component without a Qt object, or once the object is gone.
    QObject *Object() const { return m_Object.data(); }

    int ComponentCount() const { return static_cast<int>(m_Components.size()); }
    // Null out of range.
    TComponent *Components(int index) const;
    // The first owned component with that name, without regard to case; null for an empty name.
    TComponent *FindComponent(const QString &name) const;

    // A labelled edit: the edit's component owns its label under the name "EditLabel".
    TComponent *AddEditLabel(QObject *label);
    // The label of a labelled edit; null for any other component.
    TComponent *EditLabel() const { return m_EditLabel; }

    // A pop-up menu (a QMenu that is not placed in a menu bar or another menu): its items are the
    // menu's top-level actions, and it has neither Caption nor Hint.
    bool IsPopupMenu() const;

    // The Caption is the window title of a window, the text of a button, label or action, the title
    // of a group box or sub-menu and the tab text of a tab page. The Hint of a widget or action is
    // "short|long": the short part becomes the tool tip, the long part the status tip (the whole text
    // for both without "|"; an action without a short hint shows its text as tool tip, as Qt does).
    // Texts are always shown as plain text.
    bool HasText(TTextProperty property) const;
    // Empty when the component has no such text.
    QString Text(TTextProperty property) const;
    // Returns false, changing nothing, when the component has no such text.
    bool SetText(TTextProperty property, const QString &value);

    // "Caption" and "Hint", without regard to case; false for any other name.
    static bool TextPropertyByName(const QString &name, TTextProperty &property);
    static QString TextPropertyName(TTextProperty property);

private:
    TComponent(TComponent *owner, const QString &name, QObject *object, bool nameObject);
    void Insert(TComponent *component);
    void Remove(TComponent *component);

    QString m_Name;
    TComponent *m_Owner = nullptr;
    QPointer<QObject> m_Object;
    std::vector<TComponent *> m_Components;
    TComponent *m_EditLabel = nullptr;
};
