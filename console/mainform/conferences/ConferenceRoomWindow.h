#pragma once
// The conference-room window as the program makes it: right after the main window, which it sees
// through a host of its own, and freed just before the main window goes. The window's own steps
// into the room window (help, reset, skin, language, member lists) are defined with it.
class TPultraForm;

// Makes the one ConferenceRoomForm over the window and lets the conference list read its host boxes.
void CreateConferenceRoomForm(TPultraForm *form);
// Frees it and forgets the host boxes; nothing when there is none.
void FreeConferenceRoomForm();
