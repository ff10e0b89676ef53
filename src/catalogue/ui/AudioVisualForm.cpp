/*
 * Describes the audio-visual record editor as data and runs no logic of its own. The RecordForm
 * holds 23 field entries, each giving a label, a column, the fields that Enter and Down lead to
 * and the one Up returns to, and optionally its control, ink colour and helper. Further settings
 * give the layout, where focus lands after the class and publisher pickers, and the captions and
 * questions. AudioVisualWindow hands the result to RecordEditor and reads the titles from it.
 */
#include "AudioVisualForm.h"

namespace cangshu {

using namespace Qt::StringLiterals;

// A new RecordForm is built on every call, so each caller gets its own copy.
RecordForm audioVisualForm() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    RecordForm f;
    // The window sets one of these two as the editor's title in openEditor before showing it.
    f.addTitle = u"添加"_s;
    f.changeTitle = u"修改"_s;
    // Three to a row; Enter and Down move on in the order of the form, Up goes back.
    f.fields = {
        F(u"编    号："_s, u"编号"_s, u"名称"_s, u"名称"_s).inked(FieldInk::Blue).key(),
        F(u"名    称："_s, u"名称"_s, u"ISBN"_s, u"ISBN"_s, u"编号"_s).key(),
        F(u"标准ISBN："_s, u"ISBN"_s, u"主演"_s, u"主演"_s, u"名称"_s),
        F(u"主    演："_s, u"主演"_s, u"导演"_s, u"导演"_s, u"ISBN"_s),
        F(u"导    演："_s, u"导演"_s, u"价格"_s, u"价格"_s, u"主演"_s),
        F(u"价    格："_s, u"价格"_s, u"分类号"_s, u"分类号"_s, u"导演"_s).inked(FieldInk::Blue),
        F(u"分 类 号："_s, u"分类号"_s, u"分类名称"_s, u"分类名称"_s, u"价格"_s)
            .doing(E::ClassPicker)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"密级"_s, u"密级"_s, u"分类号"_s),
        F(u"密    级："_s, u"密级"_s, u"出版社名"_s).as(C::Dictionary),
        F(u"出版社名："_s, u"出版社名"_s, u"出版地点"_s, u"出版地点"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"出版地点："_s, u"出版地点"_s, u"出版日期"_s, u"出版日期"_s, u"出版社名"_s),
        F(u"出版日期："_s, u"出版日期"_s, u"总数量"_s, u"总数量"_s, u"出版地点"_s),
        F(u"总 数 量："_s, u"总数量"_s, u"剩余数量"_s, u"剩余数量"_s, u"出版日期"_s)
            .inked(FieldInk::Red),
        F(u"剩余数量："_s, u"剩余数量"_s, u"存放位置"_s, u"存放位置"_s, u"总数量"_s)
            .inked(FieldInk::Blue),
        F(u"存放位置："_s, u"存放位置"_s, u"商品类型"_s).as(C::Dictionary),
        F(u"商品类型："_s, u"商品类型"_s, u"区域类型"_s).as(C::Dictionary),
        F(u"区域类型："_s, u"区域类型"_s, u"印刷版面"_s).as(C::Dictionary),
        F(u"印刷版面："_s, u"印刷版面"_s, u"所属语种"_s).as(C::Dictionary),
        F(u"所属语种："_s, u"所属语种"_s, u"配送物品"_s).as(C::Dictionary),
        F(u"配送物品："_s, u"配送物品"_s, u"路径"_s, u"路径"_s),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"选择文件："_s, u"路径"_s, u"备注信息"_s, {}, u"配送物品"_s).with(FieldAid::FileName),
        F(u"备注信息："_s, u"备注信息"_s).as(C::Memo),
    };
    f.fieldsPerRow = 3;
    // After a class pick, focus lands on 密级, the field that follows 分类名称 in the Enter order, so
    // 分类名称 itself is not visited.
    f.afterClassPick = u"密级"_s;
    // After a publisher pick, focus jumps straight to 商品类型, past the five fields from 出版地点 to 存放位置
    // that Enter would otherwise visit one by one.
    f.afterPublisherPick = u"商品类型"_s;
    f.classPickerTitle = u"音像制品、电子出版物分类"_s;
    f.classWindowPicks = true;
    f.publisherSetsIsbn = true;
    f.copyNextCaption = u"复制当前信息"_s;
    f.continueQuestion = u"保存成功！是否继续添加？（Y/N）"_s;
    f.fieldsPage = u"【基础信息】"_s;
    f.picturePage = u"【图片】"_s;
    f.picturePlaceholder = u"此处为图片"_s;
    return f;
}

} // namespace cangshu
