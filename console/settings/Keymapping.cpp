/*
 * Holds the actions that can have a keyboard shortcut, grouped in categories, and the list of
 * shortcuts to choose from. An item has a default, a saved and a current shortcut: edits change
 * the current one, Commit copies it to the saved one, and Save writes only the saved one to the
 * profile. GetCategory turns a category number into an array, and the searches, loading and saving
 * are built on it. The category All has no array of its own; it stands for the other categories
 * joined in number order, and Locate turns a position in that joined list back into category and
 * index.
 */
#include "console/settings/Keymapping.h"

#include "console/Localeutil.h"
#include "console/settings/SectionValues.h"

#include <utility>

namespace {

// Has to be constexpr, as MakeSelectable calls it while the table is built at compile time.
constexpr TShortCut Key(char c, uint16_t shift = 0) {
    return ShortCut(vk::Letter(c), shift);
}
constexpr TShortCut FKey(int n, uint16_t shift = 0) {
    return ShortCut(vk::F(n), shift);
}

constexpr uint16_t CtrlAlt = scCtrl | scAlt;
constexpr uint16_t ShiftCtrl = scShift | scCtrl;

// Pause has no text of the common conversion; it is the hot key that restores the window.
const std::array<TExtraShortCut, 1> &ExtraTable() {
    // A local static is built at the first call, so the table is ready even for a caller that runs
    // while other globals are being set up.
    static const std::array<TExtraShortCut, 1> table{{{ShortCut(vk::Pause), QStringLiteral("Pause")}}};
    return table;
}

// The entries come to 134: the empty one, 52 letters, 11 plain and 48 modified function keys, 12
// for Insert to End, and 10 others. A new entry therefore needs a higher SelectableCount as well.
constexpr std::array<TShortCut, TKeyMapping::SelectableCount> MakeSelectable() {
    std::array<TShortCut, TKeyMapping::SelectableCount> t{};
    std::size_t n = 0;
    t[n++] = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        t[n++] = Key(c, scCtrl);
    for (char c = 'A'; c <= 'Z'; ++c)
        t[n++] = Key(c, CtrlAlt);
    // Plain F1 stays with help.
    for (int f = 2; f <= 12; ++f)
        t[n++] = FKey(f);
    // The casts give the braced list a single element type, without which it could not be deduced;
    // ShiftCtrl has that type already.
    for (const uint16_t shift : {uint16_t(scAlt), uint16_t(scCtrl), uint16_t(scShift), ShiftCtrl})
        for (int f = 1; f <= 12; ++f)
            t[n++] = FKey(f, shift);
    t[n++] = ShortCut(vk::Return);
    for (const uint8_t key : {vk::Insert, vk::Delete, vk::Home, vk::End}) {
        t[n++] = ShortCut(key);
        t[n++] = ShortCut(key, scShift);
        t[n++] = ShortCut(key, scCtrl);
    }
    t[n++] = ShortCut(vk::Back);
    t[n++] = ShortCut(vk::Back, scAlt);
    t[n++] = ShortCut(vk::Back, scShift | scAlt);
    t[n++] = ShortCut(vk::Add);
    t[n++] = ShortCut(vk::Subtract);
    t[n++] = ShortCut(vk::Multiply);
    t[n++] = ShortCut(vk::Divide);
    t[n++] = ShortCut(vk::Return, scShift);
    t[n++] = ShortCut(vk::Escape);
    // A count that does not match the table fails the build here.
    if (n != t.size())
        throw "selectable shortcut table size";
    return t;
}

constexpr std::array<TShortCut, TKeyMapping::SelectableCount> Selectable = MakeSelectable();

// The text is both the description and the key of the profile line. Rewording it makes Load miss
// the line stored under the old text and fall back to the default.
TKeyMappingItem Action(const char *description, TShortCut shortCut) {
    const QString text = QString::fromLatin1(description);
    return {text, text, shortCut};
}

// Keeps the profile key apart from the description, so the description can be reworded without
// losing stored shortcuts. Keys must be unique across the categories, because Save puts them all
// into one section.
TKeyMappingItem Action(const char *description, const char *keyName, TShortCut shortCut) {
    return {QString::fromLatin1(description), QString::fromLatin1(keyName), shortCut};
}

} // namespace

