#pragma once
// The phone system's twelve absence-message types as display text: each a translated phrase and a
// blank, before the user's own text. Types 0 and 11 have no phrase. One object for the run.
#include <QString>

#include <array>

class TAbsentMessages {
public:
    static constexpr int TypeCount = 12;

    TAbsentMessages();

    // The phrase of the type (translated again, so that a change of language shows) followed by
    // the text; types 0 and 11 the text alone; disabled or a type outside 0..11 empty text.
    QString FormatAbsentText(bool enabled, int type, const QString &text);

private:
    static QString Phrase(int type);
    std::array<QString, TypeCount> m_Texts;
};

// The program's absence messages, built on first use and freed at program end.
TAbsentMessages *GetAbsentMessages();
