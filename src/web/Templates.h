#pragma once
#include <QString>
#include <QStringList>

#include <kainjow/mustache.hpp>
#include <map>
#include <string>

namespace cangshu::web {

using Data = kainjow::mustache::data;

// Mustache text of a Qt string.
inline std::string str(const QString& text) {
    return text.toStdString();
}

// The pages' templates: logic-less files that a library may restyle, each taken from the first
// folder that has it (the home's web/templates before the shipped one). Every value is
// HTML-escaped unless a template asks for it raw.
class Templates {
public:
    // The names of the templates the pages use ("layout", "search", ...).
    static const QStringList& names();

    // Reads and parses every template; false with the reason when one is missing or broken.
    bool load(const QStringList& folders, QString* error);

    // The page: the named template rendered into the layout.
    std::string page(const std::string& name, const Data& pageData, Data layoutData) const;

private:
    std::map<std::string, std::string> m_texts;
};

} // namespace cangshu::web
