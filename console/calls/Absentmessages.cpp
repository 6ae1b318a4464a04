/*
 * Turns an absence type and the user's own text into one display line. Phrases are looked up by
 * type as English keys and translated on each request, and a single shared object, created on the
 * first call of GetAbsentMessages, holds the latest phrase for each type.
 */
#include "console/calls/Absentmessages.h"

#include "console/Localeutil.h"

#include <memory>

namespace {

// The English phrases, the translators' keys; types 0 and 11 have none.
constexpr const char *Phrases[TAbsentMessages::TypeCount] = {
    "",
    "On vacation til",
    "Will be back",
    "At lunch until",
    "Meeting until",
    "Please call",
    "Dont disturb til",
    "With visitor until",
    "With cust. til",
    "Back soon",
    "Back tomorrow",
    "",
};

} // namespace

TAbsentMessages::TAbsentMessages() {
    for (int type = 0; type < TypeCount; ++type)
        m_Texts[static_cast<std::size_t>(type)] = Phrase(type);
}

QString TAbsentMessages::Phrase(int type) {
    // Indexes the table unchecked, so callers pass 0 to 11; FormatAbsentText tests the range
    // first.
    const QString english = QString::fromLatin1(Phrases[type]);
    return english.isEmpty() ? QString() : TranslateMessage(english) + QLatin1Char(' ');
}

QString TAbsentMessages::FormatAbsentText(bool enabled, int type, const QString &text) {
    if (!enabled || type < 0 || type >= TypeCount)
        return {};
    QString &stored = m_Texts[static_cast<std::size_t>(type)];
    // Untranslated, type 3 with the text 13:00 gives "At lunch until 13:00".
    stored = Phrase(type);
    return stored + text;
}

TAbsentMessages *GetAbsentMessages() {
    static const std::unique_ptr<TAbsentMessages> messages = std::make_unique<TAbsentMessages>();
    return messages.get();
}
