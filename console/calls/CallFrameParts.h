#pragma once
// Pieces the call frames share: their nested panels, the lists' design font, the list font the main
// window applies, and the list views' update bracket.
#include <QString>

class QFont;
class QFrame;
class QWidget;
class TComponent;

// A plain panel with a zero-margin vertical layout, registered under the name.
QFrame *AddFramePanel(QWidget *parent, TComponent *owner, const char *name);
// Arial, bold, 15 pixels high.
void SetCallListDesignFont(QWidget *list);
// The font's family on the list's font (the rest stays).
void CopyListFont(QWidget *list, const QFont &font);

// Holds a view's painting back until it goes, on every path.
class TUpdateBracket {
public:
    explicit TUpdateBracket(QWidget *view);
    ~TUpdateBracket();
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    QWidget *m_View;
};
