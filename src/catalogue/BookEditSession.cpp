#include "BookEditSession.h"

namespace cangshu {

RecordRules BookEditSession::rules() {
    RecordRules r;
    r.copiedColumns = {
        QStringLiteral("书籍名称"), QStringLiteral("拼音"),     QStringLiteral("标准ISBN"),
        QStringLiteral("作者信息"), QStringLiteral("书籍价格"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("存放位置"),
        QStringLiteral("密级"),     QStringLiteral("当前本数"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("备注信息"),
        QStringLiteral("内容简介"), QStringLiteral("图片"),     QStringLiteral("bookimage"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("索书号"),
        QStringLiteral("种次号")};
    return r;
}

BookEditSession::BookEditSession(Database& db, bool oneToOne, QString kindCondition)
    : RecordEditSession(db, ItemKind::books(), rules(), oneToOne, std::move(kindCondition)) {}

} // namespace cangshu
