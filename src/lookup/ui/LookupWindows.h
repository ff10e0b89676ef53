#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

// The master-catalogue searches "超强版查询图书数据库" / "超强版查询期刊数据库", opened by the
// editors' "超强版" buttons under the keys "MasterBooks" / "MasterPeriodicals".
void addLookupWindows(WindowFactories& factories);

} // namespace cangshu
