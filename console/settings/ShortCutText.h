#pragma once
// Keyboard shortcuts in their 16-bit form, as profiles store them: the virtual-key code
// in the low byte, 0x2000 for Shift, 0x4000 for Ctrl, 0x8000 for Alt; 0 is no shortcut. One
// conversion turns them into the operator's texts ("Ctrl+A", "Shift+Ctrl+F10", "Enter") and into Qt
// key combinations, so that a value read from a profile, the text a chooser shows and the key the
// application's shortcut hook sees always agree.
#include <QKeyCombination>
#include <QKeySequence>
#include <QString>
#include <cstdint>

using TShortCut = uint16_t;

// Modifier bits of a shortcut.
enum TShortCutShift : uint16_t {
    scShift = 0x2000,
    scCtrl = 0x4000,
    scAlt = 0x8000,
};
constexpr uint16_t ShortCutShiftMask = scShift | scCtrl | scAlt;

// Virtual-key codes of the keys the console names.
namespace vk {
constexpr uint8_t Back = 0x08;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t Return = 0x0D;
constexpr uint8_t Pause = 0x13;
constexpr uint8_t Escape = 0x1B;
constexpr uint8_t Space = 0x20;
constexpr uint8_t Prior = 0x21;
constexpr uint8_t Next = 0x22;
constexpr uint8_t End = 0x23;
constexpr uint8_t Home = 0x24;
constexpr uint8_t Left = 0x25;
constexpr uint8_t Up = 0x26;
constexpr uint8_t Right = 0x27;
constexpr uint8_t Down = 0x28;
constexpr uint8_t Insert = 0x2D;
constexpr uint8_t Delete = 0x2E;
constexpr uint8_t Numpad0 = 0x60;
constexpr uint8_t Multiply = 0x6A;
constexpr uint8_t Add = 0x6B;
constexpr uint8_t Subtract = 0x6D;
constexpr uint8_t Decimal = 0x6E;
constexpr uint8_t Divide = 0x6F;
constexpr uint8_t F1 = 0x70;
constexpr uint8_t F24 = 0x87;
// Letters and digits are their own upper-case character codes.
constexpr uint8_t Letter(char c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t F(int n) {
    return static_cast<uint8_t>(F1 + n - 1);
}
} // namespace vk

// The 16-bit shortcut of a key and its modifier bits.
constexpr TShortCut ShortCut(uint8_t key, uint16_t shift = 0) {
    return static_cast<TShortCut>(key | (shift & ShortCutShiftMask));
}

// "Shift+", "Ctrl+" and "Alt+" in that order, then the key's name; empty for 0, for a key without a
// name and for a value with bits outside the key byte and the three modifiers (such a value acts on
// no key either).
QString ShortCutToText(TShortCut shortCut);
// The reverse: modifiers in any order, each at most once, names without regard to case; 0 for an
// empty or unrecognised text.
TShortCut TextToShortCut(const QString &text);

// The Qt key of a shortcut (the keypad's keys with the keypad modifier); Qt::Key_unknown for 0 and
// for values no key makes.
QKeyCombination ShortCutToKeyCombination(TShortCut shortCut);
// A key the operator pressed as a shortcut; 0 for keys without a virtual-key code here, for a lone
// modifier and for the Meta modifier, which the form has no bit for.
TShortCut KeyCombinationToShortCut(QKeyCombination key);
// As above for a sequence of exactly one key; an empty sequence for none.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
TShortCut KeySequenceToShortCut(const QKeySequence &sequence);
