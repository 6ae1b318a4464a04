#pragma once
// The skin-form component of a form: the skin the form wears and the fonts of its caption and menu
// items. The window manager draws the caption, so the fonts are kept for the form's own drawing only.
#include <QColor>
#include <QFont>

class TSkinData;

class TSkinForm {
public:
    const TSkinData *SkinData() const { return m_SkinData; }
    void SetSkinData(const TSkinData *skinData) { m_SkinData = skinData; }

    QFont CaptionFont;
    QFont InactiveCaptionFont;
    QFont MenuItemFont;
    QColor CaptionFontColor = Qt::black;

private:
    const TSkinData *m_SkinData = nullptr;
};
