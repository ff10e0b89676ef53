/*
 * Converts report templates between their in-memory structs and JSON objects, and checks a parsed
 * template against size limits. toJson walks the template from the top down: it writes the page
 * setup, then either the label grid with its items or the three list bands, and each item goes
 * through itemToJson, which leaves out values that equal their defaults. fromJson reads the page
 * first, because its content rectangle bounds the label grid and the bands. It then descends
 * through bandFromJson, itemsFromJson and itemFromJson; each stops at the first problem and puts a
 * message in *error naming where the item sits. The name tables serve both directions, so written
 * names and read names agree.
 */
#include "ReportTemplate.h"

#include <QJsonArray>

namespace cangshu::report {

namespace {

// Lets a grid or band stack exceed the content area by this much and still pass: a 190.005 mm
// total fits a 190 mm content area, a 190.02 mm total does not.
constexpr double kTolerance = 0.01; // mm; rounding of hand-written numbers
// Limits of a sane template, so that a hand-edited file cannot ask for absurd pages: no length
// beyond this (mm), no label or detail row smaller than one millimetre, no font beyond this (pt),
// no more labels on a side of a page.
constexpr double kMaxLength = 5000;
constexpr double kMinCell = 1;
constexpr double kMaxFontSize = 1000;
constexpr double kMaxShrinkingFontSize = 200;
// Checked on columns and rows separately, so one page can hold up to 200 × 200 labels.
constexpr int kMaxLabelsPerSide = 200;

// The range is symmetric, so positions may be negative: an item may start left of or above its
// label or band by up to kMaxLength.
bool withinLength(double v) {
    return v >= -kMaxLength && v <= kMaxLength;
}

// One table serves both directions: kindName searches it by value, and kindFromName searches it by
// exact, case-sensitive name.
const struct {
    ElementKind kind;
    const char* name;
} kKinds[] = {{ElementKind::Text, "text"},
              {ElementKind::Barcode, "barcode"},
              {ElementKind::Picture, "picture"},
              {ElementKind::Line, "line"},
              {ElementKind::Box, "box"}};

// symbologyFromName matches these names without regard to case, so "EAN13" reads as Ean13;
// symbologyName writes the lower-case form from this table.
const struct {
    Symbology symbology;
    const char* name;
} kSymbologies[] = {
    {Symbology::Code128, "code128"}, {Symbology::Code39, "code39"}, {Symbology::Ean13, "ean13"}};

// Reads only the horizontal bits of a combined alignment. Centre is tested first, and anything
// neither centred nor right-aligned is written as left.
QString horizontalName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Likewise for the vertical bits: an alignment with neither top nor bottom, such as AlignVCenter,
// is written as middle.
QString verticalName(Qt::Alignment a) {
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("middle");
}

// A missing key arrives here as an empty string and yields the default, left. Any other unknown
// word yields nullopt, which itemFromJson reports as an error.
std::optional<Qt::Alignment> horizontalFromName(const QString& s) {
    if (s.isEmpty() || s == QLatin1String("left"))
        return Qt::AlignLeft;
    if (s == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (s == QLatin1String("right"))
        return Qt::AlignRight;
    return std::nullopt;
}

// Same rule as horizontalFromName, with middle as the default.
std::optional<Qt::Alignment> verticalFromName(const QString& s) {
    if (s.isEmpty() || s == QLatin1String("middle"))
        return Qt::AlignVCenter;
    if (s == QLatin1String("top"))
        return Qt::AlignTop;
    if (s == QLatin1String("bottom"))
        return Qt::AlignBottom;
    return std::nullopt;
}

QJsonObject marginsToJson(const QMarginsF& m) {
    return {{"left", m.left()}, {"top", m.top()}, {"right", m.right()}, {"bottom", m.bottom()}};
}

// Each side is read on its own, so a margins object giving only "left": 5 keeps the other three
// sides of fallback. A value that is not an object keeps all of fallback. No range check happens
// here; fromJson does that.
QMarginsF marginsFromJson(const QJsonValue& v, const QMarginsF& fallback) {
    if (!v.isObject())
        return fallback;
    const QJsonObject o = v.toObject();
    return {o.value("left").toDouble(fallback.left()), o.value("top").toDouble(fallback.top()),
            o.value("right").toDouble(fallback.right()),
            o.value("bottom").toDouble(fallback.bottom())};
}

// Writes the geometry of every item, then only the keys its kind uses. name, a black colour,
// shrink and frame are left out when they hold defaults, and itemFromJson restores those defaults
// when the keys are missing.
QJsonObject itemToJson(const ReportItem& item) {
    QJsonObject o{{"kind", kindName(item.kind)},
                  {"x", item.rect.x()},
                  {"y", item.rect.y()},
                  {"width", item.rect.width()},
                  {"height", item.rect.height()}};
    if (!item.name.isEmpty())
        o["name"] = item.name;
    if (item.color != QColor(Qt::black))
        o["color"] = item.color.name();
    switch (item.kind) {
    case ElementKind::Text:
        o["text"] = item.text;
        o["font"] =
            QJsonObject{{"family", item.fontFamily}, {"size", item.fontSize}, {"bold", item.bold}};
        o["align"] = horizontalName(item.align);
        o["valign"] = verticalName(item.align);
        o["wrap"] = item.wordWrap;
        if (item.shrinkToFit)
            o["shrink"] = true;
        if (item.frame) {
            o["frame"] = true;
            o["lineWidth"] = item.lineWidth;
        }
        break;
    case ElementKind::Barcode:
        o["symbology"] = symbologyName(item.symbology);
        o["value"] = item.text;
        o["showText"] = item.showText;
        o["font"] =
            QJsonObject{{"family", item.fontFamily}, {"size", item.fontSize}, {"bold", item.bold}};
        break;
    case ElementKind::Picture:
        if (!item.column.isEmpty())
            o["column"] = item.column;
        o["keepAspect"] = item.keepAspect;
        if (item.frame) {
            o["frame"] = true;
            o["lineWidth"] = item.lineWidth;
        }
        break;
    case ElementKind::Line:
        o["lineWidth"] = item.lineWidth;
        break;
    case ElementKind::Box:
        o["lineWidth"] = item.lineWidth;
        if (item.fill.isValid())
            o["fill"] = item.fill.name();
        break;
    }
    return o;
}

// Builds the 1-based position used in error messages: index 0 with the name "Memo1" becomes 第 1
// 个项目（Memo1）, and without a name just 第 1 个项目.
QString itemLabel(int index, const QJsonObject& o) {
    const QString name = o.value("name").toString();
    return name.isEmpty() ? QStringLiteral("第 %1 个项目").arg(index + 1)
                          : QStringLiteral("第 %1 个项目（%2）").arg(index + 1).arg(name);
}

// Parses one entry of an items array; index is its 0-based position and where names the label or
// band it belongs to. Fields are checked in a fixed order, and the first invalid one sets *error
// and returns nullopt, so a message names one problem only.
std::optional<ReportItem> itemFromJson(const QJsonValue& value, int index, const QString& where,
                                       QString* error) {
    if (!value.isObject()) {
        *error = QStringLiteral("%1的第 %2 个项目不是对象。").arg(where).arg(index + 1);
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    const QString label = where + itemLabel(index, o);
    ReportItem item;
    const QString kind = o.value("kind").toString();
    const auto k = kindFromName(kind);
    if (!k) {
        *error = QStringLiteral(
                     "%1的类型“%2”无法识别（可用的类型：text、barcode、picture、line、box）。")
                     .arg(label, kind);
        return std::nullopt;
    }
    item.kind = *k;
    item.name = o.value("name").toString();
    item.rect = QRectF(o.value("x").toDouble(), o.value("y").toDouble(),
                       o.value("width").toDouble(), o.value("height").toDouble());
    // A line may have zero or negative width or height, because its rect runs from its start point
    // to its end point: a vertical line has width 0, and a line ending left of its start has a
    // negative width. Every other kind needs a positive size.
    if (item.kind != ElementKind::Line && (item.rect.width() <= 0 || item.rect.height() <= 0)) {
        *error = QStringLiteral("%1的宽度和高度必须大于 0。").arg(label);
        return std::nullopt;
    }
    // Applies to every kind, including the negative extents a line may have.
    if (!withinLength(item.rect.x()) || !withinLength(item.rect.y()) ||
        !withinLength(item.rect.width()) || !withinLength(item.rect.height())) {
        *error = QStringLiteral("%1的位置或尺寸超出 %2 毫米。").arg(label).arg(kMaxLength);
        return std::nullopt;
    }
    // A missing font object reads as empty, so every font key falls back: the default family, 7 pt
    // for a barcode and 9 pt otherwise, not bold. Font keys are read for every kind, even for
    // kinds whose font toJson does not write.
    const QJsonObject font = o.value("font").toObject();
    item.fontFamily = font.value("family").toString(defaultFontFamily());
    item.fontSize = font.value("size").toDouble(item.kind == ElementKind::Barcode ? 7 : 9);
    item.bold = font.value("bold").toBool(false);
    if (item.fontSize <= 0) {
        *error = QStringLiteral("%1的字号必须大于 0。").arg(label);
        return std::nullopt;
    }
    if (item.fontSize > kMaxFontSize) {
        *error = QStringLiteral("%1的字号不能大于 %2。").arg(label).arg(kMaxFontSize);
        return std::nullopt;
    }
    const auto h = horizontalFromName(o.value("align").toString());
    const auto v = verticalFromName(o.value("valign").toString());
    if (!h || !v) {
        *error =
            QStringLiteral(
                "%1的对齐方式无法识别（align：left、center、right；valign：top、middle、bottom）。")
                .arg(label);
        return std::nullopt;
    }
    // Combines one horizontal flag and one vertical flag; for example, center with bottom gives
    // AlignHCenter | AlignBottom.
    item.align = *h | *v;
    item.wordWrap = o.value("wrap").toBool(false);
    item.shrinkToFit = o.value("shrink").toBool(false);
    // Shrinking measures the text again at smaller sizes for every label: from an absurd
    // size that is work without end, for a text no label could show.
    if (item.shrinkToFit && item.fontSize > kMaxShrinkingFontSize) {
        *error =
            QStringLiteral("%1自动缩小时的字号不能大于 %2。").arg(label).arg(kMaxShrinkingFontSize);
        return std::nullopt;
    }
    item.frame = o.value("frame").toBool(false);
    // 0.2 applies whenever the key is absent, and a width of zero is accepted.
    item.lineWidth = o.value("lineWidth").toDouble(0.2);
    if (item.lineWidth < 0 || item.lineWidth > kMaxLength) {
        *error = QStringLiteral("%1的线宽无效。").arg(label);
        return std::nullopt;
    }
    // A missing color defaults to black. A value that is not a string, or that QColor cannot
    // parse, gives an invalid colour and the error below.
    item.color = QColor(o.value("color").toString(QStringLiteral("#000000")));
    // fill is read only when present, so an absent key leaves fill invalid, which means no fill. A
    // present but unreadable fill is an error rather than no fill.
    if (o.contains("fill"))
        item.fill = QColor(o.value("fill").toString());
    if (!item.color.isValid() || (o.contains("fill") && !item.fill.isValid())) {
        *error = QStringLiteral("%1的颜色无法识别（应写作 #rrggbb）。").arg(label);
        return std::nullopt;
    }
    // column and keepAspect are read for every kind, though toJson writes them only for pictures.
    item.column = o.value("column").toString();
    item.keepAspect = o.value("keepAspect").toBool(true);
    // Text takes its content from "text" and a barcode from "value", and both end up in item.text.
    // Other kinds keep text empty.
    if (item.kind == ElementKind::Text) {
        item.text = o.value("text").toString();
    } else if (item.kind == ElementKind::Barcode) {
        item.text = o.value("value").toString();
        item.showText = o.value("showText").toBool(true);
        // A barcode without a symbology key is Code128.
        const QString sym = o.value("symbology").toString(QStringLiteral("code128"));
        const auto s = symbologyFromName(sym);
        if (!s) {
            *error = QStringLiteral("%1的条码类型“%2”无法识别（可用：code128、code39、ean13）。")
                         .arg(label, sym);
            return std::nullopt;
        }
        item.symbology = *s;
    }
    return item;
}

// A missing or null items key means an empty list, not an error. Items are appended as they parse,
// so on failure the entries before the bad one are already in *items.
bool itemsFromJson(const QJsonValue& value, const QString& where, QList<ReportItem>* items,
                   QString* error) {
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray()) {
        *error = QStringLiteral("%1的 items 必须是数组。").arg(where);
        return false;
    }
    const QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) {
        auto item = itemFromJson(array.at(i), i, where, error);
        if (!item)
            return false;
        items->append(*item);
    }
    return true;
}

QJsonArray itemsToJson(const QList<ReportItem>& items) {
    QJsonArray a;
    for (const ReportItem& item : items)
        a.append(itemToJson(item));
    return a;
}

QJsonObject bandToJson(const Band& band) {
    return {{"height", band.height}, {"items", itemsToJson(band.items)}};
}

// An absent band leaves *band as it is: height 0 and no items. A present value that is not an
// object reads as an empty object, which also gives height 0. fromJson, not this function, decides
// whether height 0 is acceptable.
bool bandFromJson(const QJsonValue& value, const QString& where, Band* band, QString* error) {
    if (value.isUndefined())
        return true;
    const QJsonObject o = value.toObject();
    band->height = o.value("height").toDouble(0);
    if (band->height < 0) {
        *error = QStringLiteral("%1的高度不能为负数。").arg(where);
        return false;
    }
    return itemsFromJson(o.value("items"), where, &band->items, error);
}

} // namespace

// Uses the oriented size, so margins apply to the page as printed: a 210 × 297 page in landscape
// with 10 mm margins gives a 277 × 190 rectangle at (10, 10). Large margins can make the width or
// height zero or negative, and fromJson rejects such pages.
QRectF PageSetup::contentRect() const {
    const QSizeF s = orientedSize();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

// Returns an empty string for a value that is not in kKinds.
QString kindName(ElementKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

// Exact, case-sensitive match, so "Text" is not recognised.
std::optional<ElementKind> kindFromName(const QString& name) {
    for (const auto& k : kKinds)
        if (name == QLatin1String(k.name))
            return k.kind;
    return std::nullopt;
}

QString symbologyName(Symbology s) {
    for (const auto& k : kSymbologies)
        if (k.symbology == s)
            return QString::fromLatin1(k.name);
    return {};
}

std::optional<Symbology> symbologyFromName(const QString& name) {
    for (const auto& k : kSymbologies)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.symbology;
    return std::nullopt;
}

// itemFromJson uses this when a font object has no family key.
QString defaultFontFamily() {
    return QStringLiteral("WenQuanYi Micro Hei");
}

// Writes format and version 1 first. A template with labels writes labels and items but no list;
// otherwise it writes list but no labels, so only one layout survives a round trip.
QJsonObject toJson(const ReportTemplate& tpl) {
    QJsonObject o{{"format", "cangshu-report"}, {"version", 1}, {"name", tpl.name}};
    if (!tpl.title.isEmpty())
        o["title"] = tpl.title;
    // The size is written unrotated, as stored; orientation carries the rotation separately.
    o["page"] = QJsonObject{{"width", tpl.page.size.width()},
                            {"height", tpl.page.size.height()},
                            {"orientation", tpl.page.landscape ? "landscape" : "portrait"},
                            {"margins", marginsToJson(tpl.page.margins)}};
    if (tpl.labels) {
        const LabelGrid& g = *tpl.labels;
        QJsonObject labels{{"columns", g.columns},         {"rows", g.rows},
                           {"width", g.labelSize.width()}, {"height", g.labelSize.height()},
                           {"hgap", g.gap.width()},        {"vgap", g.gap.height()}};
        if (g.outline)
            labels["outline"] = true;
        o["labels"] = labels;
        o["items"] = itemsToJson(tpl.labelItems);
    } else {
        o["list"] = QJsonObject{{"header", bandToJson(tpl.list.header)},
                                {"detail", bandToJson(tpl.list.detail)},
                                {"footer", bandToJson(tpl.list.footer)}};
    }
    return o;
}

// Missing page keys default to 210 × 297 portrait with PageSetup's margins. Checks go from the
// page inward: the content rectangle is computed before any label or band is checked against it.
std::optional<ReportTemplate> fromJson(const QJsonObject& o, QString* error) {
    ReportTemplate tpl;
    tpl.name = o.value("name").toString();
    tpl.title = o.value("title").toString();
    const QJsonObject page = o.value("page").toObject();
    tpl.page.size = QSizeF(page.value("width").toDouble(210), page.value("height").toDouble(297));
    const QString orientation = page.value("orientation").toString(QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape")) {
        *error = QStringLiteral("页面方向“%1”无法识别（portrait 或 landscape）。").arg(orientation);
        return std::nullopt;
    }
    tpl.page.landscape = orientation == QLatin1String("landscape");
    tpl.page.margins = marginsFromJson(page.value("margins"), tpl.page.margins);
    // Computed before the size check, so a page whose margins leave no room fails the content
    // width and height tests below.
    const QRectF content = tpl.page.contentRect();
    if (tpl.page.size.width() <= 0 || tpl.page.size.height() <= 0 || content.width() <= 0 ||
        content.height() <= 0 || tpl.page.size.width() > kMaxLength ||
        tpl.page.size.height() > kMaxLength || !withinLength(tpl.page.margins.left()) ||
        !withinLength(tpl.page.margins.top()) || !withinLength(tpl.page.margins.right()) ||
        !withinLength(tpl.page.margins.bottom())) {
        *error = QStringLiteral("页面尺寸或页边距无效。");
        return std::nullopt;
    }

    // labels takes precedence: when a template has both labels and list, list is ignored.
    if (o.contains("labels")) {
        const QJsonObject l = o.value("labels").toObject();
        LabelGrid g;
        g.columns = l.value("columns").toInt(1);
        g.rows = l.value("rows").toInt(1);
        g.labelSize = QSizeF(l.value("width").toDouble(), l.value("height").toDouble());
        g.gap = QSizeF(l.value("hgap").toDouble(0), l.value("vgap").toDouble(0));
        g.outline = l.value("outline").toBool(false);
        if (g.columns < 1 || g.rows < 1 || g.labelSize.width() <= 0 || g.labelSize.height() <= 0 ||
            g.gap.width() < 0 || g.gap.height() < 0) {
            *error = QStringLiteral("标签的行数、列数、尺寸必须大于 0，间距不能为负数。");
            return std::nullopt;
        }
        if (g.columns > kMaxLabelsPerSide || g.rows > kMaxLabelsPerSide ||
            g.labelSize.width() < kMinCell || g.labelSize.height() < kMinCell ||
            g.gap.width() > kMaxLength || g.gap.height() > kMaxLength) {
            *error = QStringLiteral("标签不能小于 %1 毫米，每页的行数、列数不能超过 %2。")
                         .arg(kMinCell)
                         .arg(kMaxLabelsPerSide);
            return std::nullopt;
        }
        // Total grid size, with gaps only between labels: 3 columns of 60 mm with a 5 mm gap give
        // 3 × 60 + 2 × 5 = 190 mm, exactly the content width of a 210 mm portrait page with 10 mm
        // margins.
        const double w = g.columns * g.labelSize.width() + (g.columns - 1) * g.gap.width();
        const double h = g.rows * g.labelSize.height() + (g.rows - 1) * g.gap.height();
        if (w > content.width() + kTolerance || h > content.height() + kTolerance) {
            *error =
                QStringLiteral(
                    "%1 列 × %2 行标签（%3 × %4 毫米）超出了页面的可打印区域（%5 × %6 毫米）。")
                    .arg(g.columns)
                    .arg(g.rows)
                    .arg(w, 0, 'f', 1)
                    .arg(h, 0, 'f', 1)
                    .arg(content.width(), 0, 'f', 1)
                    .arg(content.height(), 0, 'f', 1);
            return std::nullopt;
        }
        tpl.labels = g;
        // Label items are checked against their own limits only, not against the label size.
        if (!itemsFromJson(o.value("items"), QStringLiteral("标签"), &tpl.labelItems, error))
            return std::nullopt;
    } else if (o.contains("list")) {
        const QJsonObject l = o.value("list").toObject();
        // Parsed in the order header, detail, footer; the first band that fails stops the rest.
        if (!bandFromJson(l.value("header"), QStringLiteral("页眉"), &tpl.list.header, error) ||
            !bandFromJson(l.value("detail"), QStringLiteral("明细"), &tpl.list.detail, error) ||
            !bandFromJson(l.value("footer"), QStringLiteral("页脚"), &tpl.list.footer, error))
            return std::nullopt;
        // Only the detail band must have a height; the header and footer may be 0 or absent.
        if (tpl.list.detail.height <= 0) {
            *error = QStringLiteral("明细的高度必须大于 0。");
            return std::nullopt;
        }
        if (tpl.list.detail.height < kMinCell) {
            *error = QStringLiteral("明细的高度不能小于 %1 毫米。").arg(kMinCell);
            return std::nullopt;
        }
        // A page must hold the header with at least one detail row, and also the header with the
        // footer; detail plus footer is not checked. With 277 mm of content, a 20 mm header and an
        // 8 mm detail band pass.
        if (tpl.list.header.height + tpl.list.detail.height > content.height() + kTolerance ||
            tpl.list.header.height + tpl.list.footer.height > content.height() + kTolerance) {
            *error = QStringLiteral("页眉加一行明细（或页眉加页脚）高于页面的可打印区域。");
            return std::nullopt;
        }
    } else {
        *error = QStringLiteral("模板既没有 labels（标签）也没有 list（列表）部分。");
        return std::nullopt;
    }
    return tpl;
}

} // namespace cangshu::report
