// The caption-holding model base: the horizontal header shows the captions it keeps, and the language
// switch writes translated ones back for the columns it has, under the display or the edit role.
#include "console/widgets/CaptionedTableModel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The smallest model that can be built on the base: two columns to match the two captions, and no
// rows, as only the header is tested.
class TTwoColumns : public TCaptionedTableModel {
public:
    TTwoColumns() : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number")}, nullptr) {}
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};

// One attempt to write a caption, with the answer expected from setHeaderData.
struct TWrite {
    const char *What;
    int Section;
    Qt::Orientation Orientation;
    int Role;
    bool Taken;
};

TEST(CaptionedTableModel, KeepsTheCaptionsOfItsColumns) {
    TTwoColumns model;
    // The role is left out here; Qt's default is the display role, which the next line names
    // outright.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Number"));
    // A role that has no caption gives an invalid value and not the caption text.
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(CaptionedTableModel, TakesACaptionOnlyForItsOwnColumns) {
    // Columns 0 and 1 exist, so -1 and 2 are the nearest sections that must be refused.
    const TWrite writes[] = {
        {"display role", 1, Qt::Horizontal, Qt::DisplayRole, true},
        {"edit role, as the language switch writes a framed caption", 0, Qt::Horizontal, Qt::EditRole, true},
        {"another role", 0, Qt::Horizontal, Qt::ToolTipRole, false},
        {"the vertical header", 0, Qt::Vertical, Qt::DisplayRole, false},
        {"a column past the last", 2, Qt::Horizontal, Qt::DisplayRole, false},
        {"a negative column", -1, Qt::Horizontal, Qt::DisplayRole, false},
    };
    for (const TWrite &write : writes) {
        // A new model for each case, so that an accepted "Nom" cannot leak into the next one.
        TTwoColumns model;
        std::vector<std::pair<int, int>> changed;
        // The lambda runs inside setHeaderData, so the list is complete when that call returns.
        QObject::connect(&model, &QAbstractItemModel::headerDataChanged,
                         [&](Qt::Orientation, int first, int last) { changed.emplace_back(first, last); });
        EXPECT_EQ(model.setHeaderData(write.Section, write.Orientation, QStringLiteral("Nom"), write.Role),
                  write.Taken)
            << write.What;
        // A refused write must leave no trace: no signal, and both captions as they were.
        if (!write.Taken) {
            EXPECT_TRUE(changed.empty()) << write.What;
            EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name")) << write.What;
            EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Number")) << write.What;
            continue;
        }
        ASSERT_EQ(changed.size(), 1u) << write.What;
        // First and last are both the written column, so views refresh that one alone.
        EXPECT_EQ(changed[0], std::make_pair(write.Section, write.Section)) << write.What;
        EXPECT_EQ(model.headerData(write.Section, Qt::Horizontal).toString(), QStringLiteral("Nom"))
            << write.What;
        // 1 - Section is the other column: after writing 0, column 1 must still read "Number".
        EXPECT_EQ(model.headerData(1 - write.Section, Qt::Horizontal).toString(),
                  write.Section == 0 ? QStringLiteral("Number") : QStringLiteral("Name"))
            << write.What;
    }
}

} // namespace
