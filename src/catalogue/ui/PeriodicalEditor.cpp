#include "PeriodicalEditor.h"
#include "PeriodicalIssnSearch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace cangshu {

namespace {

using namespace Qt::StringLiterals;

// The fields in the order of the form, two to a row: label, column, where Enter, Down and Up
// go. Down runs 期刊编号 … 期刊开本 and 配送物品 … 存放位置; Up runs back.
QList<FormField> periodicalFields() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    return {
        F(u"期刊编号："_s, u"期刊编号"_s, u"标准ISSN"_s, u"标准ISSN"_s)
            .with(FieldAid::IssueNumber)
            .inked(FieldInk::Blue)
            .key(),
        F(u"标准ISSN："_s, u"标准ISSN"_s, u"期刊名称"_s, u"期刊名称"_s, u"期刊编号"_s),
        F(u"期刊名称："_s, u"期刊名称"_s, u"主编信息"_s, u"主编信息"_s, u"标准ISSN"_s).key(),
        F(u"主编信息："_s, u"主编信息"_s, u"期刊价格"_s, u"期刊价格"_s, u"期刊名称"_s),
        F(u"期刊价格："_s, u"期刊价格"_s, u"中图分类"_s, u"中图分类"_s, u"主编信息"_s)
            .inked(FieldInk::Blue),
        F(u"中图分类："_s, u"中图分类"_s, u"分类名称"_s, u"分类名称"_s, u"期刊价格"_s)
            .doing(E::ClassNumber)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"出版社名"_s, u"出版社名"_s, u"中图分类"_s),
        F(u"出版社名："_s, u"出版社名"_s, u"出版地点"_s, u"出版地点"_s, u"分类名称"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"出版地点："_s, u"出版地点"_s, u"期刊刊次"_s, u"期刊刊次"_s, u"出版社名"_s),
        F(u"期刊刊次："_s, u"期刊刊次"_s, u"总刊次数"_s, u"总刊次数"_s, u"出版地点"_s),
        F(u"总刊次数："_s, u"总刊次数"_s, u"馆藏总量"_s, u"馆藏总量"_s, u"期刊刊次"_s),
        F(u"馆藏总量："_s, u"馆藏总量"_s, u"馆内剩余"_s, u"馆内剩余"_s, u"总刊次数"_s)
            .inked(FieldInk::Red),
        F(u"馆内剩余："_s, u"馆内剩余"_s, u"期刊刊期"_s, u"期刊刊期"_s, u"馆藏总量"_s)
            .inked(FieldInk::Blue),
        F(u"期刊刊期："_s, u"期刊刊期"_s, u"所属语种"_s, u"所属语种"_s, u"馆内剩余"_s)
            .as(C::FixedList,
                {u"每日"_s, u"周刊"_s, u"半月刊"_s, u"月刊"_s, u"双月刊"_s, u"季刊"_s, u"年刊"_s}),
        F(u"所属语种："_s, u"所属语种"_s, u"期刊开本"_s, u"期刊开本"_s, u"期刊刊期"_s)
            .as(C::Dictionary),
        F(u"期刊开本："_s, u"期刊开本"_s, u"配送物品"_s, {}, u"所属语种"_s)
            .as(C::FixedList, {u"64开"_s, u"32开"_s, u"16开"_s, u"8开"_s, u"4开"_s}),
        F(u"配送物品："_s, u"配送物品"_s, u"期刊页数"_s, u"期刊页数"_s),
        F(u"期刊页数："_s, u"期刊页数"_s, u"存放位置"_s, u"存放位置"_s, u"配送物品"_s),
        F(u"存放位置："_s, u"存放位置"_s, u"备注信息"_s, {}, u"期刊页数"_s).as(C::Dictionary),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"内容附注："_s, u"备注信息"_s).as(C::Memo).unlit(),
    };
}

} // namespace

