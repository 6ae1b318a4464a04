/*
 * Keeps a tree of named components over Qt objects and maps their Caption and Hint onto whatever
 * property each kind of Qt object shows. Text and SetText first ask HasText, then pass the object
 * to file-local helpers that choose by qobject_cast; these helpers rely on that check and don't
 * test for null again. Insert and Remove keep an owner's list and the component's back pointer in
 * step. Destruction can start from either side: an owner deletes its components, and a dying Qt
 * object deletes the component that stands for it.
 */
#include "platform/Component.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

namespace {

// The whole "short|long" hint, kept on the object so that it reads back as it was set.
constexpr const char *HintProperty = "componentHint";
// In a window title Qt replaces "[*]" with the modified marker or with nothing, while the doubled
// form shows a literal "[*]". So "a[*]b" is stored as "a[*][*]b".
const QString TitlePlaceholder = QStringLiteral("[*]");
const QString EscapedTitlePlaceholder = QStringLiteral("[*][*]");

QString ShortHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

// Only the first bar splits: "Open|Opens a|b" gives "Open" and "Opens a|b". Without a bar both
// halves are the whole text.
QString LongHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Tool tips are shown as rich text when they look like markup; such a text is escaped instead.
QString PlainToolTip(const QString &text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QString html = text.toHtmlEscaped();
    // Line breaks are replaced after the escaping, or the inserted tags would be escaped too. The
    // pre-wrap style keeps runs of spaces, which rich text would otherwise collapse.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + html + QStringLiteral("</p>");
}

// Adding a menu to a menu bar or another menu associates its menuAction with that widget, so an
// empty list means that the menu stands alone.
bool IsPlacedMenu(const QMenu *menu) {
    return !menu->menuAction()->associatedObjects().isEmpty();
}

// A tab page sits in the tab widget's stacked widget.
QTabWidget *TabWidgetOf(QWidget *page, int &index) {
    QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return nullptr;
    // The grandparent may be a tab widget without the page being one of its tabs; indexOf then
    // gives -1 and the result is null.
    index = tabs->indexOf(page);
    return index >= 0 ? tabs : nullptr;
}

// The object that carries the tool tip and status tip, or null.
QObject *HintHolder(QObject *object) {
    // A QMenu is a QWidget as well, so it must be tested first. The hint of a placed menu lives on
    // its action, the entry that the user points at.
    if (auto *menu = qobject_cast<QMenu *>(object))
        return IsPlacedMenu(menu) ? menu->menuAction() : nullptr;
    if (qobject_cast<QAction *>(object) || qobject_cast<QWidget *>(object))
        return object;
    return nullptr;
}

bool HasCaption(QObject *object) {
    if (!object)
        return false;
    if (qobject_cast<QAction *>(object))
        return true;
    // Must come before the widget tests: a menu is a window of its own, so a pop-up menu would
    // otherwise pass isWindow() and gain a Caption.
    if (auto *menu = qobject_cast<QMenu *>(object))
        return IsPlacedMenu(menu);
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return false;
    int index = 0;
    return TabWidgetOf(widget, index) || qobject_cast<QAbstractButton *>(widget) ||
           qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget) || widget->isWindow();
}

// Expects an object that HasCaption accepted, and tests the kinds in the same order as SetCaption.
// The tab page test precedes the button, label and group box tests, so a group box used as a page
// yields its tab text, not its title.
QString Caption(QObject *object) {
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    auto *widget = qobject_cast<QWidget *>(object);
    int index = 0;
    if (QTabWidget *tabs = TabWidgetOf(widget, index))
        return tabs->tabText(index);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    QString title = widget->windowTitle();
    return title.replace(EscapedTitlePlaceholder, TitlePlaceholder);
}

void SetCaption(QObject *object, const QString &value) {
    if (auto *action = qobject_cast<QAction *>(object))
        return action->setText(value);
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->setTitle(value);
    auto *widget = qobject_cast<QWidget *>(object);
    int index = 0;
    if (QTabWidget *tabs = TabWidgetOf(widget, index))
        return tabs->setTabText(index, value);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->setText(value);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label guesses the format of its text by default, so a text that looks like markup
        // would be rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        return label->setText(value);
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->setTitle(value);
    // "[*]" would be taken for the modified-marker.
    QString title = value;
    widget->setWindowTitle(title.replace(TitlePlaceholder, EscapedTitlePlaceholder));
}

// Whether the tips are still the ones that the stored hint gave.
bool TipsMatch(QObject *holder, const QString &hint) {
    const QString toolTip = PlainToolTip(ShortHint(hint));
    if (auto *action = qobject_cast<QAction *>(holder)) // an empty tool tip falls back to the text
        return action->statusTip() == LongHint(hint) && (toolTip.isEmpty() || action->toolTip() == toolTip);
    auto *widget = qobject_cast<QWidget *>(holder);
    return widget->statusTip() == LongHint(hint) && widget->toolTip() == toolTip;
}

