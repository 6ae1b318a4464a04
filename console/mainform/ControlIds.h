/*
 * One macro holds a list of names, and each expansion below turns the names into something else:
 * enumerators, array elements, then string literals. Because the expansions run over the same list
 * in the same order, an id's number is also its position in both arrays, which lets ControlName
 * find a name by index alone. Adding, moving or removing one X line changes the enum, the arrays
 * and the count together. All of it is constant data, with no start-up step and no required order
 * of calls.
 */
#pragma once
// The main-window controls that code names, as ids the compiler checks instead of name strings. An
// id's name is the control's objectName, on which the translator and the language files key.
#include <cstddef>
#include <iterator>

// The one list of them: the ids, their names and the widget tree's map (a member of the same name
// in TPultraFormControls) are all made from it.
#define PULTRA_CONTROL_IDS(X)                                                                                \
    /* File menu. */                                                                                         \
    X(FileSaveProfile)                                                                                       \
    X(FileSaveProfileAs)                                                                                     \
    X(FileMenuSeparator3)                                                                                    \
    X(ChangePasswordMenuItem)                                                                                \
    /* Actions menu. */                                                                                      \
    X(MakeCallMenuItem)                                                                                      \
    X(AnswerCallMenuItem)                                                                                    \
    X(HangupMenuItem)                                                                                        \
    X(HoldCallMenuItem)                                                                                      \
    X(HoldAutoAnswerMenuItem)                                                                                \
    X(HoldAgainstMenuItem)                                                                                   \
    X(AlternateCallsMenuItem)                                                                                \
    X(TransferCallMenuItem)                                                                                  \
    X(TransferCompleteMenuItem)                                                                              \
    X(ReattemptTransferMenuItem)                                                                             \
    X(VMTransferMenuItem)                                                                                    \
    X(ConferenceCallMenuItem)                                                                                \
    X(AddToConfMenuItem)                                                                                     \
    X(AddToConfRoom1MenuItem)                                                                                \
    X(AddToConfRoom2MenuItem)                                                                                \
    X(IntrudeMenuItem)                                                                                       \
    X(PageMenuItem)                                                                                          \
    X(ReclaimCallMenuItem)                                                                                   \
    X(RecordCallMenuItem)                                                                                    \
    X(AnnotateCallMenuItem)                                                                                  \
    X(SendMessageMenuItem)                                                                                   \
    X(CallVoiceMailMenuItem)                                                                                 \
    X(ParkMenuItem)                                                                                          \
    X(UnparkMenuItem)                                                                                        \
    X(PickupQueueMenuItem)                                                                                   \
    X(PickupLineMenuItem)                                                                                    \
    /* Directory menu. */                                                                                    \
    X(DirectorySearchMenuItem)                                                                               \
    X(DirectoryCallMenuItem)                                                                                 \
    X(DirectoryProperties)                                                                                   \
    X(ItemDetailsMenuItem)                                                                                   \
    /* Tools menu. */                                                                                        \
    X(DialPadMenuItem)                                                                                       \
    X(ConferenceRoomsMenuItem)                                                                               \
    X(ConferenceRoom1MenuItem)                                                                               \
    X(ConferenceRoom2MenuItem)                                                                               \
    X(ToolsDoorRelease)                                                                                      \
    X(ToolsDoorRelease1)                                                                                     \
    X(ToolsDoorRelease2)                                                                                     \
    /* Tool bar. */                                                                                          \
    X(SaveProfileButton)                                                                                     \
    X(MakeCallButton)                                                                                        \
    X(AnswerCallButton)                                                                                      \
    X(HangupButton)                                                                                          \
    X(HoldCallButton)                                                                                        \
    X(TransferButton)                                                                                        \
    X(TransferCompleteButton)                                                                                \
    X(ReattemptTransferButton)                                                                               \
    X(ConferenceButton)                                                                                      \
    X(PageButton)                                                                                            \
    X(RecordCallButton)                                                                                      \
    X(DialPadButton)                                                                                         \
    X(ConferenceRoom1Button)                                                                                 \
    X(ConferenceRoom2Button)                                                                                 \
    /* Directory view. */                                                                                    \
    X(DirectoryCallButton)                                                                                   \
    X(PropertiesButton)                                                                                      \
    X(ShowUsersButton)                                                                                       \
    X(ShowGroupsButton)                                                                                      \
    X(ShowDirectoryEntriesButton)

// No enumerator is given a value, so they number from 0 in list order: FileSaveProfile is 0,
// ChangePasswordMenuItem 3, MakeCallMenuItem 4. A new entry in the middle shifts the ones after
// it, so the numbers hold within one build only and are no use as stored values. A name listed
// twice does not compile, being an enumerator defined twice. The helper macro is undefined after
// each use because the next expansion defines it again with a different body.
enum class TControlId {
#define PULTRA_CONTROL_ID(name) name,
    PULTRA_CONTROL_IDS(PULTRA_CONTROL_ID)
#undef PULTRA_CONTROL_ID
};

// C++ cannot iterate over an enum, so this array is what a loop over the controls walks. Element i
// is the id whose value is i: AllControlIds[4] is MakeCallMenuItem, the first entry after the four
// of the File menu. The name needs its TControlId:: prefix here because the enum is scoped. Being
// inline, the array is one object shared by the source files that include this header, not a copy
// in each.
inline constexpr TControlId AllControlIds[] = {
#define PULTRA_CONTROL_ID(name) TControlId::name,
    PULTRA_CONTROL_IDS(PULTRA_CONTROL_ID)
#undef PULTRA_CONTROL_ID
};

// Taken from the array, so it follows the list by itself. With the 60 entries listed now the ids
// run from 0 to 59, ShowDirectoryEntriesButton being the last. The count is kept out of the enum,
// where a closing member would be an id with no control and no name, and ControlName would index
// past its table for it.
inline constexpr std::size_t ControlIdCount = std::size(AllControlIds);

// The control's objectName.
constexpr const char *ControlName(TControlId id) {
    // The # operator makes a literal of the entry's exact spelling, so renaming an entry also
    // changes the string returned for it, and the control's objectName has to change with it. The
    // table is a plain constexpr local because a static one is not allowed in a constexpr function
    // before C++23. The array ends with the call, but the literals it points to last as long as
    // the program, so a caller may keep the returned pointer and must not free it.
    constexpr const char *names[] = {
#define PULTRA_CONTROL_ID(name) #name,
        PULTRA_CONTROL_IDS(PULTRA_CONTROL_ID)
#undef PULTRA_CONTROL_ID
    };
    // A scoped enum does not convert to an integer by itself, hence the cast. HangupMenuItem, for
    // example, has the value 6 and picks element 6, "HangupMenuItem". The index is not
    // range-checked: the id must be one of the listed enumerators, not a number cast to the type.
    // In a constant expression the compiler rejects an index outside the table.
    return names[static_cast<std::size_t>(id)];
}
