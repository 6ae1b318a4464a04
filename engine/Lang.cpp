/*
 * Walks the components a form owns, builds a dotted key for each text and replaces the text with
 * the entry found under that key in an ini file held in memory. SetLanguageFile must load a file
 * before Translate has any effect; CreateLanguageFile writes the same keys out, so the two must
 * build them alike. Event handlers run in the middle of the walk and may free components or change
 * the file, which is why the loop holds guarded pointers and tests m_Ini again. Discovery and the
 * static readers open files of their own and leave the loaded copy alone.
 */
#include "engine/Lang.h"

#include "platform/IniFile.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <exception>
#include <vector>

namespace {

const QString LanguageSection = QStringLiteral("Language");
const QString TranslationsSection = QStringLiteral("Translations");
const QString MessagesSection = QStringLiteral("Messages");
const QString CaptionKey = QStringLiteral("Caption");
const QString EditLabelKey = QStringLiteral("EditLabel");

// Opens the file anew for one key. An exception ends here as 0, so the caller cannot tell an
// unreadable file from a key that is absent or really 0.
int ReadLanguageInteger(const QString &fileName, const QString &key) {
    try {
        const TMemIniFile ini(fileName);
        return ini.ReadInteger(LanguageSection, key, 0);
    } catch (const std::exception &) {
        return 0;
    }
}

// An unreadable file gives an empty name instead of an exception, so discovery still reports its
// path and goes on to the next file.
QString ReadLanguageName(const QString &fileName) {
    try {
        const TMemIniFile ini(fileName);
        return ini.ReadString(LanguageSection, QStringLiteral("Language"), QString());
    } catch (const std::exception &) {
        return QString();
    }
}

// The named top-level items of a pop-up menu; separators and unnamed items have no key.
std::vector<QAction *> PopupItems(const TComponent *popup) {
    std::vector<QAction *> items;
    if (auto *menu = qobject_cast<QMenu *>(popup->Object()))
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && !item->objectName().isEmpty())
                items.push_back(item);
    return items;
}

// Owned components as they stand now: an event handler may free some of them.
std::vector<QPointer<TComponent>> OwnedComponents(const TComponent *owner) {
    // A QPointer turns null when its object is destroyed, so callers must test each entry just
    // before using it. Components added after this call are not in the list.
    std::vector<QPointer<TComponent>> components;
    components.reserve(static_cast<std::size_t>(owner->ComponentCount()));
    for (int i = 0; i < owner->ComponentCount(); ++i)
        components.emplace_back(owner->Components(i));
    return components;
}

QString Key(const QString &prefix, const QString &last) {
    return prefix + QLatin1Char('.') + last;
}

} // namespace

TLanguage::TLanguage(TComponent *owner, const QString &name) : TComponent(owner, name) {}

// Defined here because the header only declares TMemIniFile, and unique_ptr needs the complete
// type to delete it.
TLanguage::~TLanguage() = default;

void TLanguage::SetLanguageFile(const QString &fileName) {
    m_LanguageFile = fileName;
    // The old copy goes first, so a failed load leaves no file rather than the previous language.
    // The name stays set either way, and CreateLanguageFile writes to it even when nothing was
    // loaded.
    m_Ini.reset();
    if (fileName.isEmpty())
        return;
    try {
        auto ini = std::make_unique<TMemIniFile>(fileName);
        // A missing file must not count as one without translations: that would blank the captions.
        if (ini->Loaded())
            m_Ini = std::move(ini);
    } catch (const std::exception &) {
    }
}

