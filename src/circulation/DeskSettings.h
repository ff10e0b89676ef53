#pragma once
#include "core/Database.h"

#include <QString>

namespace cangshu {

// The library-wide circulation parameters and the operator at the desk.
struct DeskSettings {
    bool oneToOne = true; // 参数设置.一对一 = 1
    int returnMode = 1;   // 参数设置.还书: 1 lists all loans of a reader, 0 card then book
    QString operatorName;
};

// Reads 一对一 and 还书 from 参数设置 (还书 reads as 1 when missing or null).
DeskSettings loadDeskSettings(const Database& db, const QString& operatorName);

} // namespace cangshu
