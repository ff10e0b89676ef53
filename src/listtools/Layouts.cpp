/*
 * Stores list column layouts (field, title, width, visibility) as JSON under a "columns" key.
 * LayoutFiles pairs a saved file "<name>.txt" with a working file "<name>ls.txt" in the home's
 * layout folder. takeSavedLayout loads the saved file and moves it to the working name,
 * saveWorking rewrites the working file, and restoreLayoutFiles moves the working file of each
 * name in layoutNames back to the saved name.
 */
#include "Layouts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace cangshu {

bool saveLayout(const QString& file, const QList<ColumnLayout>& columns) {
    QJsonArray array;
    for (const ColumnLayout& c : columns)
        array.append(QJsonObject{{QStringLiteral("field"), c.field},
                                 {QStringLiteral("title"), c.title},
                                 {QStringLiteral("width"), c.width},
                                 {QStringLiteral("visible"), c.visible}});
    // The folder is created first because QSaveFile opens only inside an existing folder; commit
    // then makes the new file appear whole.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("columns"), array}}).toJson());
    return out.commit();
}

bool loadLayout(const QString& file, QList<ColumnLayout>* columns) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    // The shape is checked before columns is cleared, so a false return leaves the caller's list
    // as it was, even for a file that opened but holds other JSON.
    if (!doc.isObject() || !doc.object().value(QStringLiteral("columns")).isArray())
        return false;
    columns->clear();
    for (const QJsonValue& v : doc.object().value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        ColumnLayout c;
        c.field = o.value(QStringLiteral("field")).toString();
        // Missing keys fall back: the title to the field, the width to 100 and visible to true;
        // entries without a field are dropped.
        c.title = o.value(QStringLiteral("title")).toString(c.field);
        c.width = o.value(QStringLiteral("width")).toInt(100);
        c.visible = o.value(QStringLiteral("visible")).toBool(true);
        if (!c.field.isEmpty())
            columns->append(c);
    }
    return true;
}

QString LayoutFiles::layoutFile() const {
    return m_home.layoutFolder() + QStringLiteral("/%1.txt").arg(m_name);
}

QString LayoutFiles::workingFile() const {
    return m_home.layoutFolder() + QStringLiteral("/%1ls.txt").arg(m_name);
}

bool LayoutFiles::takeSavedLayout(QList<ColumnLayout>* columns) const {
    if (!QFile::exists(layoutFile()) || !loadLayout(layoutFile(), columns))
        return false;
    // After a successful load, the saved file moves to the working name, where saveWorking later
    // rewrites it.
    QFile::rename(layoutFile(), workingFile());
    return true;
}

bool LayoutFiles::saveWorking(const QList<ColumnLayout>& columns) const {
    QFile::remove(workingFile());
    return saveLayout(workingFile(), columns);
}

const QStringList& layoutNames() {
    static const QStringList names{QStringLiteral("qkfind"),       QStringLiteral("readerfind"),
                                   QStringLiteral("bookfind"),     QStringLiteral("qk"),
                                   QStringLiteral("reader"),       QStringLiteral("book"),
                                   QStringLiteral("bookLendfind"), QStringLiteral("bookReturnfind"),
                                   QStringLiteral("qkLendfind"),   QStringLiteral("qkReturnfind")};
    return names;
}

void restoreLayoutFiles(const Home& home) {
    for (const QString& name : layoutNames()) {
        const LayoutFiles files(home, name);
        // Only names in layoutNames are restored, so a working file for any other name stays where
        // it is.
        if (QFile::exists(files.workingFile()))
            QFile::rename(files.workingFile(), files.layoutFile());
    }
}

} // namespace cangshu
