#pragma once
// The directory's small images (3, 4, 7 to 14, 16, 17 to 24), drawn by the program: a person for a
// user in the colour of its presence, two for a hunt group, a card for a directory entry and a
// contact, a dot for the detail rows' states. Any other index has no image.
#include <QIcon>

QIcon DirectoryImage(int index);