void TLanguage::SetSeparator(const QString &separator) {
    // Trimming serves the test only: " | " is stored with its blanks and matches only with them.
    // Cutting is off until the first call, and no call can turn it off again, since an empty
    // separator becomes ",".
    m_Separator = separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

int TLanguage::GetCharacterSet() const {
    return m_Ini ? m_Ini->ReadInteger(LanguageSection, QStringLiteral("Character Set"), 0) : 0;
}

int TLanguage::GetMultiByteCodePage(const QString &sFileName) {
    return ReadLanguageInteger(sFileName, QStringLiteral("Multibyte Code Page"));
}

int TLanguage::GetLocaleID(const QString &sFileName) {
    return ReadLanguageInteger(sFileName, QStringLiteral("Locale ID"));
}

// Needs m_Ini to be set. A missing key and an empty value both come back empty; HasTranslation
// tells them apart.
QString TLanguage::TranslationValue(const QString &key) const {
    return m_Ini->ReadString(TranslationsSection, key, QString());
}

bool TLanguage::HasTranslation(const QString &key) const {
    return m_Ini->ValueExists(TranslationsSection, key);
}

void TLanguage::Translate() {
    if (!m_Ini)
        return;
    // Called through a copy, so the handler may replace or clear the event while it runs.
    if (const TLanguageEvent handler = OnBeforeTranslation)
        handler(this);
    if (TComponent *form = Owner()) {
        const QString formName = form->Name();
        // A file without the form's key keeps the caption the form set; a key with an empty value
        // still empties it, as a file written from an uncaptioned form reads back.
        const QString captionKey = Key(formName, CaptionKey);
        if (form->HasText(TTextProperty::Caption) && HasTranslation(captionKey))
            form->SetText(TTextProperty::Caption, TranslationValue(captionKey));
        for (const QPointer<TComponent> &component : OwnedComponents(form)) {
            // A handler called earlier in the loop may have freed this component or dropped the
            // file. Without a file the remaining components are passed over, and
            // OnAfterTranslation still follows.
            if (!component || !m_Ini)
                continue;
            const QString prefix = Key(formName, component->Name());
            if (component->IsPopupMenu()) {
                for (QAction *item : PopupItems(component)) {
                    // For form Main, menu Popup1 and item Open the key is
                    // Main.Popup1.Open.Caption. Item texts are set directly, without OnTranslate
                    // or the cut at the separator.
                    const QString key = Key(Key(prefix, item->objectName()), CaptionKey);
                    if (HasTranslation(key))
                        item->setText(TranslationValue(key));
                }
            }
            if (component->EditLabel()) {
                // One key serves all children that have a caption, so they all get the same text.
                const QString key = Key(Key(prefix, EditLabelKey), CaptionKey);
                for (const QPointer<TComponent> &label : OwnedComponents(component))
                    if (label && label->HasText(TTextProperty::Caption) && HasTranslation(key))
                        label->SetText(TTextProperty::Caption, TranslationValue(key));
            }
            // An empty value leaves the text alone here, unlike the form caption and the menu
            // items above. The handler raised for Caption may free the component or drop the file,
            // so both are tested again before Hint.
            for (TTextProperty property : {TTextProperty::Caption, TTextProperty::Hint}) {
                if (!component || !m_Ini)
                    break;
                const QString key = Key(prefix, TextPropertyName(property));
                TranslateProperty(key, TranslationValue(key));
            }
        }
    }
    if (const TLanguageEvent handler = OnAfterTranslation)
        handler(this);
}

// Finds the component again by name: the first part picks the form, the middle parts descend
// through owned components and the last names the property. Main.Panel1.Edit1.Hint has four parts,
// so the loop runs for i = 1 and 2 and ends on Edit1. A name that is not found ends the call
// without a change.
void TLanguage::TranslateProperty(const QString &key, const QString &value) {
    if (value.isEmpty())
        return;
    const QStringList parts = key.split(QLatin1Char('.'));
    TComponent *form = Owner();
    if (parts.size() < 2 || !form)
        return;
    // The path starts at the form's owner; the form itself is taken for its own name, so that two
    // forms of the same name never translate each other.
    TComponent *component = parts.first().compare(form->Name(), Qt::CaseInsensitive) == 0
                                ? form
                                : (form->Owner() ? form->Owner()->FindComponent(parts.first()) : nullptr);
    for (qsizetype i = 1; component && i < parts.size() - 1; ++i)
        component = component->FindComponent(parts[i]);
    // Only Caption and Hint: a language file can never set any other property.
    TTextProperty property;
    if (!component || !TextPropertyByName(parts.last(), property) || !component->HasText(property))
        return;
    // The handler sees the full value, before the cut, and may edit it or free the component; the
    // guard keeps SetProperty from using a dead pointer.
    QPointer<TComponent> target(component);
    QString newValue = value;
    if (const TLanguageNotifyEvent handler = OnTranslate)
        handler(this, component, TextPropertyName(property), component->Text(property), newValue);
    if (target)
        SetProperty(target, property, newValue);
}

void TLanguage::SetProperty(TComponent *component, TTextProperty property, QString value) {
    // With the separator "," the value "Open,Ouvrir" is cut at index 4 to "Open". A separator at
    // index 0 leaves an empty text, which is still set.
    if (!m_Separator.isEmpty()) {
        const qsizetype at = value.indexOf(m_Separator);
        if (at >= 0)
            value.truncate(at);
    }
    component->SetText(property, value);
}

QString TLanguage::TranslateUserMessage(const QString &sMessage) const {
    if (!m_Ini || sMessage.isEmpty())
        return sMessage;
    // The message is the key, so rewording it in the program loses its translation until the file
    // is changed too.
    const QString value = m_Ini->ReadString(MessagesSection, sMessage, QString());
    return value.isEmpty() ? sMessage : value;
}

void TLanguage::DiscoverLanguageFile(const QString &filePath) {
    if (!OnDiscover)
        return;
    QStringList names;
    // QDir takes an empty path as the current directory; without this test an empty folder name
    // would list that one.
    if (!filePath.isEmpty())
        names = QDir(filePath).entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                                         QDir::Name | QDir::IgnoreCase);
    const QString folder = filePath.endsWith(QLatin1Char('/')) ? filePath : filePath + QLatin1Char('/');
    for (const QString &name : names) {
        const QString path = folder + name;
        // Copied afresh for each file, so a handler that clears OnDiscover stops the reports, the
        // closing one included.
        if (const TDiscoverNotifyEvent handler = OnDiscover)
            handler(this, ReadLanguageName(path), path);
    }
    if (const TDiscoverNotifyEvent handler = OnDiscover)
        handler(this, QString(), QString());
}

