/*
 * Loads each page template from the first folder holding "<name>.html", parsing it once only to
 * reject bad syntax, and keeps the text by name. page() parses the named text and the layout again
 * on every call, renders the page into the layout's "body" value and returns the layout's output.
 * page() looks texts up with at(), so load must have succeeded first.
 */
#include "Templates.h"

#include <QDir>
#include <QFile>

namespace cangshu::web {

const QStringList& Templates::names() {
    static const QStringList list{QStringLiteral("layout"),  QStringLiteral("search"),
                                  QStringLiteral("item"),    QStringLiteral("login"),
                                  QStringLiteral("account"), QStringLiteral("message")};
    return list;
}

bool Templates::load(const QStringList& folders, QString* error) {
    // A failing load returns at once, leaving only the texts read before it.
    m_texts.clear();
    for (const QString& name : names()) {
        const QString file = name + QStringLiteral(".html");
        bool found = false;
        for (const QString& folder : folders) {
            QFile f(QDir(folder).filePath(file));
            // A folder without the file is passed over, but one whose file cannot be read or
            // parsed ends the load; later folders are not tried.
            if (!f.exists())
                continue;
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read %1").arg(f.fileName());
                return false;
            }
            const std::string text = f.readAll().toStdString();
            kainjow::mustache::mustache parsed(text);
            if (!parsed.is_valid()) {
                *error = QStringLiteral("%1: %2").arg(
                    f.fileName(), QString::fromStdString(parsed.error_message()));
                return false;
            }
            m_texts[name.toStdString()] = text;
            found = true;
            break;
        }
        if (!found) {
            *error = QStringLiteral("no template %1 in %2").arg(file, folders.join(u", "));
            return false;
        }
    }
    return true;
}

std::string Templates::page(const std::string& name, const Data& pageData, Data layoutData) const {
    kainjow::mustache::mustache body(m_texts.at(name));
    layoutData.set("body", body.render(pageData));
    kainjow::mustache::mustache layout(m_texts.at("layout"));
    return layout.render(layoutData);
}

} // namespace cangshu::web
