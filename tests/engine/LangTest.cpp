/*
 * Tests TLanguage, which reads an ini language file and puts its texts on a form, against real Qt
 * widgets and files in a temporary folder. SetUp builds a small form with a tree of TComponent
 * objects, whose names make up the translation keys. A test typically assembles ini text with Ini,
 * saves it with WriteFile, hands the path to SetLanguageFile, calls Translate and then reads the
 * widgets back. SetLanguageFile has to come before Translate, since the file is read when it is
 * set. Other tests cover message lookup, the numbers in the Language section, finding language
 * files in a folder, and writing a file that can be loaded again.
 */
#include "engine/Lang.h"

#include "platform/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// GoogleTest finds a PrintTo by argument-dependent lookup, so this overload stands in the global
// namespace beside QString rather than in the unnamed one below. Without it a failed comparison
// would print the string as a sequence of characters that is hard to read.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// EncodingName uses the numeric value as an array index, so a change in the order here needs the
// same change there.
enum class FileEncoding { UTF8, UTF8BOM, UTF16LE, UTF16BE };

// Turns text into the exact bytes of a file. Plain UTF8 gets no byte order mark, while the other
// three start with one. For example U+4E86 becomes 86 4E in UTF16LE and 4E 86 in UTF16BE, after FF
// FE or FE FF.
QByteArray Encode(const QString &text, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::UTF8:
        return text.toUtf8();
    case FileEncoding::UTF8BOM:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case FileEncoding::UTF16LE:
    case FileEncoding::UTF16BE: {
        const bool little = encoding == FileEncoding::UTF16LE;
        QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // A QString iterates over UTF-16 code units, so a surrogate pair is written as two units
        // in their existing order. Bytes are appended singly because the high byte of an ASCII
        // character is zero, which would end a C string.
        for (QChar c : text) {
            const char low = static_cast<char>(c.unicode() & 0xFF);
            const char high = static_cast<char>(c.unicode() >> 8);
            bytes.append(little ? low : high);
            bytes.append(little ? high : low);
        }
        return bytes;
    }
    }
    // Reached only by a value outside the four enumerators; the function still has to return
    // something then.
    return QByteArray();
}

using Lines = std::vector<std::pair<QString, QString>>;

// The form of the tests: a button, a label, a pop-up menu, a labelled edit and a frame with a button
// of its own, registered with the application as the console's forms are.
class LangTest : public ::testing::Test {
protected:
    // Builds the tree the keys refer to. The names given to the components matter, not the visible
    // texts: the title is "Test Form" but its key is TestForm.Caption. The order of creation
    // matters too, because the event test expects OKButton, InfoLabel, NameEdit and Frame1 in this
    // sequence.
    void SetUp() override {
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test
        // runs with the null pointers below.
        ASSERT_TRUE(m_Dir.isValid());
        m_Form = std::make_unique<QWidget>();
        m_Form->setWindowTitle(QStringLiteral("Test Form"));
        m_Self = new TComponent(TComponent::Application(), QStringLiteral("TestForm"), m_Form.get());

        m_OK = new QPushButton(QStringLiteral("OK"), m_Form.get());
        m_OKComponent = new TComponent(m_Self, QStringLiteral("OKButton"), m_OK);
        // The part before the bar is the short hint and the part after it the long one. The tests
        // expect them as tool tip and status tip of the widget.
        m_OKComponent->SetText(TTextProperty::Hint, QStringLiteral("Accept|Accepts the input"));
        m_Info = new QLabel(QStringLiteral("Info"), m_Form.get());
        new TComponent(m_Self, QStringLiteral("InfoLabel"), m_Info);

        m_Popup = new QMenu(m_Form.get());
        new TComponent(m_Self, QStringLiteral("PopupMenu1"), m_Popup);
        m_Copy = m_Popup->addAction(QStringLiteral("Copy"));
        // Menu actions have no TComponent of their own, so the object name supplies their part of
        // the key, as in TestForm.PopupMenu1.CopyItem.Caption.
        m_Copy->setObjectName(QStringLiteral("CopyItem"));
        // The separator is an action without caption or object name between the two items, so the
        // code under test has to get past it to reach PasteItem.
        m_Popup->addSeparator();
        m_Paste = m_Popup->addAction(QStringLiteral("Paste"));
        m_Paste->setObjectName(QStringLiteral("PasteItem"));

        m_Edit = new QLineEdit(m_Form.get());
        m_EditLabel = new QLabel(QStringLiteral("Name:"), m_Form.get());
        auto *edit = new TComponent(m_Self, QStringLiteral("NameEdit"), m_Edit);
        // Ties the label to the edit's component instead of giving it one. Its key is therefore
        // TestForm.NameEdit.EditLabel.Caption.
        edit->AddEditLabel(m_EditLabel);

        m_Frame = new QWidget(m_Form.get());
        m_FrameComponent = new TComponent(m_Self, QStringLiteral("Frame1"), m_Frame);
        m_FrameButton = new QPushButton(QStringLiteral("Frame OK"), m_Frame);
        // The owner is the frame's component, not m_Self. That puts this button outside the reach
        // of the form's translator and inside that of one owned by the frame.
        new TComponent(m_FrameComponent, QStringLiteral("FrameButton"), m_FrameButton);

        m_Lang = new TLanguage(m_Self, QStringLiteral("Lang"));
    }

