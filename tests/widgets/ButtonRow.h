#pragma once
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// The window's own visible push buttons, left to right (a window's command bar).
inline QList<QPushButton*> buttonRow(QWidget* window) {
    QList<QPushButton*> row;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->parentWidget() == window && b->isVisible())
            row << b;
    std::sort(row.begin(), row.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return row;
}

inline QStringList buttonCaptions(QWidget* window) {
    QStringList captions;
    for (QPushButton* b : buttonRow(window))
        captions << b->text();
    return captions;
}
