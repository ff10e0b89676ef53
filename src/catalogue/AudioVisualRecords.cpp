/*
 * Builds the record rules of the audio-visual items, listing the columns that are carried over
 * when the next item copies the current one.
 */
#include "AudioVisualRecords.h"

namespace cangshu {

using namespace Qt::StringLiterals;

RecordRules audioVisualRules() {
    // Every other rule field keeps its default.
    RecordRules r;
    r.carriedColumns = {u"名称"_s,     u"ISBN"_s,     u"主演"_s,     u"价格"_s,     u"分类号"_s,
                        u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"导演"_s,
                        u"存放位置"_s, u"密级"_s,     u"商品类型"_s, u"所属语种"_s, u"配送物品"_s,
                        u"区域类型"_s, u"印刷版面"_s, u"备注信息"_s, u"总数量"_s,   u"剩余数量"_s,
                        u"路径"_s};
    return r;
}

} // namespace cangshu
