/*
 * Exercises the component wrapper that gives Qt objects a name, an owner and two text properties,
 * caption and hint. The first tests cover lookup and lifetime: a component goes when either its
 * owner or its Qt object goes, while the Qt object outlives its component. The parameterised tests
 * write a caption or hint through the component, then compare what the Qt object shows and what
 * the component reads back. Text has to survive unchanged even where Qt would give it a meaning,
 * as with markup or the window title's modified marker.
 */
#include "platform/Component.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QString's own
// namespace, the global one, and not in the unnamed namespace below. Being static, it stays
// private to this file.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// What a tool tip shows: Qt takes it for rich text when it looks like markup.
QString ShownToolTip(const QString &toolTip) {
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    // Rendering the HTML and taking the plain text undoes any escaping, so tests compare what the
    // user reads and not how the tip is stored.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(Component, KeepsOwnedComponentsInCreationOrderAndFindsThemWithoutRegardToCase) {
    QWidget form;
    // No delete is needed: the component goes with the form on the stack, and it takes its own
    // components along.
    auto *self = new TComponent(TComponent::Application(), QStringLiteral("OrderForm"), &form);
    auto *ok = new QPushButton(&form);
    auto *cancel = new QPushButton(&form);
    auto *okComponent = new TComponent(self, QStringLiteral("OKButton"), ok);
    auto *cancelComponent = new TComponent(self, QStringLiteral("CancelButton"), cancel);
    // Differs from the first name only in case and has no Qt object. Duplicate names are accepted,
    // and the lookup below must still return the older one.
    auto *second = new TComponent(self, QStringLiteral("okbutton"));

    ASSERT_EQ(self->ComponentCount(), 3);
    EXPECT_EQ(self->Components(0), okComponent);
    EXPECT_EQ(self->Components(1), cancelComponent);
    EXPECT_EQ(self->Components(2), second);
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(self->Components(3), nullptr);
    EXPECT_EQ(self->Components(-1), nullptr);
    EXPECT_EQ(okComponent->Owner(), self);
    // Creating the component also names its Qt object.
    EXPECT_EQ(ok->objectName(), QStringLiteral("OKButton"));
    EXPECT_EQ(okComponent->Object(), ok);

    EXPECT_EQ(self->FindComponent(QStringLiteral("OKBUTTON")), okComponent); // the first match
    EXPECT_EQ(self->FindComponent(QStringLiteral("cancelbutton")), cancelComponent);
    EXPECT_EQ(self->FindComponent(QStringLiteral("Missing")), nullptr);
    // An empty name matches nothing.
    EXPECT_EQ(self->FindComponent(QString()), nullptr);
    // The application component is an owner like the others, so a form can be found through it by
    // name.
    EXPECT_EQ(TComponent::Application()->FindComponent(QStringLiteral("orderform")), self);
}

TEST(Component, LivesAsLongAsItsQtObjectAndItsOwner) {
    // QPointer turns null when its object is destroyed, which lets the test observe deletions it
    // does not make itself.
    QPointer<TComponent> form = new TComponent(nullptr, QStringLiteral("LifeForm"));
    auto *button = new QPushButton;
    QPointer<TComponent> buttonComponent = new TComponent(form, QStringLiteral("Button"), button);
    QPointer<TComponent> helper = new TComponent(form, QStringLiteral("Helper"));

    delete button; // the Qt object goes: its component leaves the owner
    EXPECT_TRUE(buttonComponent.isNull());
    // The ASSERT guards the index below: the entry must be removed from the owner's list, not left
    // dangling, and the helper moves from position 1 to 0.
    ASSERT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(form->Components(0), helper);

    auto *label = new QLabel;
    QPointer<TComponent> labelComponent = new TComponent(form, QStringLiteral("Label"), label);
    delete form.data(); // the owner frees its components but not their Qt objects
    EXPECT_TRUE(helper.isNull());
    EXPECT_TRUE(labelComponent.isNull());
    // Using the label after its component is gone, and deleting it after that, shows that neither
    // step depends on the freed component.
    label->setText(QStringLiteral("still here"));
    delete label;
}

TEST(Component, AFramesControlsBelongToTheFrameNotToTheForm) {
    // Held by pointer so that the test can destroy the whole widget tree before it ends.
    auto form = std::make_unique<QWidget>();
    auto *self = new TComponent(nullptr, QStringLiteral("FrameForm"), form.get());
    auto *frame = new QWidget(form.get());
    auto *frameComponent = new TComponent(self, QStringLiteral("Frame1"), frame);
    auto *frameButton = new QPushButton(frame);
    auto *frameButtonComponent = new TComponent(frameComponent, QStringLiteral("FrameButton"), frameButton);

    // The search covers only directly owned components and does not descend into the frame, so two
    // frames on a form may use the same control names.
    EXPECT_EQ(self->FindComponent(QStringLiteral("FrameButton")), nullptr);
    EXPECT_EQ(frameComponent->FindComponent(QStringLiteral("framebutton")), frameButtonComponent);
    // A plain child QWidget has no caption, although the same class has one as a window or as a
    // tab page, as the caption cases below show. The position in the widget tree decides, not the
    // class alone.
    EXPECT_FALSE(frameComponent->HasText(TTextProperty::Caption)); // a frame has no caption
    EXPECT_TRUE(frameComponent->HasText(TTextProperty::Hint));

    QPointer<TComponent> guard(self);
    form.reset(); // the Qt tree takes the components with it
    EXPECT_TRUE(guard.isNull());
}

