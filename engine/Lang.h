#pragma once
// The translator that the console's forms carry: it sets the captions and hints of the form that
// owns it from a language file, and translates single messages with the English text as the key.
//
// Language file (ini): section "Language" with "Language" (display name), "Character Set",
// "Multibyte Code Page" and "Locale ID"; section "Translations" with keys form.Caption,
// form.component.Caption, form.component.Hint, form.popup.item.Caption and
// form.component.EditLabel.Caption; section "Messages" with English text = translation.
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QString>
#include <functional>
#include <memory>

class TMemIniFile;

using TLanguageEvent = std::function<void(QObject *sender)>;
// Raised before a Caption or Hint is set; the handler may change newValue.
using TLanguageNotifyEvent =
    std::function<void(QObject *sender, TComponent *component, const QString &propertyName,
                       const QString &oldValue, QString &newValue)>;
// One call per language file found, then one with both texts empty.
using TDiscoverNotifyEvent =
    std::function<void(QObject *sender, const QString &lang, const QString &langFile)>;

class TLanguage : public TComponent {
    Q_OBJECT
public:
    explicit TLanguage(TComponent *owner, const QString &name = QString());
    ~TLanguage() override;

    QString LanguageFile() const { return m_LanguageFile; }
    // Loads the whole file into memory; later lookups read that copy. A file that is missing or
    // cannot be read leaves the translator without a file.
    void SetLanguageFile(const QString &fileName);
    bool Loaded() const { return m_Ini != nullptr; }

    // Kept as set; translation does not use it.
    TStringList &Properties() { return m_Properties; }
    void SetProperties(const TStringList &properties) { m_Properties.Assign(properties); }

    // A translated text is cut at the first separator in it when the separator is not empty.
    QString Separator() const { return m_Separator; }
    // A text that is empty after trimming blanks stores ",".
    void SetSeparator(const QString &separator);

    // "Character Set" of the loaded file; 0 without a file, without the key or when not a number.
    int GetCharacterSet() const;
    int CharacterSet() const { return GetCharacterSet(); }

    // Translates the owner form; does nothing without a loaded file. A text whose key the file does
    // not have stays as the form set it.
    void Translate();
    // The message's value in section "Messages", or the message itself when there is none (no
    // file, no key, or an empty value).
    QString TranslateUserMessage(const QString &sMessage) const;
    // Reports each "*.ini" directly in the folder, in name order, through OnDiscover.
    void DiscoverLanguageFile(const QString &filePath);
    // Writes the owner form's current texts into the file named by LanguageFile, key by key; a file
    // that cannot be written throws std::runtime_error, as the ini file does.
    void CreateLanguageFile(const QString &lang);

    // Read straight from the named file; 0 when missing or not a number.
    static int GetMultiByteCodePage(const QString &sFileName);
    static int GetLocaleID(const QString &sFileName);

    TLanguageEvent OnBeforeTranslation;
    TLanguageEvent OnAfterTranslation;
    TLanguageNotifyEvent OnTranslate;
    TDiscoverNotifyEvent OnDiscover;

private:
    QString TranslationValue(const QString &key) const;
    bool HasTranslation(const QString &key) const;
    void TranslateProperty(const QString &key, const QString &value);
    void SetProperty(TComponent *component, TTextProperty property, QString value);

    QString m_LanguageFile;
    std::unique_ptr<TMemIniFile> m_Ini;
    TStringList m_Properties;
    QString m_Separator;
};
