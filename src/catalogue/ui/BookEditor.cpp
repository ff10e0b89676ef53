#include "BookEditor.h"
#include "BookIsbnSearch.h"
#include "lookup/CoverSearch.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace cangshu {

namespace {

using namespace Qt::StringLiterals;

// The fields in the order of the form, three to a row: label, column, where Enter, Down and Up
// go, and each field's own work.
QList<FormField> bookFields() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    return {
        F(u"书籍编号："_s, u"书籍编号"_s, u"标准ISBN"_s, u"标准ISBN"_s)
            .doing(E::Number)
            .with(FieldAid::IssueNumber)
            .inked(FieldInk::Blue)
            .key(),
        F(u"标准ISBN："_s, u"标准ISBN"_s, u"书籍名称"_s, u"书籍名称"_s, u"书籍编号"_s)
            .doing(E::Isbn)
            .key()
            .tip(u"敲回车键，检查相同ISBN！"_s),
        F(u"书籍名称："_s, u"书籍名称"_s, u"当前本数"_s, u"当前本数"_s, u"标准ISBN"_s)
            .doing(E::Title)
            .key()
            .tip(u"敲回车键，进行书名查重！"_s),
        F(u"分卷册号："_s, u"当前本数"_s, u"出版社名"_s, u"出版社名"_s, u"书籍名称"_s),
        F(u"出版社名："_s, u"出版社名"_s, u"作者信息"_s, u"作者信息"_s, u"当前本数"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"作者信息："_s, u"作者信息"_s, u"出版地点"_s, u"出版地点"_s, u"出版社名"_s),
        F(u"出版地点："_s, u"出版地点"_s, u"书籍价格"_s, u"书籍价格"_s, u"作者信息"_s),
        F(u"书籍价格："_s, u"书籍价格"_s, u"书籍页码"_s, u"书籍页码"_s, u"出版地点"_s)
            .inked(FieldInk::Blue),
        F(u"书籍页码："_s, u"书籍页码"_s, u"出版日期"_s, u"出版日期"_s, u"书籍价格"_s),
        F(u"出版日期："_s, u"出版日期"_s, u"书籍开本"_s, u"书籍开本"_s, u"书籍页码"_s),
        F(u"书籍开本："_s, u"书籍开本"_s, u"所属语种"_s, u"所属语种"_s).as(C::Dictionary),
        F(u"所属语种："_s, u"所属语种"_s, u"配送物品"_s, u"配送物品"_s).as(C::Dictionary),
        F(u"配送物品："_s, u"配送物品"_s, u"书籍版次"_s, u"书籍版次"_s, u"所属语种"_s),
        F(u"书籍版次："_s, u"书籍版次"_s, u"印刷版面"_s, u"印刷版面"_s, u"配送物品"_s),
        F(u"印刷版面："_s, u"印刷版面"_s, u"所属丛书"_s, u"所属丛书"_s).as(C::Dictionary),
        F(u"所属丛书："_s, u"所属丛书"_s, u"藏书总量"_s, u"藏书总量"_s, u"印刷版面"_s),
        F(u"藏书总量："_s, u"藏书总量"_s, u"馆内剩余"_s, u"馆内剩余"_s, u"所属丛书"_s)
            .inked(FieldInk::Red),
        F(u"馆内剩余："_s, u"馆内剩余"_s, u"密级"_s, u"中图分类"_s, u"藏书总量"_s)
            .inked(FieldInk::Blue),
        F(u"密    级："_s, u"密级"_s, u"中图分类"_s).as(C::Dictionary),
        F(u"分 类 号："_s, u"中图分类"_s, u"分类名称"_s, u"分类名称"_s, u"馆内剩余"_s)
            .doing(E::ClassNumber)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"种次号"_s, u"种次号"_s, u"中图分类"_s),
        F(u"种 次 号："_s, u"种次号"_s, {}, u"索书号"_s, u"分类名称"_s)
            .doing(E::CallNumber)
            .with(FieldAid::EnterHint),
        F(u"索 书 号："_s, u"索书号"_s, {}, u"存放位置"_s, u"种次号"_s),
        F(u"存放位置："_s, u"存放位置"_s, u"馆藏地"_s, u"密级"_s).as(C::Dictionary),
        F(u"馆 藏 地："_s, u"馆藏地"_s, u"内容简介"_s).as(C::Dictionary).unlit(),
        F(u"在馆状态："_s, u"在馆状态"_s)
            .as(C::FixedList, {u"在馆"_s, u"不可借"_s, u"借出"_s})
            .unlit(),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"内容简介："_s, u"内容简介"_s).as(C::Memo).unlit(),
        F(u"备注信息："_s, u"备注信息"_s).as(C::Memo),
    };
}

} // namespace

