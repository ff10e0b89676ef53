#pragma once
#include "lookup/WebBookItems.h"
#include "widgets/RowChooser.h"

#include <QVariantMap>
#include <memory>

namespace cangshu {

// "选择搜索到的信息": the Z39.50 result list, 名称 and its 22 columns.
std::unique_ptr<RowChooser> webBookChooser(const QList<WebBookItem>& items,
                                           QWidget* parent = nullptr);
// "选择查询到的书籍": bookinfo rows of the remote catalogue.
std::unique_ptr<RowChooser> bookInfoChooser(const QList<QVariantMap>& rows,
                                            QWidget* parent = nullptr);
// "选择查找到的期刊": masterdbqk rows for the periodical editor.
std::unique_ptr<RowChooser> periodicalChooser(const QList<QVariantMap>& rows,
                                              QWidget* parent = nullptr);

// One line: the only one without asking, else the operator's choice; -1 when cancelled.
int chooseRow(RowChooser& chooser);

} // namespace cangshu