TEST(Component, LabelledEditOwnsItsLabel) {
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *label = new QLabel(&form);
    label->setObjectName(QStringLiteral("NameLabel"));
    TComponent editComponent(nullptr, QStringLiteral("NameEdit"), nullptr);
    // Without an owner this component is released by its Qt object, the edit, when the form is
    // destroyed.
    auto *plain = new TComponent(nullptr, QStringLiteral("PlainEdit"), edit);

    TComponent *editLabel = editComponent.AddEditLabel(label);
    EXPECT_EQ(editComponent.EditLabel(), editLabel);
    EXPECT_EQ(editLabel->Owner(), &editComponent);
    // The label's component gets a fixed name, but the Qt label keeps its own object name, unlike
    // objects passed to the constructor.
    EXPECT_EQ(editLabel->Name(), QStringLiteral("EditLabel"));
    EXPECT_EQ(label->objectName(), QStringLiteral("NameLabel"));
    EXPECT_EQ(plain->EditLabel(), nullptr);
    // Deleting the Qt label must clear both the stored edit label and the entry in the owner's
    // list.
    delete label;
    EXPECT_EQ(editComponent.EditLabel(), nullptr);
    EXPECT_EQ(editComponent.ComponentCount(), 0);
}

// One kind of Qt object that can carry a caption. The kind also serves as the test's name suffix,
// so it must be unique and made of letters, digits or underscores.
struct CaptionCase {
    const char *Kind;
    // Builds the object under the form and gives a function that reads what the Qt object shows.
    std::function<QObject *(QWidget *form, std::function<QString()> &shown)> Make;
};

void PrintTo(const CaptionCase &c, std::ostream *os) {
    *os << c.Kind;
}

class CaptionAdapter : public ::testing::TestWithParam<CaptionCase> {};

// Runs once for each kind. The sample text holds an ampersand and markup, which Qt may treat as a
// shortcut or as formatting, and both must come back letter for letter.
TEST_P(CaptionAdapter, SetsTheQtTextThatStandsForTheCaption) {
    QWidget form;
    std::function<QString()> shown;
    QObject *object = GetParam().Make(&form, shown);
    // Declared after the form, so it is destroyed first and frees the item while the Qt objects
    // still exist.
    TComponent component(nullptr, QStringLiteral("Item"), nullptr);
    auto *item = new TComponent(&component, QStringLiteral("Item"), object);

    ASSERT_TRUE(item->HasText(TTextProperty::Caption));
    EXPECT_TRUE(item->SetText(TTextProperty::Caption, QStringLiteral("&Save <b>now</b>")));
    EXPECT_EQ(shown(), QStringLiteral("&Save <b>now</b>"));
    EXPECT_EQ(item->Text(TTextProperty::Caption), QStringLiteral("&Save <b>now</b>"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptionAdapter,
                         ::testing::Values(
                             CaptionCase{"Window",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             shown = [form] { return form->windowTitle(); };
                                             return form;
                                         }},
                             CaptionCase{"Button",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *button = new QPushButton(form);
                                             shown = [button] { return button->text(); };
                                             return button;
                                         }},
                             CaptionCase{"Label",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *label = new QLabel(form);
                                             shown = [label] {
                                                 // Comparing the text alone would pass even if the
                                                 // label rendered the markup. Returning another word
                                                 // for other formats makes the test demand plain
                                                 // text.
                                                 return label->textFormat() == Qt::PlainText
                                                            ? label->text()
                                                            : QStringLiteral("rich");
                                             };
                                             return label;
                                         }},
                             CaptionCase{"GroupBox",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *box = new QGroupBox(form);
                                             shown = [box] { return box->title(); };
                                             return box;
                                         }},
                             CaptionCase{"Action",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *action = new QAction(form);
                                             shown = [action] { return action->text(); };
                                             return action;
                                         }},
                             CaptionCase{"SubMenu",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *bar = new QMenuBar(form);
                                             // A menu on a menu bar shows its title and so has a
                                             // caption; a free-standing popup menu, tested further
                                             // below, has none.
                                             QMenu *menu = bar->addMenu(QStringLiteral("File"));
                                             shown = [menu] { return menu->title(); };
                                             return menu;
                                         }},
                             CaptionCase{"TabPage",
                                         [](QWidget *form, std::function<QString()> &shown) -> QObject * {
                                             auto *tabs = new QTabWidget(form);
                                             // The page under test is the second tab, so code that
                                             // simply wrote to the first tab would fail. The tab
                                             // widget takes ownership of both pages.
                                             tabs->addTab(new QWidget, QStringLiteral("First"));
                                             auto *page = new QWidget;
                                             tabs->addTab(page, QStringLiteral("Second"));
                                             shown = [tabs] { return tabs->tabText(1); };
                                             return page;
                                         }}),
                         [](const ::testing::TestParamInfo<CaptionCase> &info) {
                             return std::string(info.param.Kind);
                         });

