#pragma once
// The busy-lamp field's 16 state pictures (busy, do not disturb, forward all, messages: the picture
// index's bits) at 42 x 42 and 18 x 18, drawn by the program once and kept.
#include <QPixmap>

QPixmap BLFPicture(int index, bool large);