// Descriptions and category names are kept in English and translated only when they are listed, so
// the profile keys do not depend on the language. Nothing is read from the profile here; that
// takes a call of Load.
TKeyMapping::TKeyMapping() : m_ShortCutTexts(std::make_unique<TStringList>()) {
    m_CategoryNames = {
        QStringLiteral("Call Control Short Cuts"),
        QStringLiteral("Directory Short Cuts"),
        QStringLiteral("Held Call Short Cuts"),
        QStringLiteral("Queue Mode Short Cuts"),
        QStringLiteral("BLF Short Cuts"),
        QStringLiteral("Park Slot Short Cuts"),
        QStringLiteral("Tool Short Cuts"),
        QStringLiteral("Application Hot Keys"),
        QStringLiteral("All Short Cuts and Hot Keys"),
    };

    m_HotKeys = {
        Action("Restore Pultra Application", ShortCut(vk::Pause)),
        Action("Switch Between Normal View Mode and Compact View Mode", ShortCut(vk::Home)),
    };

    m_CallControl = {
        Action("Alternate Calls", Key('A', scCtrl)),
        Action("Annotate Call", FKey(11)),
        Action("Answer Call", ShortCut(vk::Return)),
        Action("Make New Call", FKey(12)),
        Action("Hang Up", ShortCut(vk::End)),
        Action("Hold Call", FKey(4)),
        Action("Hold the Current Call and Auto-Answer the Next Call", "Hold and Auto-Answer Next", FKey(7)),
        Action("Hold the Current Call Against a Busy Extension", "Hold Against", Key('B', scCtrl)),
        Action("Intrude", FKey(9)),
        Action("Page", FKey(10)),
        Action("Reclaim Call", FKey(6)),
        Action("Record Call", FKey(5)),
        Action("Transfer Call", FKey(2)),
        Action("Transfer Complete", Key('T', scCtrl)),
        Action("Reattempt the Transfer of a Returned Call", "Reattempt Transfer", Key('R', scCtrl)),
        Action("Transfer to Voice Mail", FKey(3)),
        Action("Add to Conference", FKey(10, ShiftCtrl)),
        Action("Add to Conference Room 1", FKey(11, ShiftCtrl)),
        Action("Add to Conference Room 2", FKey(12, ShiftCtrl)),
    };

    m_Directory = {
        Action("New Directory Search", Key('S', scCtrl)),
        Action("Call Selected Directory Entry", Key('C', scCtrl)),
        Action("Display Properties of Selected Entry", Key('P', scCtrl)),
        Action("Display Search-item details of Selected Entry", ShortCut(vk::Return, scShift)),
        Action("Send Email to Selected User", Key('E', scCtrl)),
        Action("Send Message to Selected User", Key('M', scCtrl)),
        Action("Directory View", Key('Y', scCtrl)),
        Action("Conference View", Key('F', scCtrl)),
        Action("Show/Hide User Entries", Key('U', scCtrl)),
        Action("Show/Hide Group Entries", Key('G', scCtrl)),
        Action("Show/Hide Directory Entries", Key('D', scCtrl)),
        Action("Send Instant Message to Selected User", Key('I', scCtrl)),
    };

    for (int n = 1; n <= static_cast<int>(m_QueuePickup.size()); ++n) {
        const QString text = QStringLiteral("Pickup Call from Queue %1").arg(n);
        m_QueuePickup[static_cast<std::size_t>(n - 1)] = {text, text, FKey(n, scShift)};
    }
    // Line access shares the queue keys: the main window offers one set or the other by mode.
    for (int n = 1; n <= static_cast<int>(m_LineAccess.size()); ++n) {
        const QString text = QStringLiteral("Access Line %1").arg(n);
        m_LineAccess[static_cast<std::size_t>(n - 1)] = {text, text, FKey(n, scShift)};
    }

    m_HeldCall = {
        Action("Answer Held Call", Key('A', CtrlAlt)),
        Action("Answer the Call On Hold for the Longest Time", Key('L', CtrlAlt)),
        Action("Conference with Held Calls", FKey(8)),
        Action("Transfer Held Call", Key('T', CtrlAlt)),
    };

    m_BLF = {
        Action("Call Selected BLF Group Member", Key('C', CtrlAlt)),
        Action("BLF Large Icon View", Key('G', CtrlAlt)),
        Action("BLF Small Icon View", Key('S', CtrlAlt)),
        Action("BLF List View", Key('I', CtrlAlt)),
        Action("BLF Details View", Key('D', CtrlAlt)),
        Action("Arrange BLF Icons by Name", Key('N', CtrlAlt)),
        Action("Arrange BLF Icons by Number", Key('M', CtrlAlt)),
        Action("Arrange BLF Icons by Status", Key('U', CtrlAlt)),
        Action("Arrange BLF Icons Horizontally", Key('H', CtrlAlt)),
        Action("Arrange BLF Icons Vertically", Key('V', CtrlAlt)),
        Action("Create New BLF Group", Key('R', CtrlAlt)),
        Action("Create New BLF Group Member", Key('B', CtrlAlt)),
        Action("Edit BLF Group/BLF Group Member Properties", Key('P', CtrlAlt)),
    };

    for (int n = 1; n <= static_cast<int>(m_ParkSlot.size()); ++n) {
        const QString text = QStringLiteral("Park/Unpark Call in Park Slot %1").arg(n);
        // Slots 1 to 12 get Alt with F1 to F12. From slot 13 on the keys are Shift with F9 and up,
        // since 13 - 4 = 9, because queue pickup and line access count up from Shift+F1.
        TShortCut shortCut = n <= 12 ? FKey(n, scAlt) : FKey(n - 4, scShift);
        // The desktop would close the window instead: the fourth slot has no key of its own.
        if (IsTakenByDesktop(shortCut))
            shortCut = 0;
        m_ParkSlot[static_cast<std::size_t>(n - 1)] = {text, text, shortCut};
    }

    m_Tool = {
        Action("Conference Room 1", FKey(4, ShiftCtrl)), Action("Conference Room 2", FKey(5, ShiftCtrl)),
        Action("Release Door 1", FKey(1, ShiftCtrl)),    Action("Release Door 2", FKey(2, ShiftCtrl)),
        Action("Dial Pad", FKey(3, ShiftCtrl)),          Action("Call Voice Mail", Key('V', scCtrl)),
    };

    // Text i belongs to entry i of SelectableShortCuts(). The extra names follow after the last
    // entry, so Pause has a text here but no place in that span.
    for (const TShortCut shortCut : Selectable)
        m_ShortCutTexts->Add(ShortCutToText(shortCut));
    for (const TExtraShortCut &extra : ExtraTable())
        m_ShortCutTexts->Add(extra.Name);
}