TEST(Component, WindowTitleShowsTheModifiedMarkerAsText) {
    QWidget window;
    // Without this call windowHandle would still be null, and there would be no native title to
    // inspect.
    window.winId(); // the native window, whose title is what the desktop shows
    TComponent owner(nullptr, QStringLiteral("Owner"), nullptr);
    auto *form = new TComponent(&owner, QStringLiteral("Form"), &window);
    // Qt reads [*] in a window title as the place for the modified marker. Unless it is escaped,
    // the title would show an asterisk once the window is modified, and nothing in its place
    // otherwise.
    form->SetText(TTextProperty::Caption, QStringLiteral("Notes [*]"));
    window.setWindowModified(true);
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Notes [*]"));
    // Reading the caption has to undo the escaping, or each read and write in turn would lengthen
    // the title.
    EXPECT_EQ(form->Text(TTextProperty::Caption), QStringLiteral("Notes [*]"));
}

TEST(Component, ObjectsWithoutCaptionOrHintAreLeftAlone) {
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *popup = new QMenu(&form);
    popup->addAction(QStringLiteral("Copy"));
    // Neither a widget nor an action, so it has no property to map a caption or hint to.
    QObject plain;
    TComponent owner(nullptr, QStringLiteral("Form"), nullptr);
    auto *editComponent = new TComponent(&owner, QStringLiteral("Edit"), edit);
    auto *popupComponent = new TComponent(&owner, QStringLiteral("Popup"), popup);
    auto *plainComponent = new TComponent(&owner, QStringLiteral("Plain"), &plain);
    auto *noObject = new TComponent(&owner, QStringLiteral("Translator"));

    EXPECT_FALSE(editComponent->HasText(TTextProperty::Caption));
    EXPECT_FALSE(editComponent->SetText(TTextProperty::Caption, QStringLiteral("x")));
    // The text of an edit is the user's input, not a caption, so the refused call must leave it
    // untouched.
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(editComponent->HasText(TTextProperty::Hint));

    EXPECT_TRUE(popupComponent->IsPopupMenu());
    EXPECT_FALSE(popupComponent->HasText(TTextProperty::Caption));
    // A popup menu gets no hint either, although QMenu is a widget and has tool tip properties.
    EXPECT_FALSE(popupComponent->HasText(TTextProperty::Hint));
    EXPECT_FALSE(editComponent->IsPopupMenu());

    // A component with an unsupported object and one without an object behave alike: writes return
    // false and reads give an empty string.
    for (TComponent *c : {plainComponent, noObject}) {
        EXPECT_FALSE(c->HasText(TTextProperty::Caption));
        EXPECT_FALSE(c->HasText(TTextProperty::Hint));
        EXPECT_FALSE(c->SetText(TTextProperty::Hint, QStringLiteral("x")));
        EXPECT_EQ(c->Text(TTextProperty::Caption), QString());
    }
}

// A hint and the two tips expected from it. The part before the first bar becomes the tool tip and
// the rest the status tip; a hint without a bar fills both.
struct HintCase {
    const char *Name;
    const char *Hint;
    const char *ToolTip;
    const char *StatusTip;
};

void PrintTo(const HintCase &c, std::ostream *os) {
    *os << c.Name;
}

class HintAdapter : public ::testing::TestWithParam<HintCase> {};

