/*
 * Holds one 24-bit colour and keeps the combo box on a row that shows it. Each row carries its
 * value as item data, so rows are found by value and not by text. SetValue moves the selection;
 * Picked takes the user's choice and calls SetValue once the colour dialog has ended.
 */
#include "console/settings/ColorBox.h"

#include "console/widgets/Colors.h"
#include "console/widgets/Dialogutilunit.h"

#include <QColorDialog>
#include <QPixmap>

#include <array>

namespace {

struct StandardColor {
    const char *Name;
    int Value;
};

constexpr std::array<StandardColor, 16> StandardColors{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

// Marks the "Custom..." row. SetValue masks its argument to 24 bits, so no colour can equal it.
constexpr int NoValue = -1;

QPixmap Swatch(int value) {
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorFromBGR(value));
    return pixmap;
}

} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent) {
    for (const StandardColor &color : StandardColors)
        addItem(Swatch(color.Value), QString::fromLatin1(color.Name), color.Value);
    addItem(QStringLiteral("Custom..."), NoValue);
    SetValue(0);
    // activated comes from the user only, so setCurrentIndex in SetValue does not lead back into
    // Picked.
    connect(this, &QComboBox::activated, this, [this](int index) { Picked(index); });
}

int TColorBox::ItemValue(int index) const {
    return itemData(index).toInt();
}

int TColorBox::IndexOfValue(int value) const {
    for (int i = 0; i < count(); ++i)
        if (ItemValue(i) == value)
            return i;
    return -1;
}

void TColorBox::SetValue(int value) {
    m_Value = value & 0xFFFFFF;
    int index = IndexOfValue(m_Value);
    if (index < 0) {
        const QString text = ColorFromBGR(m_Value).name();
        // The first unlisted colour gets a row just before "Custom...", at index 16; later ones
        // reuse that row.
        if (m_CustomIndex < 0) {
            m_CustomIndex = count() - 1;
            insertItem(m_CustomIndex, Swatch(m_Value), text, m_Value);
        } else {
            setItemIcon(m_CustomIndex, Swatch(m_Value));
            setItemText(m_CustomIndex, text);
            setItemData(m_CustomIndex, m_Value);
        }
        index = m_CustomIndex;
    }
    setCurrentIndex(index);
}

void TColorBox::Picked(int index) {
    if (ItemValue(index) != NoValue) {
        m_Value = ItemValue(index);
        return;
    }
    // "Custom..." is the current row by now, so even a cancelled dialog needs SetValue to reselect
    // the old colour.
    QColorDialog dialog(ColorFromBGR(m_Value), this);
    if (ShowModalNoShortCut(&dialog) == QDialog::Accepted)
        SetValue(BGRFromColor(dialog.currentColor()));
    else
        SetValue(m_Value);
}
