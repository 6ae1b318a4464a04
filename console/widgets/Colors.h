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

// The contrast of two colours as the web's accessibility guidelines reckon it: 1 (none) to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// The text colour, made lighter on a dark background or darker on a light one until it reads
// (a contrast of 4.5 at least); a colour that reads already stays as it is.
QColor ReadableOn(const QColor &text, const QColor &background);
