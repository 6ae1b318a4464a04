#pragma once
// The presence icons and the operator's presence menu, apart from the window so that tests call
// them directly. Images are indexes of the directory's images: 17 to 20 in the lists, 21 to 24 in
// the status bar's presence panel, 3 for a user while messaging is not connected.
#include <QString>

// A user's image in the lists from the messaging state, the adaptor in use (1 portal, 2 cloud
// service) and the user's presence mode and type.
int PresenceImageIndex(int imState, int adaptorType, int mode, int type);
// The operator's own image in the presence panel; 24 while messaging is not connected.
int OwnPresenceImageIndex(int imState, int mode, int type);
// The presence panel's hint key for its image ("Available", "Away", "Do Not Disturb", "Offline");
// empty for any other image.
QString OwnPresenceHintKey(int image);

// What one item of the presence menu asks the portal for.
enum class TPresenceItem { Available, Away, Busy, Offline };
struct TPresenceRequest {
    int Mode = 0;
    int Type = 0;
    int Flag = 0;
};
TPresenceRequest PresenceRequestOf(TPresenceItem item);