QString Hint(QObject *holder) {
    const QVariant stored = holder->property(HintProperty);
    // The stored hint counts only while the tips still agree with it. When other code has changed
    // a tip, the hint is rebuilt from the current tips below.
    if (stored.isValid() && TipsMatch(holder, stored.toString()))
        return stored.toString();
    QString toolTip, statusTip;
    if (auto *action = qobject_cast<QAction *>(holder)) {
        // An action's tool tip falls back to its text; only a status tip tells that a hint was set.
        statusTip = action->statusTip();
        toolTip = statusTip.isEmpty() ? QString() : action->toolTip();
    } else if (auto *widget = qobject_cast<QWidget *>(holder)) {
        toolTip = widget->toolTip();
        statusTip = widget->statusTip();
    }
    // Equal tips fold into one text without a bar, the form that ShortHint and LongHint both
    // return whole; two empty tips give an empty hint.
    if (toolTip == statusTip)
        return toolTip;
    return toolTip + QLatin1Char('|') + statusTip;
}

void SetHint(QObject *holder, const QString &value) {
    holder->setProperty(HintProperty, value);
    const QString toolTip = PlainToolTip(ShortHint(value));
    if (auto *action = qobject_cast<QAction *>(holder)) {
        action->setToolTip(toolTip);
        action->setStatusTip(LongHint(value));
    } else if (auto *widget = qobject_cast<QWidget *>(holder)) {
        widget->setToolTip(toolTip);
        widget->setStatusTip(LongHint(value));
    }
}

} // namespace

TComponent::TComponent(TComponent *owner, const QString &name, QObject *object)
    : TComponent(owner, name, object, true) {}

// With nameObject false the Qt object keeps its own objectName, as for the application object and
// edit labels.
TComponent::TComponent(TComponent *owner, const QString &name, QObject *object, bool nameObject)
    : m_Name(name), m_Object(object) {
    if (object) {
        if (nameObject)
            object->setObjectName(name);
        // With this as the context object, Qt drops the connection when the component is freed
        // first, so the lambda can't run on a deleted component.
        connect(object, &QObject::destroyed, this, [this] { delete this; });
    }
    if (owner)
        owner->Insert(this);
}

TComponent::~TComponent() {
    // Each deleted component calls Remove on this owner, which shortens the list and ends the
    // loop. Taking from the back frees the newest first. The Qt objects themselves aren't deleted.
    while (!m_Components.empty())
        delete m_Components.back();
    if (m_Owner)
        m_Owner->Remove(this);
}

TComponent *TComponent::Application() {
    // The QPointer turns null when the component goes with its QCoreApplication, so a later call
    // can create a new one for a new application object.
    static QPointer<TComponent> application;
    if (!application && QCoreApplication::instance())
        application =
            new TComponent(nullptr, QStringLiteral("Application"), QCoreApplication::instance(), false);
    return application.data();
}

TComponent *TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return m_Components[static_cast<std::size_t>(index)];
}

// Searches only the directly owned components, in creation order, so the oldest of several equal
// names wins.
TComponent *TComponent::FindComponent(const QString &name) const {
    if (name.isEmpty())
        return nullptr;
    for (TComponent *component : m_Components)
        if (component->m_Name.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

TComponent *TComponent::AddEditLabel(QObject *label) {
    m_EditLabel = new TComponent(this, QStringLiteral("EditLabel"), label, false);
    return m_EditLabel;
}

bool TComponent::IsPopupMenu() const {
    auto *menu = qobject_cast<QMenu *>(Object());
    return menu && !IsPlacedMenu(menu);
}

bool TComponent::HasText(TTextProperty property) const {
    QObject *object = Object();
    if (property == TTextProperty::Caption)
        return HasCaption(object);
    return object && HintHolder(object);
}

QString TComponent::Text(TTextProperty property) const {
    if (!HasText(property))
        return QString();
    if (property == TTextProperty::Caption)
        return Caption(Object());
    return Hint(HintHolder(Object()));
}

bool TComponent::SetText(TTextProperty property, const QString &value) {
    if (!HasText(property))
        return false;
    if (property == TTextProperty::Caption)
        SetCaption(Object(), value);
    else
        SetHint(HintHolder(Object()), value);
    return true;
}

// Leaves property untouched when the name matches neither text.
bool TComponent::TextPropertyByName(const QString &name, TTextProperty &property) {
    for (TTextProperty p : {TTextProperty::Caption, TTextProperty::Hint}) {
        if (name.compare(TextPropertyName(p), Qt::CaseInsensitive) == 0) {
            property = p;
            return true;
        }
    }
    return false;
}

QString TComponent::TextPropertyName(TTextProperty property) {
    return property == TTextProperty::Caption ? QStringLiteral("Caption") : QStringLiteral("Hint");
}

void TComponent::Insert(TComponent *component) {
    component->m_Owner = this;
    m_Components.push_back(component);
}

// Runs from the component's destructor. Clearing m_EditLabel here keeps EditLabel() from returning
// a freed component, and the remaining components keep their creation order.
void TComponent::Remove(TComponent *component) {
    m_Components.erase(std::remove(m_Components.begin(), m_Components.end(), component), m_Components.end());
    if (m_EditLabel == component)
        m_EditLabel = nullptr;
    component->m_Owner = nullptr;
}
