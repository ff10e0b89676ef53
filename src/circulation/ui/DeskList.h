#pragma once
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace cangshu {

// A column of a desk's list: its title, its width and what a line shows in it. A width of 0
// hides the column (the ID, charges a kind does not have); Fit makes it as wide as its title.
template <typename Line> struct DeskColumn {
    static constexpr int Fit = -1;
    QString caption;
    int width = Fit;
    std::function<QString(const Line&)> value;
};

template <typename Line> using DeskColumns = QList<DeskColumn<Line>>;

// The list of a circulation desk: read-only rows selected whole, hidden columns, and for
// desks that work on ticked rows a tick box in the first column.
class DeskList : public QTreeWidget {
    Q_OBJECT
public:
    template <typename Line>
    explicit DeskList(const DeskColumns<Line>& columns, QWidget* parent = nullptr)
        : DeskList(captionsOf(columns), widthsOf(columns), parent) {}

    // Appends the line's row; with a tick box when ticked has a value.
    template <typename Line>
    QTreeWidgetItem* addLine(const DeskColumns<Line>& columns, const Line& line,
                             std::optional<bool> ticked = std::nullopt) {
        QStringList cells;
        for (const DeskColumn<Line>& c : columns)
            cells << c.value(line);
        return addCells(cells, ticked);
    }

signals:
    // The operator ticked or unticked row `row`.
    void tickChanged(int row, bool ticked);

private:
    DeskList(const QStringList& captions, const QList<int>& widths, QWidget* parent);
    QTreeWidgetItem* addCells(const QStringList& cells, std::optional<bool> ticked);

    template <typename Line> static QStringList captionsOf(const DeskColumns<Line>& columns) {
        QStringList out;
        for (const DeskColumn<Line>& c : columns)
            out << c.caption;
        return out;
    }
    template <typename Line> static QList<int> widthsOf(const DeskColumns<Line>& columns) {
        QList<int> out;
        for (const DeskColumn<Line>& c : columns)
            out << c.width;
        return out;
    }
};

} // namespace cangshu
