#pragma once
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLineEdit;

namespace cangshu {

// The quick search of the withdrawal and distribution lists: "快速查询=>" and one or more
// captioned boxes, each with its own search button; Enter in a box searches too.
class QuickSearchRow : public QWidget {
    Q_OBJECT
public:
    explicit QuickSearchRow(QWidget* parent = nullptr);

    // A captioned box; `name` is its object name, the button's is name + "查询".
    QLineEdit* addField(const QString& caption, const QString& name,
                        const std::function<void()>& search);
    void clearAll();

private:
    QHBoxLayout* m_row;
    QList<QLineEdit*> m_boxes;
};

} // namespace cangshu
