/*
 * Converts shortcuts to and from text and Qt key combinations. Each conversion splits the value
 * into its low byte, the key, and its high bits, the modifiers, translates the halves separately
 * and joins them again. KeyToText is the single source of key names, and TextToKey searches
 * through it; the Qt directions share QtKeys in the same way. A half that cannot be translated
 * voids the whole result, so callers get an empty text, 0 or Qt::Key_unknown and never a modifier
 * without its key.
 */
#include "console/settings/ShortCutText.h"

#include <array>

namespace {

struct KeyName {
    uint8_t Key;
    const char *Name;
};

// Named keys other than letters, digits and function keys. Pause has no name of its own here: the
// key mapping gives it one as an extra shortcut.
constexpr auto NamedKeys = std::to_array<KeyName>({
    {vk::Back, "BkSp"},   {vk::Tab, "Tab"},        {vk::Return, "Enter"},  {vk::Escape, "Esc"},
    {vk::Space, "Space"}, {vk::Prior, "PgUp"},     {vk::Next, "PgDn"},     {vk::End, "End"},
    {vk::Home, "Home"},   {vk::Left, "Left"},      {vk::Up, "Up"},         {vk::Right, "Right"},
    {vk::Down, "Down"},   {vk::Insert, "Ins"},     {vk::Delete, "Del"},    {vk::Multiply, "Num *"},
    {vk::Add, "Num +"},   {vk::Subtract, "Num -"}, {vk::Decimal, "Num ."}, {vk::Divide, "Num /"},
});

struct ShiftName {
    uint16_t Bit;
    QLatin1String Prefix;
};

// The order here is the order in which prefixes are written: 0x6041 becomes "Shift+Ctrl+A".
// Reading accepts them in any order.
constexpr auto ShiftNames = std::to_array<ShiftName>({
    {scShift, QLatin1String("Shift+")},
    {scCtrl, QLatin1String("Ctrl+")},
    {scAlt, QLatin1String("Alt+")},
});

// The ranges do not overlap, so the order of the tests is free. F keys are counted from F1: 0x79 -
// 0x70 + 1 gives "F10". A code without a name gives an empty text, which callers take as "not a
// key".
QString KeyToText(uint8_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= vk::F1 && key <= vk::F24)
        return QStringLiteral("F%1").arg(key - vk::F1 + 1);
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9)
        return QStringLiteral("Num %1").arg(key - vk::Numpad0);
    for (const KeyName &k : NamedKeys)
        if (k.Key == key)
            return QString::fromLatin1(k.Name);
    return {};
}

// 0 when the text names no key.
uint8_t TextToKey(QStringView text) {
    if (text.isEmpty())
        return 0;
    if (text.size() == 1) {
        const char16_t c = QChar::toUpper(text[0].unicode());
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            return static_cast<uint8_t>(c);
        // Every key name other than a letter or digit has at least two characters, so the search
        // below could not match either.
        return 0;
    }
    // Names are few: compare against each key's own text, so both directions share one table.
    for (int key = 1; key <= 0xFF; ++key) {
        const QString name = KeyToText(static_cast<uint8_t>(key));
        if (!name.isEmpty() && text.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<uint8_t>(key);
    }
    return 0;
}

struct QtKey {
    uint8_t Key;
    Qt::Key Qt;
    // Set where the Qt code alone is ambiguous: Qt::Key_Plus means vk::Add only together with the
    // keypad modifier.
    bool Keypad;
};

// Read in both directions. Pause belongs here although KeyToText has no name for it, so it
// converts to and from Qt but not to text.
constexpr auto QtKeys = std::to_array<QtKey>({
    {vk::Back, Qt::Key_Backspace, false},   {vk::Tab, Qt::Key_Tab, false},
    {vk::Return, Qt::Key_Return, false},    {vk::Pause, Qt::Key_Pause, false},
    {vk::Escape, Qt::Key_Escape, false},    {vk::Space, Qt::Key_Space, false},
    {vk::Prior, Qt::Key_PageUp, false},     {vk::Next, Qt::Key_PageDown, false},
    {vk::End, Qt::Key_End, false},          {vk::Home, Qt::Key_Home, false},
    {vk::Left, Qt::Key_Left, false},        {vk::Up, Qt::Key_Up, false},
    {vk::Right, Qt::Key_Right, false},      {vk::Down, Qt::Key_Down, false},
    {vk::Insert, Qt::Key_Insert, false},    {vk::Delete, Qt::Key_Delete, false},
    {vk::Multiply, Qt::Key_Asterisk, true}, {vk::Add, Qt::Key_Plus, true},
    {vk::Subtract, Qt::Key_Minus, true},    {vk::Decimal, Qt::Key_Period, true},
    {vk::Divide, Qt::Key_Slash, true},
});

// Tests the bits 0x1F00, which belong neither to the key nor to a modifier: 0x2041 passes, 0x0141
// is stray.
bool HasStrayBits(TShortCut shortCut) {
    return (shortCut & 0xFF00 & ~ShortCutShiftMask) != 0;
}

} // namespace