    QString Path(const QString &name) const { return m_Dir.filePath(name); }

    // Opening with WriteOnly truncates, so a second call with the same name replaces the content.
    // The QFile is closed when it goes out of scope, so the bytes are on file before the caller
    // uses the path. Folders in the name must already exist. The check is an EXPECT because ASSERT
    // works only in functions returning void.
    QString WriteFile(const QString &name, const QString &text, FileEncoding encoding = FileEncoding::UTF8) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Encode(text, encoding));
        return Path(name);
    }

    // Builds the three sections in a fixed order. The language text is inserted as it is, so one
    // argument may hold several lines, such as "Character Set=128\nLocale ID=1041"; when empty it
    // leaves a blank line. Keys and values are not escaped, so a line break in one would start a
    // new entry.
    static QString Ini(const Lines &translations, const Lines &messages = {}, const QString &language = {}) {
        QString text = QStringLiteral("[Language]\n") + language + QStringLiteral("\n[Translations]\n");
        for (const auto &[key, value] : translations)
            text += key + QLatin1Char('=') + value + QLatin1Char('\n');
        text += QStringLiteral("[Messages]\n");
        for (const auto &[key, value] : messages)
            text += key + QLatin1Char('=') + value + QLatin1Char('\n');
        return text;
    }

    QTemporaryDir m_Dir;
    // Owns the widget tree: the raw widget and action pointers below refer to its direct or
    // indirect children and are dangling once it is gone.
    std::unique_ptr<QWidget> m_Form;
    TComponent *m_Self = nullptr;
    QPushButton *m_OK = nullptr;
    TComponent *m_OKComponent = nullptr;
    QLabel *m_Info = nullptr;
    QMenu *m_Popup = nullptr;
    QAction *m_Copy = nullptr;
    QAction *m_Paste = nullptr;
    QLineEdit *m_Edit = nullptr;
    QLabel *m_EditLabel = nullptr;
    QWidget *m_Frame = nullptr;
    TComponent *m_FrameComponent = nullptr;
    QPushButton *m_FrameButton = nullptr;
    TLanguage *m_Lang = nullptr;
};

// Mixes keys that must take effect with keys that must be ignored, so one run checks both. The
// event test uses the same list and relies on its values.
const Lines FullTranslations = {
    {"TestForm.Caption", "Testformular"},
    {"TestForm.OKButton.Caption", "Annehmen"},
    {"TestForm.OKButton.Hint", "Annehmen|Nimmt die Eingabe an"},
    {"TestForm.InfoLabel.Caption", "<b>Hinweis</b>"},
    {"TestForm.PopupMenu1.CopyItem.Caption", "Kopieren"},
    {"TestForm.PopupMenu1.PasteItem.Caption", "Einfügen"},
    {"TestForm.NameEdit.EditLabel.Caption", "Name (neu):"},
    {"TestForm.NameEdit.Hint", "Ihr Name"},
    {"TestForm.Frame1.Hint", "Rahmen"},
    // The frame's button is the frame's, not the form's.
    {"TestForm.FrameButton.Caption", "Falsch"},
    {"TestForm.Frame1.FrameButton.Caption", "Falsch"},
    // Only Caption and Hint are ever set.
    {"TestForm.OKButton.Enabled", "false"},
    {"TestForm.OKButton.objectName", "Evil"},
    {"TestForm.NameEdit.Text", "typed"},
};