TKeyMapping::~TKeyMapping() = default;

std::span<const TShortCut> TKeyMapping::SelectableShortCuts() {
    return Selectable;
}

// Lets the const version do the choosing. Casting const away is allowed because this object itself
// is not const.
void TKeyMapping::GetCategory(int category, TKeyMappingItem *&items, int &count) {
    const TKeyMappingItem *constItems = nullptr;
    std::as_const(*this).GetCategory(category, constItems, count);
    items = const_cast<TKeyMappingItem *>(constItems);
}

// A number without a case, All included, gives null and a count of 0, so loops over the result
// simply do nothing. m_LineAccess belongs to no category.
void TKeyMapping::GetCategory(int category, const TKeyMappingItem *&items, int &count) const {
    auto set = [&](const auto &array) {
        items = array.data();
        count = static_cast<int>(array.size());
    };
    items = nullptr;
    count = 0;
    switch (category) {
    case CallControl:
        set(m_CallControl);
        break;
    case Directory:
        set(m_Directory);
        break;
    case HeldCall:
        set(m_HeldCall);
        break;
    case QueueMode:
        set(m_QueuePickup);
        break;
    case BLF:
        set(m_BLF);
        break;
    case ParkSlot:
        set(m_ParkSlot);
        break;
    case Tool:
        set(m_Tool);
        break;
    case ApplicationHotKeys:
        set(m_HotKeys);
        break;
    default:
        break;
    }
}

