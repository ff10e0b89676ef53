#pragma once
#include "RecordForm.h"

namespace cangshu {

// The editor of the audio-visual items, titled "添加" or "修改" by their window: the record
// editor with the fields on "【基础信息】" and the picture on "【图片】", and
// "复制当前信息".
RecordForm audioVisualForm();

} // namespace cangshu