void TLanguage::CreateLanguageFile(const QString &lang) {
    if (m_LanguageFile.isEmpty())
        return;
    // Works on the file, not on m_Ini: Translate keeps using the old texts until SetLanguageFile
    // loads the file again.
    TIniFile ini(m_LanguageFile);
    ini.WriteString(LanguageSection, QStringLiteral("Language"), lang);
    TComponent *form = Owner();
    if (!form)
        return;
    const QString formName = form->Name();
    // Does not go through the lambda below, which skips empty texts: an empty form caption must be
    // written to be restored as empty.
    if (form->HasText(TTextProperty::Caption))
        ini.WriteString(TranslationsSection, Key(formName, CaptionKey), form->Text(TTextProperty::Caption));
    auto write = [&ini](const QString &key, const QString &text) {
        if (!text.isEmpty())
            ini.WriteString(TranslationsSection, key, text);
    };
    for (int i = 0; i < form->ComponentCount(); ++i) {
        const TComponent *component = form->Components(i);
        const QString prefix = Key(formName, component->Name());
        if (component->IsPopupMenu())
            for (QAction *item : PopupItems(component))
                write(Key(Key(prefix, item->objectName()), CaptionKey), item->text());
        // The children share one key, so the file keeps the last caption that is not empty.
        if (component->EditLabel())
            for (int j = 0; j < component->ComponentCount(); ++j)
                write(Key(Key(prefix, EditLabelKey), CaptionKey),
                      component->Components(j)->Text(TTextProperty::Caption));
        for (TTextProperty property : {TTextProperty::Caption, TTextProperty::Hint})
            write(Key(prefix, TextPropertyName(property)), component->Text(property));
    }
}