RecordForm PeriodicalEditor::periodicalForm() {
    RecordForm f;
    f.addTitle = addTitle();
    f.changeTitle = changeTitle();
    f.lookupCaption = u"特色功能：输入ISSN号自动通过互联网查找期刊信息"_s;
    f.searchBoxes = {{u"搜ISSN号"_s, u"8位ISSN号码 如：1002-8439"_s, true},
                     {u"搜期刊名称"_s, {}, true}};
    f.lookupControls = {{u"搜索"_s}};
    f.lookupStatus = u"等待搜索......"_s;
    f.fields = periodicalFields();
    f.fieldsPerRow = 2;
    f.afterClassPick = u"出版社名"_s;
    f.afterPublisherPick = u"期刊刊次"_s;
    f.classPickerTitle = u"选择图书类型"_s;
    f.coverCaption = u"封面图片"_s;
    f.cameraCaption = u"视频照相"_s;
    f.cameraNumberMissing = u"请先输入期刊编号！"_s;
    f.cameraSavesPeriodical = true;
    f.masterCaption = u"超强版"_s;
    f.masterWindowKey = u"MasterPeriodicals"_s;
    f.copyNextCaption = u"复制上本信息"_s;
    f.copyExistingCaption = u"复制已有期刊"_s;
    f.chooserTitle = u"选择期刊"_s;
    f.continueQuestion = u"保存成功！是否继续添加？"_s;
    return f;
}

PeriodicalEditor::PeriodicalEditor(Database& db, const Home& home, PeriodicalEditSession& session,
                                   RecordEditorSettings settings, QWidget* parent)
    : RecordEditor(db, home, session, periodicalForm(), std::move(settings), parent),
      m_periodicalSession(session), m_lookup(new PeriodicalIssnSearch(db, this, this)) {
    m_lookup->setSources(this->settings().lookup);
    m_lookup->fill = [this](const QVariantMap& columns) {
        if (m_periodicalSession.state() == RecordEditSession::State::Browse)
            return;
        fillFound(columns);
        issnBox()->clear();
        titleBox()->clear();
        focusField(u"期刊编号"_s);
    };
    m_lookup->status = [this](const QString& text) {
        if (lookupStatus())
            lookupStatus()->setText(text);
    };
    if (auto* button = qobject_cast<QPushButton*>(placedControl(u"搜索"_s))) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &PeriodicalEditor::search);
    }
    // Typing into a box chooses its search; choosing an option selects its box's text for
    // typing over; Enter in the title box searches too.
    connect(issnBox(), &QLineEdit::textEdited, this, [this] { chooseOption(false); });
    connect(titleBox(), &QLineEdit::textEdited, this, [this] { chooseOption(true); });
    for (const bool byTitle : {false, true})
        connect(searchOption(byTitle ? 1 : 0), &QRadioButton::clicked, this, [this, byTitle] {
            chooseOption(byTitle);
            QLineEdit* box = byTitle ? titleBox() : issnBox();
            box->setFocus();
            box->selectAll();
        });
    titleBox()->installEventFilter(this);
    // A double-click on the number asks for one, as "自动编号" does.
    field(u"期刊编号"_s)->installEventFilter(this);
}

void PeriodicalEditor::chooseOption(bool byTitle) {
    m_byTitle = byTitle;
    searchOption(byTitle ? 1 : 0)->setChecked(true);
}

void PeriodicalEditor::search() {
    QLineEdit* box = m_byTitle ? titleBox() : issnBox();
    const bool ok = m_byTitle ? m_lookup->byTitle(box->text()) : m_lookup->byIssn(box->text());
    if (!ok) {
        box->setFocus();
        box->selectAll();
    }
}

void PeriodicalEditor::showEvent(QShowEvent* event) {
    RecordEditor::showEvent(event);
    chooseOption(false);
    focusField(u"期刊编号"_s);
}

bool PeriodicalEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleBox()) {
        if (event->type() == QEvent::FocusIn)
            chooseOption(true);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                search();
                return true;
            }
        }
    } else if (watched == issnBox() && event->type() == QEvent::FocusIn) {
        chooseOption(false);
    } else if (watched == field(u"期刊编号"_s) && event->type() == QEvent::MouseButtonDblClick) {
        issueNumber();
        return true;
    }
    return RecordEditor::eventFilter(watched, event);
}

} // namespace cangshu
