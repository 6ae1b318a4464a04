#pragma once
// The detail panel behind the search-results view: at most one of the three at a time, owned by the
// main window, made when a search settles on one entry and freed with the neighbour objects.
class TDirectoryProperties;
class TGroupProperties;
class TUserProperties;

extern TUserProperties *gp_UserProperties;
extern TGroupProperties *gp_GroupProperties;
extern TDirectoryProperties *gp_DirectoryProperties;

// Frees whichever panel there is; the rows stay until the view is cleared.
void FreePropertyPanels();
// The panels' rows built again; their captions are translated as the rows are built.
void UpdatePropertyPanelsLanguage();