// Visits the categories from 0 up to All, and the callback cannot end the walk early. A new
// category takes part in loading, saving and the searches only if its number is below All and
// GetCategory has a case for it.
template <typename F> void TKeyMapping::ForEachConfigurable(F f) {
    for (int category = 0; category < All; ++category) {
        TKeyMappingItem *items = nullptr;
        int count = 0;
        GetCategory(category, items, count);
        for (int i = 0; i < count; ++i)
            f(items[i]);
    }
}

template <typename F> void TKeyMapping::ForEachConfigurable(F f) const {
    for (int category = 0; category < All; ++category) {
        const TKeyMappingItem *items = nullptr;
        int count = 0;
        GetCategory(category, items, count);
        for (int i = 0; i < count; ++i)
            f(items[i]);
    }
}

// as_const selects the const overload; without it this method would call itself without end.
TKeyMappingItem *TKeyMapping::Item(int category, int index) {
    return const_cast<TKeyMappingItem *>(std::as_const(*this).Item(category, index));
}

// Gives null for an unknown category, for All and for an index out of range; callers rely on that
// as their range check.
const TKeyMappingItem *TKeyMapping::Item(int category, int index) const {
    const TKeyMappingItem *items = nullptr;
    int count = 0;
    GetCategory(category, items, count);
    return index >= 0 && index < count ? items + index : nullptr;
}

// Takes the size of each category off the position until the rest fits. If the first two
// categories had 19 and 12 items, position 20 would leave 1, the second item of the second
// category. The outputs are set only when the result is true.
bool TKeyMapping::Locate(int position, int &category, int &index) const {
    if (position < 0)
        return false;
    for (int c = 0; c < All; ++c) {
        const TKeyMappingItem *items = nullptr;
        int count = 0;
        GetCategory(c, items, count);
        if (position < count) {
            category = c;
            index = position;
            return true;
        }
        position -= count;
    }
    return false;
}

void TKeyMapping::GetCategoryNames(TStringList *list) const {
    if (!list)
        return;
    list->Clear();
    for (const QString &name : m_CategoryNames)
        list->Add(TranslateMessage(name));
}

// For All the categories are appended in the order Locate walks them. The two orders must stay the
// same, or a row of the joined list would stand for another action.
void TKeyMapping::GetCategoryItems(TStringList *list, int category) const {
    if (!list)
        return;
    list->Clear();
    if (category == All) {
        for (int c = 0; c < All; ++c)
            AppendCategoryItems(list, c);
    } else {
        AppendCategoryItems(list, category);
    }
}

// Each line reads "description=shortcut" and shows the current shortcut, so edits not yet
// committed are visible.
void TKeyMapping::AppendCategoryItems(TStringList *list, int category) const {
    const TKeyMappingItem *items = nullptr;
    int count = 0;
    GetCategory(category, items, count);
    for (int i = 0; i < count; ++i)
        list->Add(TranslateMessage(items[i].Description) + QLatin1Char('=') +
                  ShortCutToText(items[i].CurrentShortCut));
}

void TKeyMapping::GetShortCutTexts(TStringList *list) const {
    if (list)
        list->Assign(*m_ShortCutTexts);
}

