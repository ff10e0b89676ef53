#pragma once
#include "RecordEditSession.h"

namespace cangshu {

// The record rules of the audio-visual items (音像制品): "复制当前信息" starts the next item
// from the one just stored with these columns; its number is left for the operator.
RecordRules audioVisualRules();

} // namespace cangshu
