#pragma once
// The console's keyboard map (profile section "Keyboard Mapping"): 80 configurable actions in eight
// categories, a ninth category that stands for all of them, and the eight line-access actions that
// keep their defaults. Each action has a default, a saved (profile) and a current (in use) shortcut:
// the options dialog edits the current ones and commits or reverts them.
//
// One instance exists, GetKeyMapping(); it is used from the GUI thread only.
#include "console/settings/ShortCutText.h"
#include "platform/StringList.h"

#include <QString>
#include <array>
#include <memory>
#include <span>

struct TKeyMappingItem {
    TKeyMappingItem() = default;
    // Saved and current start at the default.
    TKeyMappingItem(const QString &description, const QString &keyName, TShortCut defaultShortCut)
        : Description(description), KeyName(keyName), DefaultShortCut(defaultShortCut),
          SavedShortCut(defaultShortCut), CurrentShortCut(defaultShortCut) {}

    // English, translated when shown.
    QString Description;
    // The action's line in the profile section.
    QString KeyName;
    TShortCut DefaultShortCut = 0;
    TShortCut SavedShortCut = 0;
    TShortCut CurrentShortCut = 0;
};

// A shortcut the text conversion has no name for, with the name it is shown and chosen by.
struct TExtraShortCut {
    TShortCut ShortCut = 0;
    QString Name;
};

class TKeyMapping {
public:
    enum Category {
        CallControl,
        Directory,
        HeldCall,
        QueueMode,
        BLF,
        ParkSlot,
        Tool,
        ApplicationHotKeys,
        All,
        CategoryCount
    };
    static constexpr int ConfigurableCount = 80;
    static constexpr int SelectableCount = 134;

    TKeyMapping();
    ~TKeyMapping();
    TKeyMapping(const TKeyMapping &) = delete;
    TKeyMapping &operator=(const TKeyMapping &) = delete;

    // The category's actions; null and 0 for "All Short Cuts and Hot Keys" and any other index.
    void GetCategory(int category, TKeyMappingItem *&items, int &count);
    void GetCategory(int category, const TKeyMappingItem *&items, int &count) const;

    // Each replaces the list's lines; a null list is left alone. Names are translated, "All Short
    // Cuts and Hot Keys" last.
    void GetCategoryNames(TStringList *list) const;
    // Translated description "=" current shortcut text, for one category or, for "All", for
    // categories 0 to 7 in order.
    void GetCategoryItems(TStringList *list, int category) const;
    // The 134 selectable shortcuts' texts (the first is the empty one for none), then "Pause".
    void GetShortCutTexts(TStringList *list) const;

    // The extra shortcut's name for its exact value, else the common conversion.
    static QString ShortCutToText(TShortCut shortCut);
    // The extra shortcut for its exact name (case counts), else the common conversion.
    static TShortCut TextToShortCut(const QString &text);
    static std::span<const TShortCut> SelectableShortCuts();
    // A key the desktop takes before the console sees it (Alt+F4 closes the window).
    static bool IsTakenByDesktop(TShortCut shortCut);
    // The first current shortcut of the 80 actions that the desktop takes; 0 when none.
    TShortCut FindTakenByDesktop() const;

    // Sets the current shortcut. Within one category the result is always false; for "All" the
    // index counts across all 80 actions and the result tells whether another action uses it.
    bool SetShortCut(int category, int index, TShortCut shortCut);
    bool SetShortCutText(int category, int index, const QString &text);
    // Whether another of the 80 actions has this current shortcut; false for 0, for an index outside
    // the category and so for "All".
    bool IsShortCutInUse(int category, int index, TShortCut shortCut) const;
    bool IsShortCutInUse(int category, int index, const QString &text) const;
    // The first current shortcut that two actions share, in category order; 0 when none.
    TShortCut FindConflict() const;

    // Saved and current := default.
    void RestoreDefaults();
    // Saved := current.
    void Commit();
    // Current := saved.
    void Revert();

    // Exchanges two actions' current shortcuts within one category.
    void SwapShortCuts(int category, int i, int j);
    // The shortcut of action i goes to the category's last action and those after i move up one, so
    // that shortcuts keep following the queues or park slots left after one is deleted.
    void MoveShortCutToEnd(int category, int i);

    // Index from 0: queue, line or park slot index + 1. 0 or an empty text outside the range.
    TShortCut GetQueueShortCut(int index) const;
    QString GetQueueShortCutText(int index) const;
    void SetQueueShortCut(int index, TShortCut shortCut);
    TShortCut GetLineShortCut(int index) const;
    TShortCut GetParkSlotShortCut(int index) const;
    QString GetParkSlotShortCutText(int index) const;
    void SetParkSlotShortCut(int index, TShortCut shortCut);

    // Saved and current := the profile's value, the default for a missing or unreadable line.
    void Load(const TStringList *section);
    // Clears the section, then writes the 80 saved shortcuts in category order.
    void Save(TStringList *section) const;

private:
    void AppendCategoryItems(TStringList *list, int category) const;
    TKeyMappingItem *Item(int category, int index);
    const TKeyMappingItem *Item(int category, int index) const;
    // The category and index of the action at that position of all 80; false outside.
    bool Locate(int position, int &category, int &index) const;
    template <typename F> void ForEachConfigurable(F f);
    template <typename F> void ForEachConfigurable(F f) const;

    std::array<QString, CategoryCount> m_CategoryNames;
    std::array<TKeyMappingItem, 2> m_HotKeys;
    std::array<TKeyMappingItem, 19> m_CallControl;
    std::array<TKeyMappingItem, 12> m_Directory;
    std::array<TKeyMappingItem, 8> m_QueuePickup;
    std::array<TKeyMappingItem, 8> m_LineAccess;
    std::array<TKeyMappingItem, 4> m_HeldCall;
    std::array<TKeyMappingItem, 13> m_BLF;
    std::array<TKeyMappingItem, 16> m_ParkSlot;
    std::array<TKeyMappingItem, 6> m_Tool;
    std::unique_ptr<TStringList> m_ShortCutTexts;
};

// The single instance, made on first use.
TKeyMapping *GetKeyMapping();