// The extra names come first, as the common conversion has none for them. The leading :: reaches
// that conversion; the plain name would be this method again.
QString TKeyMapping::ShortCutToText(TShortCut shortCut) {
    for (const TExtraShortCut &extra : ExtraTable())
        if (extra.ShortCut == shortCut)
            return extra.Name;
    return ::ShortCutToText(shortCut);
}

// An extra name must match exactly, including case; other text goes to the common conversion.
TShortCut TKeyMapping::TextToShortCut(const QString &text) {
    for (const TExtraShortCut &extra : ExtraTable())
        if (extra.Name == text)
            return extra.ShortCut;
    return ::TextToShortCut(text);
}

// The shortcut is stored first and looked for afterwards, so a clash is reported but not
// prevented. Only positions in the joined list get that report: with a single category the result
// is false, whether or not another item has the shortcut.
bool TKeyMapping::SetShortCut(int category, int index, TShortCut shortCut) {
    if (category == All) {
        int c = 0;
        int i = 0;
        if (!Locate(index, c, i))
            return false;
        Item(c, i)->CurrentShortCut = shortCut;
        return IsShortCutInUse(c, i, shortCut);
    }
    if (TKeyMappingItem *item = Item(category, index))
        item->CurrentShortCut = shortCut;
    return false;
}

bool TKeyMapping::SetShortCutText(int category, int index, const QString &text) {
    return SetShortCut(category, index, TextToShortCut(text));
}

// The item itself is left out by comparing addresses, which works because the walk passes
// references to the stored items. 0 means no shortcut and never counts as used, so several items
// can be without one. Current shortcuts are compared, across all the categories.
bool TKeyMapping::IsShortCutInUse(int category, int index, TShortCut shortCut) const {
    const TKeyMappingItem *self = Item(category, index);
    if (shortCut == 0 || !self)
        return false;
    bool inUse = false;
    ForEachConfigurable([&](const TKeyMappingItem &item) {
        if (&item != self && item.CurrentShortCut == shortCut)
            inUse = true;
    });
    return inUse;
}

bool TKeyMapping::IsShortCutInUse(int category, int index, const QString &text) const {
    return IsShortCutInUse(category, index, TextToShortCut(text));
}

// Returns the first shortcut held by two items, in category order. 0 can safely mean no clash,
// because IsShortCutInUse never reports 0 as used.
TShortCut TKeyMapping::FindConflict() const {
    for (int category = 0; category < All; ++category) {
        const TKeyMappingItem *items = nullptr;
        int count = 0;
        GetCategory(category, items, count);
        for (int i = 0; i < count; ++i)
            if (IsShortCutInUse(category, i, items[i].CurrentShortCut))
                return items[i].CurrentShortCut;
    }
    return 0;
}

bool TKeyMapping::IsTakenByDesktop(TShortCut shortCut) {
    return shortCut == FKey(4, scAlt);
}

// The walk cannot be stopped, so the test for 0 keeps the first hit.
TShortCut TKeyMapping::FindTakenByDesktop() const {
    TShortCut taken = 0;
    ForEachConfigurable([&](const TKeyMappingItem &item) {
        if (taken == 0 && IsTakenByDesktop(item.CurrentShortCut))
            taken = item.CurrentShortCut;
    });
    return taken;
}

// Overwrites the saved shortcuts too, so a later Revert gives the defaults and not the shortcuts
// from before.
void TKeyMapping::RestoreDefaults() {
    ForEachConfigurable([](TKeyMappingItem &item) {
        item.SavedShortCut = item.DefaultShortCut;
        item.CurrentShortCut = item.DefaultShortCut;
    });
}

// Makes the edits permanent in memory; they reach the profile only with the next Save.
void TKeyMapping::Commit() {
    ForEachConfigurable([](TKeyMappingItem &item) { item.SavedShortCut = item.CurrentShortCut; });
}

