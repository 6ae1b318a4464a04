#pragma once
// A table model that keeps its column captions: the views show them as the horizontal header, and the
// language switch writes the translated ones back through setHeaderData.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

class TCaptionedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // One caption per column, in column order.
    TCaptionedTableModel(const QStringList &captions, QObject *parent);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The column captions, as the language switch translates them.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    bool IsCaption(int section, Qt::Orientation orientation) const;

    QStringList m_Captions;
};
