#pragma once
#include "listtools/PickListSpec.h"

namespace cangshu {

// The reader pick list "选择读者" over 读者资料; a choice returns the 读者编号.
PickListSpec readerPickList();

} // namespace cangshu