// Applies one hint to a button and to an action, since Qt treats an empty tool tip differently on
// the two. Reading the hint back must give the original, including a bar at either end.
TEST_P(HintAdapter, SplitsShortAndLongHintOnWidgetsAndActions) {
    const HintCase &c = GetParam();
    const QString hint = QString::fromUtf8(c.Hint);
    QWidget form;
    auto *button = new QPushButton(&form);
    auto *action = new QAction(QStringLiteral("&Open"), &form);
    TComponent owner(nullptr, QStringLiteral("Form"), nullptr);
    auto *buttonComponent = new TComponent(&owner, QStringLiteral("Button"), button);
    auto *actionComponent = new TComponent(&owner, QStringLiteral("Action"), action);

    ASSERT_TRUE(buttonComponent->SetText(TTextProperty::Hint, hint));
    ASSERT_TRUE(actionComponent->SetText(TTextProperty::Hint, hint));
    EXPECT_EQ(ShownToolTip(button->toolTip()), QString::fromUtf8(c.ToolTip));
    EXPECT_EQ(button->statusTip(), QString::fromUtf8(c.StatusTip));
    // With no tool tip set, QAction reports its own text without the ampersand, so an empty short
    // part shows Open on the action and nothing on the button.
    const QString actionTip = *c.ToolTip ? QString::fromUtf8(c.ToolTip) : QStringLiteral("Open");
    EXPECT_EQ(ShownToolTip(action->toolTip()), actionTip);
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.StatusTip));
    EXPECT_EQ(buttonComponent->Text(TTextProperty::Hint), hint);
    EXPECT_EQ(actionComponent->Text(TTextProperty::Hint), hint);
}

std::string HintName(const ::testing::TestParamInfo<HintCase> &info) {
    return info.param.Name;
}

// For a|b|c only the first bar splits, giving a and b|c. The two-line markup case needs its line
// break kept, which HTML would otherwise collapse into a space.
INSTANTIATE_TEST_SUITE_P(
    Hints, HintAdapter,
    ::testing::Values(HintCase{"ShortAndLong", "Save|Saves the profile", "Save", "Saves the profile"},
                      HintCase{"Whole", "Dial", "Dial", "Dial"},
                      HintCase{"OnlyShort", "Only short|", "Only short", ""},
                      HintCase{"OnlyLong", "|Only long", "", "Only long"},
                      HintCase{"FirstBar", "a|b|c", "a", "b|c"},
                      HintCase{"Markup", "<b>Bold</b>|<i>x</i>", "<b>Bold</b>", "<i>x</i>"},
                      HintCase{"MarkupOnTwoLines", "<img src=x>\nline two", "<img src=x>\nline two",
                               "<img src=x>\nline two"},
                      HintCase{"Empty", "", "", ""}),
    HintName);

TEST(Component, HintReadsBackTipsSetOutsideTheAdapter) {
    QWidget form;
    auto *button = new QPushButton(&form);
    auto *action = new QAction(QStringLiteral("&Open"), &form);
    TComponent owner(nullptr, QStringLiteral("Form"), nullptr);
    auto *buttonComponent = new TComponent(&owner, QStringLiteral("Button"), button);
    auto *actionComponent = new TComponent(&owner, QStringLiteral("Action"), action);

    // The action's toolTip returns Open here, but that is only Qt's fallback, so it must not be
    // reported as a hint.
    EXPECT_EQ(actionComponent->Text(TTextProperty::Hint), QString()); // not its text
    buttonComponent->SetText(TTextProperty::Hint, QStringLiteral("Old|Older"));
    button->setToolTip(QStringLiteral("New"));
    button->setStatusTip(QStringLiteral("Newer"));
    // The current tips count, not the hint last set through the component: New and Newer differ
    // and are joined with a bar.
    EXPECT_EQ(buttonComponent->Text(TTextProperty::Hint), QStringLiteral("New|Newer"));
    button->setStatusTip(QStringLiteral("New"));
    // Equal tips collapse into a hint without a bar, the reverse of how such a hint is written.
    EXPECT_EQ(buttonComponent->Text(TTextProperty::Hint), QStringLiteral("New"));
}

TEST(Component, OnlyCaptionAndHintAreTextProperties) {
    struct Case {
        const char *Name;
        bool Known;
        TTextProperty Property;
    };
    // For unknown names the third value is only a filler and is not compared. The name with a
    // trailing space shows that case is ignored but blanks are not trimmed.
    const Case cases[] = {
        {"Caption", true, TTextProperty::Caption},   {"caption", true, TTextProperty::Caption},
        {"HINT", true, TTextProperty::Hint},         {"Text", false, TTextProperty::Caption},
        {"Enabled", false, TTextProperty::Caption},  {"objectName", false, TTextProperty::Caption},
        {"Caption ", false, TTextProperty::Caption}, {"", false, TTextProperty::Caption}};
    for (const Case &c : cases) {
        // Starts as Hint, so a lookup that accepts Caption without storing the property is caught.
        TTextProperty property = TTextProperty::Hint;
        EXPECT_EQ(TComponent::TextPropertyByName(QString::fromUtf8(c.Name), property), c.Known) << c.Name;
        if (c.Known) {
            EXPECT_EQ(property, c.Property) << c.Name;
        }
    }
    EXPECT_EQ(TComponent::TextPropertyName(TTextProperty::Caption), QStringLiteral("Caption"));
    EXPECT_EQ(TComponent::TextPropertyName(TTextProperty::Hint), QStringLiteral("Hint"));
}

} // namespace