// Drops the edits made since the last Load, Commit or RestoreDefaults.
void TKeyMapping::Revert() {
    ForEachConfigurable([](TKeyMappingItem &item) { item.CurrentShortCut = item.SavedShortCut; });
}

// Only the current shortcuts change places; descriptions and profile keys stay with their items.
// If either index is out of range nothing happens.
void TKeyMapping::SwapShortCuts(int category, int i, int j) {
    TKeyMappingItem *a = Item(category, i);
    TKeyMappingItem *b = Item(category, j);
    if (a && b)
        std::swap(a->CurrentShortCut, b->CurrentShortCut);
}

// Moves one shortcut down by swapping neighbours, so those behind it each move up by one. F1, F2,
// F3 with i = 0 become F2, F1, F3 and then F2, F3, F1. The last item needs no move, and an unknown
// category has a count of 0, so both return at once.
void TKeyMapping::MoveShortCutToEnd(int category, int i) {
    TKeyMappingItem *items = nullptr;
    int count = 0;
    GetCategory(category, items, count);
    if (i < 0 || i >= count - 1)
        return;
    for (int k = i; k < count - 1; ++k)
        SwapShortCuts(category, k, k + 1);
}

// The index counts from 0, so queue 1 is index 0. An index out of range gives 0, the same as a
// queue without a shortcut.
TShortCut TKeyMapping::GetQueueShortCut(int index) const {
    const TKeyMappingItem *item = Item(QueueMode, index);
    return item ? item->CurrentShortCut : 0;
}

QString TKeyMapping::GetQueueShortCutText(int index) const {
    const TKeyMappingItem *item = Item(QueueMode, index);
    return item ? ShortCutToText(item->CurrentShortCut) : QString();
}

void TKeyMapping::SetQueueShortCut(int index, TShortCut shortCut) {
    SetShortCut(QueueMode, index, shortCut);
}

// Reads the array directly, as line access is in no category and Item cannot reach it. For the
// same reason these shortcuts are not loaded, saved or searched for clashes; otherwise they would
// clash with the queue defaults, which use the same keys.
TShortCut TKeyMapping::GetLineShortCut(int index) const {
    if (index < 0 || index >= static_cast<int>(m_LineAccess.size()))
        return 0;
    return m_LineAccess[static_cast<std::size_t>(index)].CurrentShortCut;
}

// A result of 0 means either no shortcut or no such slot; with the defaults, index 3 gives 0.
TShortCut TKeyMapping::GetParkSlotShortCut(int index) const {
    const TKeyMappingItem *item = Item(ParkSlot, index);
    return item ? item->CurrentShortCut : 0;
}

QString TKeyMapping::GetParkSlotShortCutText(int index) const {
    const TKeyMappingItem *item = Item(ParkSlot, index);
    return item ? ShortCutToText(item->CurrentShortCut) : QString();
}

void TKeyMapping::SetParkSlotShortCut(int index, TShortCut shortCut) {
    SetShortCut(ParkSlot, index, shortCut);
}

// A missing line gives the item's default. Saved and current are set together, so Revert straight
// after a load changes nothing.
void TKeyMapping::Load(const TStringList *section) {
    ForEachConfigurable([section](TKeyMappingItem &item) {
        const TShortCut value = ReadWordValue(section, item.KeyName, item.DefaultShortCut);
        item.SavedShortCut = value;
        item.CurrentShortCut = value;
    });
}

// Writes the saved shortcuts, so edits must be committed first or they are left out. Clearing the
// section also removes lines whose keys no item uses.
void TKeyMapping::Save(TStringList *section) const {
    if (!section)
        return;
    section->Clear();
    ForEachConfigurable([section](const TKeyMappingItem &item) {
        WriteWordValue(section, item.KeyName, item.SavedShortCut);
    });
}

// Built at the first call and shared by all callers, so an edit made through one pointer is seen
// by the others.
TKeyMapping *GetKeyMapping() {
    static TKeyMapping instance;
    return &instance;
}
