#pragma once
#include "catalogue/PeriodicalContents.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cangshu {

// The contents editor: one article of 期刊目录, added ("添加期刊目录") or changed
// ("修改期刊目录"). Enter moves 期刊名称 → 期刊刊次 → 标题 → 关键词 → 作者 and saves there.
class ArticleEditor : public QDialog {
    Q_OBJECT
public:
    explicit ArticleEditor(Database& db, QWidget* parent = nullptr);

    static QString addTitle() { return QStringLiteral("添加期刊目录"); }
    static QString changeTitle() { return QStringLiteral("修改期刊目录"); }

    // A new article of that issue, or the stored one of that ID (false when it is gone).
    void beginAdd(const QString& periodical, const QString& issue);
    bool beginChange(qint64 id);
    // The editing widget of a column (QLineEdit, or QPlainTextEdit for 备注).
    QWidget* field(const QString& column) const { return m_fields.value(column); }
    // Articles stored since the editor opened.
    int storedCount() const { return m_stored; }

    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const contents::Article& article);
    contents::Article edited() const;
    void focusField(const QString& column);

    Database& m_db;
    QHash<QString, QWidget*> m_fields;
    qint64 m_id = 0; // 0 while adding
    contents::Article m_read;
    int m_stored = 0;
};

} // namespace cangshu
