#pragma once
// Colours stored as integers 0x00BBGGRR (settings, profiles, key mode), and
// their QColor form: the one place where the two meet.
#include <QColor>

class QWidget;

// The low three bytes: red, green, blue from the lowest up; the top byte is ignored.
QColor ColorFromBGR(int value);
// The colour's red, green and blue as 0x00BBGGRR.
int BGRFromColor(const QColor &color);
// Fills the widget's background with the colour at once.
void PaintPanelColor(QWidget *panel, int value);
// The background colour a panel was painted with, as 0x00BBGGRR.
int PanelColor(const QWidget *panel);
