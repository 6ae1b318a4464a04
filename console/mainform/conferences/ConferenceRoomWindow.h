#pragma once
// The conference-room window as the program makes it: right after the main window, which it sees
// through a host of its own, and freed just before the main window goes. The window's own steps
// into the room window (help, reset, skin, language, member lists) are defined with it.
class QString;
class TPultraForm;
class TSkinData;

// Makes the one ConferenceRoomForm over the window and lets the conference list read its host boxes.
void CreateConferenceRoomForm(TPultraForm *form);
// Frees it and forgets the host boxes; nothing when there is none.
void FreeConferenceRoomForm();

// The other areas' steps into the room window; each does nothing when there is none.
bool ConferenceRoomActive();
void ShowConferenceRoomHelp();
void ResetConferenceRoom(int room);
// The skin given, or the window's appearance renewed for null.
void ApplyConferenceRoomSkin(const TSkinData *skin);
void UpdateConferenceRoomLanguage();
void ConferenceRoomProcessMemberList(int room, const QString &text, int len);