RecordForm BookEditor::bookForm() {
    RecordForm f;
    f.addTitle = addTitle();
    f.changeTitle = changeTitle();
    f.lookupCaption = u"特色功能：输入ISBN号或书籍名称自动通过互联网查找书目信息"_s;
    f.searchBoxes = {{u"ISBN号码："_s, u"13位ISBN号码"_s}, {u"按书名搜："_s, u"输入书名搜索"_s}};
    f.lookupControls = {{u"点击搜书名"_s},
                        {u"预编书库"_s, true},
                        {u"搜索"_s},
                        {u"搜封面"_s, false, PlacedControl::Shown::TitleSearch}};
    f.lookupStatus = u"等待搜索......"_s;
    f.fields = bookFields();
    f.fieldsPerRow = 3;
    f.recallIsbnCaption = u"存在相同的ISBN，调出对应书籍资料"_s;
    f.recallTitleCaption = u"书名查重"_s;
    f.afterClassPick = u"书籍价格"_s;
    f.afterPublisherPick = u"作者信息"_s;
    f.classPickerTitle = u"选择图书类型"_s;
    f.coverCaption = u"封面图片"_s;
    f.cameraCaption = u"视频拍照"_s;
    f.cameraNumberMissing = u"请先输入书籍编号！"_s;
    f.masterCaption = u"超强版"_s;
    f.masterWindowKey = u"MasterBooks"_s;
    f.masterBesideCover = true;
    f.optionsPanel = true;
    f.copyExistingCaption = u"复制已有书籍"_s;
    f.chooserTitle = u"选择书籍"_s;
    return f;
}

BookEditor::BookEditor(Database& db, const Home& home, BookEditSession& session,
                       BookEditorSettings settings, QWidget* parent)
    : RecordEditor(db, home, session, bookForm(), std::move(settings), parent),
      m_bookSession(session), m_isbnSearch(new BookIsbnSearch(db, this, this)),
      m_coverSearch(new CoverSearch(home, loadCoverSettings(home), this)) {
    m_isbnSearch->setSources(this->settings().lookup);
    m_isbnSearch->fill = [this](const QVariantMap& columns, LookupSource source) {
        if (m_bookSession.state() == RecordEditSession::State::Browse)
            return;
        fillFound(columns);
        isbnSearchBox()->clear();
        focusField(u"书籍编号"_s);
        // A record from outside brings its cover along when covers are searched at all.
        const bool online =
            source == LookupSource::RemoteCatalogue || source == LookupSource::Z3950;
        if (online && this->settings().titleSearch)
            startCoverSearch();
    };
    m_isbnSearch->status = [this](const QString& text) {
        if (lookupStatus())
            lookupStatus()->setText(text);
    };
    if (auto* search = qobject_cast<QPushButton*>(placedControl(u"搜索"_s))) {
        search->setEnabled(true);
        connect(search, &QPushButton::clicked, this, &BookEditor::searchIsbn);
    }
    if (auto* byTitle = qobject_cast<QPushButton*>(placedControl(u"点击搜书名"_s))) {
        byTitle->setEnabled(this->settings().titleSearch);
        connect(byTitle, &QPushButton::clicked, this, &BookEditor::searchTitle);
    }
    if (QWidget* preCatalogue = placedControl(u"预编书库"_s))
        preCatalogue->setEnabled(true);
    if (auto* cover = qobject_cast<QPushButton*>(placedControl(u"搜封面"_s))) {
        cover->setEnabled(true);
        connect(cover, &QPushButton::clicked, this, &BookEditor::searchCover);
    }
    connect(m_coverSearch, &CoverSearch::finished, this, &BookEditor::coverFinished);
}

void BookEditor::searchIsbn() {
    const auto* preCatalogue = qobject_cast<QCheckBox*>(placedControl(u"预编书库"_s));
    const QString typed = isbnSearchBox()->text().trimmed();
    if (isbnSearchRefusal(typed).isEmpty())
        m_lastIsbn = typed;
    if (!m_isbnSearch->run(typed, preCatalogue && preCatalogue->isChecked()))
        isbnSearchBox()->setFocus();
}

void BookEditor::searchTitle() {
    QLineEdit* box = titleSearchBox();
    if (!box || !settings().titleSearch)
        return;
    const std::optional<QVariantMap> found = m_isbnSearch->runTitle(box->text());
    if (!found || m_bookSession.state() == RecordEditSession::State::Browse) {
        box->setFocus();
        return;
    }
    fillFound(*found);
    box->clear();
    focusField(u"书籍编号"_s);
}

void BookEditor::done(int result) {
    m_isbnSearch->cancel();
    RecordEditor::done(result);
}

void BookEditor::searchCover() {
    if (const QString typed = isbnSearchBox()->text().trimmed(); !typed.isEmpty())
        m_lastIsbn = typed;
    if (m_lastIsbn.isEmpty())
        return;
    startCoverSearch();
}

void BookEditor::startCoverSearch() {
    if (lookupStatus())
        lookupStatus()->setText(u"系统正在搜索封面图片,请稍后......"_s);
    // The small waiting window stays while the search runs.
    if (!m_coverWaiting)
        m_coverWaiting = new ProgressWindow(this, ProgressWindow::Kind::CoverSearch);
    m_coverWaiting->start(u"系统正在搜索封面图片,请稍后......"_s);
    m_coverSearch->start(m_lastIsbn);
}

void BookEditor::coverFinished(const CoverResult& result) {
    if (m_coverWaiting)
        m_coverWaiting->finish();
    if (lookupStatus()) {
        lookupStatus()->setText(result.error.isEmpty() ? u"等待搜索......"_s : result.error);
        // Why nothing was searched shows for a while, then the line waits again.
        if (!result.error.isEmpty())
            QTimer::singleShot(kStatusShownMs, lookupStatus(),
                               [label = lookupStatus()] { label->setText(u"等待搜索......"_s); });
    }
    if (!result.found || result.files.isEmpty() ||
        m_bookSession.state() == RecordEditSession::State::Browse)
        return;
    const Outcome stored = m_bookSession.setCoverFromFile(result.files.first());
    if (!stored.ok)
        showNotice(this, stored.message);
    fillFound({});
}

} // namespace cangshu
