/*
 * Holds the three global detail panel pointers, frees them together and has the existing ones
 * rebuild their lists after a language change.
 */
#include "console/mainform/directoryview/PropertyPanels.h"

#include "console/people/DirectoryProperties.h"
#include "console/people/GroupProperties.h"
#include "console/people/UserProperties.h"

TUserProperties *gp_UserProperties = nullptr;
TGroupProperties *gp_GroupProperties = nullptr;
TDirectoryProperties *gp_DirectoryProperties = nullptr;

// Each pointer is nulled after its delete, so a second call does nothing and a later language
// update skips it.
void FreePropertyPanels() {
    delete gp_UserProperties;
    gp_UserProperties = nullptr;
    delete gp_GroupProperties;
    gp_GroupProperties = nullptr;
    delete gp_DirectoryProperties;
    gp_DirectoryProperties = nullptr;
}

void UpdatePropertyPanelsLanguage() {
    if (gp_UserProperties)
        gp_UserProperties->UpdateListView();
    if (gp_GroupProperties)
        gp_GroupProperties->UpdateListView();
    if (gp_DirectoryProperties)
        gp_DirectoryProperties->UpdateListView();
}
