#pragma once
// A progress bar drawn as a row of small bars, each in the colour a callback gives it, with a
// caption drawn right-aligned over it (the queue rows' bar of waiting calls).
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class TSegmentedProgressBar : public QWidget {
public:
    explicit TSegmentedProgressBar(QWidget *parent = nullptr);

    int Maximum() const { return m_Maximum; }
    void SetMaximum(int maximum);
    int BarCount() const { return m_BarCount; }
    int Position() const { return m_Position; }
    // Kept between 0 and the maximum.
    void SetPosition(int position);
    // The bars lit at the current position.
    int LitBars() const;

    QString Caption() const { return m_Caption; }
    void SetCaption(const QString &caption);
    QColor TextColor() const { return m_TextColor; }
    void SetTextColor(const QColor &color);

    // The colour of bar nr (from 0); without it the palette's highlight.
    std::function<QColor(int nr)> OnGetColor;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_Maximum = 100;
    int m_BarCount = 20;
    int m_Position = 0;
    QString m_Caption;
    QColor m_TextColor = Qt::black;
};
