#include "PeriodicalEditSession.h"

namespace cangshu {

using namespace Qt::StringLiterals;

RecordRules PeriodicalEditSession::rules() {
    RecordRules r;
    r.copiedColumns = {u"馆藏总量"_s, u"馆内剩余"_s, u"期刊名称"_s, u"拼音"_s,     u"标准ISSN"_s,
                       u"主编信息"_s, u"期刊价格"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s,
                       u"出版地点"_s, u"期刊刊次"_s, u"总刊次数"_s, u"期刊刊期"_s, u"所属语种"_s,
                       u"期刊开本"_s, u"期刊页数"_s, u"存放位置"_s};
    r.carriedColumns = {u"期刊名称"_s, u"拼音"_s,     u"标准ISSN"_s, u"主编信息"_s,
                        u"期刊价格"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s,
                        u"出版地点"_s, u"期刊刊次"_s, u"总刊次数"_s, u"期刊刊期"_s,
                        u"所属语种"_s, u"期刊开本"_s, u"期刊页数"_s, u"存放位置"_s};
    return r;
}

PeriodicalEditSession::PeriodicalEditSession(Database& db, bool oneToOne, QString kindCondition)
    : RecordEditSession(db, ItemKind::periodicals(), rules(), oneToOne, std::move(kindCondition)) {}

} // namespace cangshu
