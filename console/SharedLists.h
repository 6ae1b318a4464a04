#pragma once
// Shared lists the main window owns; null before it makes them and after it frees them.
class TCallList;
class TConferenceList;
class TDirectory;
class TDirectoryList;
class THuntList;
class TUserList;

extern TUserList *gp_UserList;
extern THuntList *gp_HuntList;
extern TCallList *gp_CallList;
extern TConferenceList *gp_ConferenceList; // defined with the conference list
extern TDirectoryList *gp_DirectoryList;
extern TDirectory *gp_Directory;
