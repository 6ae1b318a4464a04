#pragma once
// A colour picker for the settings pages: the sixteen standard colours, the value it was given when
// that is none of them, and "Custom..." for the colour dialog. Values are 0x00BBGGRR.
#include <QComboBox>

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget *parent = nullptr);

    int Value() const { return m_Value; }
    // Any value; one that is not a standard colour is shown as an item of its own.
    void SetValue(int value);

private:
    void Picked(int index);
    int ItemValue(int index) const;
    int IndexOfValue(int value) const;

    int m_Value = 0;
    int m_CustomIndex = -1;
};