// Transform rewrites the keys before they go into the file, while the component names stay as they
// are. Name also becomes the suffix of the test name, so it may hold only letters, digits and
// underscores.
struct KeyCase {
    const char *Name;
    std::function<QString(const QString &)> Transform;
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.Name;
}

// LangTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LangKeyCase : public LangTest, public ::testing::WithParamInterface<KeyCase> {};

// Checks that letter case in keys does not matter: testform.okbutton.caption and
// TESTFORM.OKBUTTON.CAPTION must both reach OKButton. Section names and values are left unchanged.
TEST_P(LangKeyCase, TranslatesTheFormByItsKeys) {
    Lines translations;
    for (const auto &[key, value] : FullTranslations)
        translations.emplace_back(GetParam().Transform(key), value);
    m_Lang->SetLanguageFile(WriteFile(QStringLiteral("de.ini"), Ini(translations)));
    ASSERT_TRUE(m_Lang->Loaded());

    m_Lang->Translate();

    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Testformular"));
    EXPECT_EQ(m_OK->text(), QStringLiteral("Annehmen"));
    EXPECT_EQ(m_OK->toolTip(), QStringLiteral("Annehmen"));
    EXPECT_EQ(m_OK->statusTip(), QStringLiteral("Nimmt die Eingabe an"));
    EXPECT_EQ(m_Info->text(), QStringLiteral("<b>Hinweis</b>"));
    // A QLabel detects rich text by default and would show "Hinweis" in bold. Plain text keeps the
    // tags visible as characters.
    EXPECT_EQ(m_Info->textFormat(), Qt::PlainText);
    EXPECT_EQ(m_Copy->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(m_Paste->text(), QStringLiteral("Einfügen"));
    EXPECT_EQ(m_EditLabel->text(), QStringLiteral("Name (neu):"));
    EXPECT_EQ(m_Edit->toolTip(), QStringLiteral("Ihr Name"));
    EXPECT_EQ(m_Frame->toolTip(), QStringLiteral("Rahmen"));
    // The file offers "Falsch" under two keys for this button, with and without the frame's name,
    // and neither may match.
    EXPECT_EQ(m_FrameButton->text(), QStringLiteral("Frame OK"));
    EXPECT_TRUE(m_OK->isEnabled());
    // SetUp never names the widget itself, so this also shows that the component's name arrives as
    // its object name.
    EXPECT_EQ(m_OK->objectName(), QStringLiteral("OKButton"));
    EXPECT_EQ(m_Edit->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LangKeyCase,
    ::testing::Values(KeyCase{"Exact", [](const QString &key) { return key; }},
                      KeyCase{"Lower", [](const QString &key) { return key.toLower(); }},
                      KeyCase{"Upper", [](const QString &key) { return key.toUpper(); }}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.Name); });

// Covers a foreign form's key, empty values and keys that are absent. For a component an empty
// value counts as no translation, unlike the form's own caption, which an empty value does clear.
TEST_F(LangTest, MissingKeysLeaveTheFormAndItsComponentsAsTheyWere) {
    m_Lang->SetLanguageFile(
        WriteFile(QStringLiteral("partial.ini"), Ini({{"OtherForm.OKButton.Caption", "Fremd"},
                                                      {"TestForm.OKButton.Caption", ""},
                                                      {"TestForm.InfoLabel.Hint", ""}})));

    m_Lang->Translate();

    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Test Form"));
    EXPECT_EQ(m_OK->text(), QStringLiteral("OK"));
    // Read through the component, because the tool tip alone would show only the part before the
    // bar.
    EXPECT_EQ(m_OKComponent->Text(TTextProperty::Hint), QStringLiteral("Accept|Accepts the input"));
    EXPECT_EQ(m_Info->text(), QStringLiteral("Info"));
    EXPECT_EQ(m_Copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(m_Paste->text(), QStringLiteral("Paste"));
    EXPECT_EQ(m_EditLabel->text(), QStringLiteral("Name:"));
    EXPECT_EQ(m_FrameButton->text(), QStringLiteral("Frame OK"));
}

TEST_F(LangTest, MissingFileCountsAsNotLoaded) {
    std::vector<QString> events;
    m_Lang->OnBeforeTranslation = [&](QObject *) { events.emplace_back("before"); };
    m_Lang->OnAfterTranslation = [&](QObject *) { events.emplace_back("after"); };
    // A good file is loaded first, so that the loop proves a failed load drops the old
    // translations, messages and character set instead of keeping them.
    const QString loaded = WriteFile(QStringLiteral("de.ini"),
                                     Ini({{"TestForm.Caption", "Testformular"}}, {{"Connected", "Verbunden"}},
                                         QStringLiteral("Character Set=128")));
    m_Lang->SetLanguageFile(loaded);
    ASSERT_TRUE(m_Lang->Loaded());

    // Three ways to fail: no such file, an empty path, and a path that is a folder. LanguageFile
    // must still return the path that was set.
    for (const QString &path : {Path(QStringLiteral("missing.ini")), QString(), m_Dir.path()}) {
        m_Lang->SetLanguageFile(path);
        EXPECT_FALSE(m_Lang->Loaded()) << path.toStdString();
        EXPECT_EQ(m_Lang->LanguageFile(), path);
        m_Lang->Translate();
        EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Test Form"));
        EXPECT_EQ(m_OK->text(), QStringLiteral("OK"));
        EXPECT_EQ(m_Copy->text(), QStringLiteral("Copy"));
        EXPECT_EQ(m_Lang->TranslateUserMessage(QStringLiteral("Connected")), QStringLiteral("Connected"));
        EXPECT_EQ(m_Lang->GetCharacterSet(), 0);
    }
    // Translate without a loaded file must return before raising even the first event.
    EXPECT_TRUE(events.empty());
}

TEST_F(LangTest, FileIsReadOnceWhenSet) {
    const QString path =
        WriteFile(QStringLiteral("de.ini"), Ini({{"TestForm.OKButton.Caption", "Annehmen"}}));
    m_Lang->SetLanguageFile(path);
    WriteFile(QStringLiteral("de.ini"), Ini({{"TestForm.OKButton.Caption", "Später"}}));

    m_Lang->Translate();
    EXPECT_EQ(m_OK->text(), QStringLiteral("Annehmen"));
    // Setting the same path again has to read the file anew; a setter that skipped an unchanged
    // path would still give "Annehmen".
    m_Lang->SetLanguageFile(path);
    m_Lang->Translate();
    EXPECT_EQ(m_OK->text(), QStringLiteral("Später"));
}

TEST_F(LangTest, RaisesTheEventsInOrderAndTakesTheHandlersValue) {
    m_Lang->SetLanguageFile(WriteFile(QStringLiteral("de.ini"), Ini(FullTranslations)));
    std::vector<QString> events;
    m_Lang->OnBeforeTranslation = [&](QObject *sender) {
        EXPECT_EQ(sender, m_Lang);
        EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Test Form"));
        events.emplace_back("before");
    };
    // newValue is a reference, so the handler can replace the text that is about to be set. The
    // entry is recorded before the change, which is why the log has "Annehmen" while the button
    // ends up with "Annehmen!".
    m_Lang->OnTranslate = [&](QObject *sender, TComponent *component, const QString &property,
                              const QString &oldValue, QString &newValue) {
        EXPECT_EQ(sender, m_Lang);
        events.push_back(component->Name() + QLatin1Char('.') + property + QLatin1Char(':') + oldValue +
                         QLatin1Char('>') + newValue);
        if (component == m_OKComponent && property == QStringLiteral("Caption"))
            newValue += QLatin1Char('!');
    };
    m_Lang->OnAfterTranslation = [&](QObject *sender) {
        EXPECT_EQ(sender, m_Lang);
        EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Testformular"));
        events.emplace_back("after");
    };

    m_Lang->Translate();

    // The form's title, the menu items and the edit's label are translated without an OnTranslate
    // call, so they are absent here. An empty old value leaves nothing between the colon and the
    // angle bracket.
    const std::vector<QString> expected = {
        QStringLiteral("before"),
        QStringLiteral("OKButton.Caption:OK>Annehmen"),
        QStringLiteral("OKButton.Hint:Accept|Accepts the input>Annehmen|Nimmt die Eingabe an"),
        QStringLiteral("InfoLabel.Caption:Info><b>Hinweis</b>"),
        QStringLiteral("NameEdit.Hint:>Ihr Name"),
        QStringLiteral("Frame1.Hint:>Rahmen"),
        QStringLiteral("after"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(m_OK->text(), QStringLiteral("Annehmen!"));
}

// A translator owned by the frame builds its keys from the frame's name, giving
// Frame1.FrameButton.Caption with no TestForm in front. The OKButton key in the same file must
// have no effect, as that button belongs to the form.
TEST_F(LangTest, FrameIsTranslatedByItsOwnTranslator) {
    const QString path =
        WriteFile(QStringLiteral("de.ini"), Ini({{"Frame1.FrameButton.Caption", "Rahmen-OK"},
                                                 {"Frame1.FrameButton.Hint", "Im Rahmen"},
                                                 {"TestForm.OKButton.Caption", "Annehmen"}}));
    auto *frameLang = new TLanguage(m_FrameComponent);
    frameLang->SetLanguageFile(path);

    frameLang->Translate();

    EXPECT_EQ(m_FrameButton->text(), QStringLiteral("Rahmen-OK"));
    EXPECT_EQ(m_FrameButton->toolTip(), QStringLiteral("Im Rahmen"));
    EXPECT_EQ(m_OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Test Form"));
}

// Both forms are registered with the application under one name and share the same keys, so the
// translator must work from its owner and not look a form up by name.
TEST_F(LangTest, FormsOfTheSameNameTranslateOnlyThemselves) {
    QWidget other;
    auto *otherSelf = new TComponent(TComponent::Application(), QStringLiteral("TestForm"), &other);
    auto *otherOK = new QPushButton(QStringLiteral("OK"), &other);
    new TComponent(otherSelf, QStringLiteral("OKButton"), otherOK);
    auto *otherLang = new TLanguage(otherSelf);
    otherLang->SetLanguageFile(
        WriteFile(QStringLiteral("de.ini"), Ini({{"TestForm.OKButton.Caption", "Annehmen"}})));

    otherLang->Translate();

    EXPECT_EQ(otherOK->text(), QStringLiteral("Annehmen"));
    EXPECT_EQ(m_OK->text(), QStringLiteral("OK"));
}

TEST_F(LangTest, SeparatorCutsTranslatedProperties) {
    // Separator is what gets set, with null meaning that the setter is not called, and Stored is
    // what the getter must then return. Value is the text in the file and Shown the caption after
    // the cut.
    struct Case {
        const char *Separator;
        const char *Stored;
        const char *Value;
        const char *Shown;
    };
    // An unset separator cuts nothing. Setting a blank or empty one stores a comma, so
    // "Eins,Zwei,Drei" becomes "Eins". A longer separator must match as a whole: "A:B::C" is cut
    // at the double colon and keeps its single one, giving "A:B".
    const Case cases[] = {{nullptr, "", "Eins;Zwei", "Eins;Zwei"},
                          {";", ";", "Eins;Zwei", "Eins"},
                          {";", ";", "Eins", "Eins"},
                          {"  ", ",", "Eins,Zwei,Drei", "Eins"},
                          {"", ",", "Eins,Zwei", "Eins"},
                          {"::", "::", "A:B::C", "A:B"}};
    for (const Case &c : cases) {
        // A new translator per case starts with no separator, so the first case sees the default
        // and no case inherits the setting of the one before.
        auto *lang = new TLanguage(m_Self);
        if (c.Separator)
            lang->SetSeparator(QString::fromUtf8(c.Separator));
        EXPECT_EQ(lang->Separator(), QString::fromUtf8(c.Stored));
        lang->SetLanguageFile(WriteFile(QStringLiteral("sep.ini"),
                                        Ini({{"TestForm.OKButton.Caption", QString::fromUtf8(c.Value)},
                                             {"TestForm.PopupMenu1.CopyItem.Caption", "K,o;p"}})));
        lang->Translate();
        EXPECT_EQ(m_OK->text(), QString::fromUtf8(c.Shown)) << c.Value;
        EXPECT_EQ(m_Copy->text(), QStringLiteral("K,o;p")); // pop-up items are set as they are
        delete lang;
    }
}

TEST_F(LangTest, TranslatesMessages) {
    m_Lang->SetLanguageFile(
        WriteFile(QStringLiteral("de.ini"),
                  Ini({}, {{"Connected", "Verbunden"}, {"Busy", ""}, {"Save Profile", "Profil speichern"}})));
    // Lookup ignores case, and keys may contain spaces. A message that is unknown, or whose
    // translation is empty like "Busy", comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Connected", "Verbunden"},       {"connected", "Verbunden"}, {"Save Profile", "Profil speichern"},
        {"Disconnected", "Disconnected"}, {"Busy", "Busy"},           {"", ""}};
    for (const auto &[message, translation] : cases)
        EXPECT_EQ(m_Lang->TranslateUserMessage(QString::fromUtf8(message)), QString::fromUtf8(translation))
            << message;
    // With neither an owner nor a file the message must still come back as it was given.
    TLanguage unloaded(nullptr);
    EXPECT_EQ(unloaded.TranslateUserMessage(QStringLiteral("Connected")), QStringLiteral("Connected"));
}

TEST_F(LangTest, ReadsTheLanguageSectionsNumbers) {
    struct Case {
        const char *Language;
        int CharacterSet;
        int CodePage;
        int LocaleId;
    };
    // Missing, empty or malformed numbers read as 0. "9x2" gives 0, not 9, so leading digits are
    // not taken by themselves. A negative value such as -1 is passed through.
    const Case cases[] = {
        {"Character Set=128\nMultibyte Code Page=932\nLocale ID=1041", 128, 932, 1041},
        {"Language=English", 0, 0, 0},
        {"Character Set=abc\nMultibyte Code Page=9x2\nLocale ID=", 0, 0, 0},
        {"Character Set=-1\nMultibyte Code Page=65001\nLocale ID=2052", -1, 65001, 2052},
    };
    for (const Case &c : cases) {
        const QString path =
            WriteFile(QStringLiteral("numbers.ini"), Ini({}, {}, QString::fromUtf8(c.Language)));
        m_Lang->SetLanguageFile(path);
        EXPECT_EQ(m_Lang->GetCharacterSet(), c.CharacterSet) << c.Language;
        EXPECT_EQ(m_Lang->CharacterSet(), c.CharacterSet) << c.Language;
        // The code page and the locale come from static functions that take a path, so they need
        // no translator; the character set comes from the file loaded into m_Lang.
        EXPECT_EQ(TLanguage::GetMultiByteCodePage(path), c.CodePage) << c.Language;
        EXPECT_EQ(TLanguage::GetLocaleID(path), c.LocaleId) << c.Language;
    }
    EXPECT_EQ(TLanguage::GetMultiByteCodePage(Path(QStringLiteral("missing.ini"))), 0);
    EXPECT_EQ(TLanguage::GetLocaleID(Path(QStringLiteral("missing.ini"))), 0);
    TLanguage unloaded(nullptr);
    EXPECT_EQ(unloaded.GetCharacterSet(), 0);
}

// Only ini files directly in the folder count. The extension matches in any case, so c.INI is
// found, while notes.txt, the directory folder.ini and the file in sub are passed over.
TEST_F(LangTest, DiscoversLanguageFilesInNameOrder) {
    const QString folder = Path(QStringLiteral("Langs"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/folder.ini")));
    WriteFile(QStringLiteral("Langs/b.ini"), Ini({}, {}, QStringLiteral("Language=Beta")));
    // Stored as UTF-16 to show that the language name is read with the file's own encoding during
    // discovery as well.
    WriteFile(QStringLiteral("Langs/A.ini"), Ini({}, {}, QStringLiteral("Language=Alpha")),
              FileEncoding::UTF16LE);
    WriteFile(QStringLiteral("Langs/c.INI"), Ini({}, {}, QStringLiteral("Language=Gamma")));
    WriteFile(QStringLiteral("Langs/none.ini"), QStringLiteral("[Translations]\n"));
    WriteFile(QStringLiteral("Langs/notes.txt"), Ini({}, {}, QStringLiteral("Language=Text")));
    WriteFile(QStringLiteral("Langs/sub/x.ini"), Ini({}, {}, QStringLiteral("Language=Deep")));

    std::vector<std::pair<QString, QString>> found;
    m_Lang->OnDiscover = [&](QObject *sender, const QString &lang, const QString &file) {
        EXPECT_EQ(sender, m_Lang);
        found.emplace_back(lang, file);
    };
    // A file without a language name is still reported, with an empty name. The last entry, empty
    // in both parts, is the call that marks the end of the search.
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Alpha"), folder + QStringLiteral("/A.ini")},
        {QStringLiteral("Beta"), folder + QStringLiteral("/b.ini")},
        {QStringLiteral("Gamma"), folder + QStringLiteral("/c.INI")},
        {QString(), folder + QStringLiteral("/none.ini")},
        {QString(), QString()},
    };
    m_Lang->DiscoverLanguageFile(folder);
    EXPECT_EQ(found, expected);
    found.clear();
    // A trailing slash must not produce doubled slashes in the reported paths.
    m_Lang->DiscoverLanguageFile(folder + QLatin1Char('/'));
    EXPECT_EQ(found, expected);

    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Langs/sub/none"))));
    // An empty folder, a missing one and an empty path each yield just the closing call, so a
    // handler can rely on receiving it.
    for (const QString &empty :
         {Path(QStringLiteral("Langs/sub/none")), Path(QStringLiteral("missing")), QString()}) {
        found.clear();
        m_Lang->DiscoverLanguageFile(empty);
        EXPECT_EQ(found, (std::vector<std::pair<QString, QString>>{{QString(), QString()}}));
    }

    m_Lang->OnDiscover = nullptr;
    m_Lang->DiscoverLanguageFile(folder); // nothing to call
}

TEST_F(LangTest, CreatedLanguageFileReadsBack) {
    const QString path = Path(QStringLiteral("created.ini"));
    // The file does not exist yet, so nothing is loaded, but the path is kept and
    // CreateLanguageFile writes there.
    m_Lang->SetLanguageFile(path);
    // Empties the label so that the test can check below that a component's empty caption is left
    // out of the file.
    m_Info->setText(QString());
    m_Lang->CreateLanguageFile(QStringLiteral("English"));

    const TMemIniFile ini(path);
    ASSERT_TRUE(ini.Loaded());
    const QString t = QStringLiteral("Translations");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), {}),
              QStringLiteral("English"));
    const std::pair<const char *, const char *> written[] = {
        {"TestForm.Caption", "Test Form"},
        {"TestForm.OKButton.Caption", "OK"},
        {"TestForm.OKButton.Hint", "Accept|Accepts the input"},
        {"TestForm.PopupMenu1.CopyItem.Caption", "Copy"},
        {"TestForm.PopupMenu1.PasteItem.Caption", "Paste"},
        {"TestForm.NameEdit.EditLabel.Caption", "Name:"},
    };
    // The default "(none)" tells a missing key from one that is stored with an empty value.
    for (const auto &[key, value] : written)
        EXPECT_EQ(ini.ReadString(t, QString::fromUtf8(key), QStringLiteral("(none)")),
                  QString::fromUtf8(value))
            << key;
    // Absent are empty captions and hints, the translator itself, which is a component of the form
    // too, and the button that belongs to the frame.
    for (const char *key : {"TestForm.InfoLabel.Caption", "TestForm.NameEdit.Hint", "TestForm.Frame1.Hint",
                            "TestForm.Lang.Caption", "Frame1.FrameButton.Caption"})
        EXPECT_FALSE(ini.ValueExists(t, QString::fromUtf8(key))) << key;

    // Overwrites the texts so that the checks after Translate can pass only with values from the
    // file.
    m_Form->setWindowTitle(QStringLiteral("x"));
    m_OK->setText(QStringLiteral("x"));
    m_OKComponent->SetText(TTextProperty::Hint, QStringLiteral("x"));
    m_Copy->setText(QStringLiteral("x"));
    m_EditLabel->setText(QStringLiteral("x"));
    // Needed although the path is unchanged: the first call found no file, and writing one is
    // followed here by an explicit load.
    m_Lang->SetLanguageFile(path);
    m_Lang->Translate();
    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Test Form"));
    EXPECT_EQ(m_OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(m_OKComponent->Text(TTextProperty::Hint), QStringLiteral("Accept|Accepts the input"));
    EXPECT_EQ(m_Copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(m_EditLabel->text(), QStringLiteral("Name:"));

    // The form's caption is written even when empty.
    m_Form->setWindowTitle(QString());
    m_Lang->CreateLanguageFile(QStringLiteral("English"));
    const TMemIniFile again(path);
    EXPECT_TRUE(again.ValueExists(t, QStringLiteral("TestForm.Caption")));
    EXPECT_EQ(again.ReadString(t, QStringLiteral("TestForm.Caption"), QStringLiteral("(none)")), QString());
    // Read back, the empty value empties the caption again: only a missing key keeps it.
    m_Form->setWindowTitle(QStringLiteral("x"));
    m_Lang->SetLanguageFile(path);
    m_Lang->Translate();
    EXPECT_EQ(m_Form->windowTitle(), QString());
}

class LangEncoding : public LangTest, public ::testing::WithParamInterface<FileEncoding> {};

// Puts non-ASCII text into a caption, a message and the language name, so that loading and
// discovery are both checked for each encoding.
TEST_P(LangEncoding, ReadsFilesInTheirEncoding) {
    const QString path = WriteFile(QStringLiteral("jp.ini"),
                                   Ini({{"TestForm.OKButton.Caption", "了解"}, {"TestForm.Caption", "Ärger"}},
                                       {{"Connected", "接続済み"}}, QStringLiteral("Language=日本語")),
                                   GetParam());
    m_Lang->SetLanguageFile(path);
    m_Lang->Translate();
    EXPECT_EQ(m_OK->text(), QStringLiteral("了解"));
    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Ärger"));
    EXPECT_EQ(m_Lang->TranslateUserMessage(QStringLiteral("Connected")), QStringLiteral("接続済み"));

    QString name;
    m_Lang->OnDiscover = [&](QObject *, const QString &lang, const QString &file) {
        // The closing call has an empty file and an empty name; without this test it would wipe
        // the name just found.
        if (!file.isEmpty())
            name = lang;
    };
    m_Lang->DiscoverLanguageFile(m_Dir.path());
    EXPECT_EQ(name, QStringLiteral("日本語"));
}

// The array must follow the order of FileEncoding, and a new enumerator needs an entry here, or
// the index runs past the end. The names also serve as test name suffixes.
const char *EncodingName(FileEncoding encoding) {
    const char *names[] = {"UTF8", "UTF8BOM", "UTF16LE", "UTF16BE"};
    return names[static_cast<int>(encoding)];
}

void PrintTo(FileEncoding encoding, std::ostream *os) {
    *os << EncodingName(encoding);
}

std::string EncodingTestName(const ::testing::TestParamInfo<FileEncoding> &info) {
    return EncodingName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LangEncoding,
                         ::testing::Values(FileEncoding::UTF8, FileEncoding::UTF8BOM, FileEncoding::UTF16LE,
                                           FileEncoding::UTF16BE),
                         EncodingTestName);

// Starts from the defaults, an empty list and an empty separator, then checks that the names set
// come back in the same order.
TEST_F(LangTest, KeepsItsPropertiesList) {
    EXPECT_EQ(m_Lang->Properties().Count(), 0);
    EXPECT_EQ(m_Lang->Separator(), QString());
    TStringList list;
    list.Add(QStringLiteral("Caption"));
    list.Add(QStringLiteral("Hint"));
    m_Lang->SetProperties(list);
    EXPECT_EQ(m_Lang->Properties().CommaText(), QStringLiteral("Caption,Hint"));
}

} // namespace