QString ShortCutToText(TShortCut shortCut) {
    if (HasStrayBits(shortCut))
        return {};
    const QString name = KeyToText(static_cast<uint8_t>(shortCut & 0xFF));
    // Checked before any prefix is written, so a value of modifiers only, such as 0x2000, gives an
    // empty text and not "Shift+".
    if (name.isEmpty())
        return {};
    QString text;
    for (const ShiftName &s : ShiftNames)
        if (shortCut & s.Bit)
            text += s.Prefix;
    return text + name;
}

// Strips prefixes in repeated passes until one pass finds none. For "Ctrl+Shift+A" the first pass
// takes "Ctrl+", because Shift was tried before it, the second takes "Shift+", and the third ends
// the loop with "A" left.
TShortCut TextToShortCut(const QString &text) {
    QStringView rest(text);
    uint16_t shift = 0;
    for (bool found = true; found;) {
        found = false;
        for (const ShiftName &s : ShiftNames) {
            // "Num +" and the like end in "+": a prefix must leave a key name behind it.
            if (rest.size() > s.Prefix.size() && rest.startsWith(s.Prefix, Qt::CaseInsensitive)) {
                // A modifier named twice, as in "Ctrl+Ctrl+A", makes the whole text invalid.
                if (shift & s.Bit)
                    return 0;
                shift |= s.Bit;
                rest = rest.mid(s.Prefix.size());
                found = true;
            }
        }
    }
    const uint8_t key = TextToKey(rest);
    // Without a key the collected modifiers are dropped, so the result is 0 and not a bare
    // modifier value.
    return key ? ShortCut(key, shift) : 0;
}

QKeyCombination ShortCutToKeyCombination(TShortCut shortCut) {
    if (HasStrayBits(shortCut))
        return QKeyCombination(Qt::Key_unknown);
    const uint8_t key = static_cast<uint8_t>(shortCut & 0xFF);
    Qt::Key qtKey = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        // Qt's codes for digits and capital letters equal their character codes, as the
        // virtual-key codes do, so a cast is enough.
        qtKey = static_cast<Qt::Key>(key);
    } else if (key >= vk::F1 && key <= vk::F24) {
        qtKey = static_cast<Qt::Key>(Qt::Key_F1 + (key - vk::F1));
    } else if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) {
        // Qt has no separate keypad digits: 0x65 becomes Qt::Key_5 plus the keypad modifier, which
        // is all that tells it from the main 5.
        qtKey = static_cast<Qt::Key>(Qt::Key_0 + (key - vk::Numpad0));
        modifiers |= Qt::KeypadModifier;
    } else {
        for (const QtKey &k : QtKeys)
            if (k.Key == key) {
                // Each key code stands in the table once, so running on after a match changes
                // nothing.
                qtKey = k.Qt;
                if (k.Keypad)
                    modifiers |= Qt::KeypadModifier;
            }
    }
    // Leaves before modifiers are added, so an unknown key comes back bare.
    if (qtKey == Qt::Key_unknown)
        return QKeyCombination(Qt::Key_unknown);
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, qtKey);
}

TShortCut KeyCombinationToShortCut(QKeyCombination combination) {
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::MetaModifier)
        return 0;
    const bool keypad = modifiers & Qt::KeypadModifier;
    Qt::Key qtKey = combination.key();
    // Qt reports Shift+Tab as a key of its own, and the keypad's Enter apart from the main one.
    if (qtKey == Qt::Key_Backtab)
        qtKey = Qt::Key_Tab;
    else if (qtKey == Qt::Key_Enter)
        qtKey = Qt::Key_Return;
    uint8_t key = 0;
    // Digits depend on the keypad modifier: Qt::Key_5 gives 0x65 with it and 0x35 without.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        key = static_cast<uint8_t>(keypad ? vk::Numpad0 + (qtKey - Qt::Key_0) : qtKey);
    else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        key = static_cast<uint8_t>(qtKey);
    else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        key = static_cast<uint8_t>(vk::F1 + (qtKey - Qt::Key_F1));
    else
        for (const QtKey &k : QtKeys)
            // Keys like Home also come from the keypad with Num Lock off: the same key then. The
            // keypad's arithmetic keys are keys of their own; the main keyboard's differ by layout.
            if (k.Qt == qtKey && (!k.Keypad || keypad))
                key = k.Key;
    // Lone modifier keys end here too, since neither the ranges nor the table contain them.
    if (!key)
        return 0;
    uint16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= scShift;
    if (modifiers & Qt::ControlModifier)
        shift |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= scAlt;
    return ShortCut(key, shift);
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    const QKeyCombination combination = ShortCutToKeyCombination(shortCut);
    // An unknown key must become an empty sequence, not a sequence of one unusable key.
    if (combination.key() == Qt::Key_unknown)
        return {};
    return QKeySequence(combination);
}

TShortCut KeySequenceToShortCut(const QKeySequence &sequence) {
    // A shortcut holds a single key, so a sequence of several chords has no 16-bit form.
    if (sequence.count() != 1)
        return 0;
    return KeyCombinationToShortCut(sequence[0]);
}
