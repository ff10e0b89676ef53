/*
 * Cuts catalogue text into the tokens the index stores and the tokens a query looks for, and gives
 * the same character classes as regex brackets and SQL tests so that engine-side code can cut text
 * the same way. Text is first prepared (compatibility form and lower case, only when needed), then
 * split at separators into groups. Within a group a run of ordinary characters makes one word, and
 * each single character is an item of its own. Index tokens keep every item plus each pair of
 * neighbouring singles, while query tokens prefer those pairs. Code fields instead drop separators
 * and are cut into fixed-length pieces.
 */
#include "SearchText.h"

#include <utility>

namespace cangshu {

namespace {

struct Range {
    char32_t from, to;
};

// Punctuation, symbols, spaces and controls.
constexpr Range kSeparators[] = {
    {0x0001, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x2000, 0x2BFF}, {0x3000, 0x3006}, {0x3008, 0x303F}, {0x30FB, 0x30FB},
    {0xFE10, 0xFE1F}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
    {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF}};

// Characters that are words of their own: kana, bopomofo, Han (with 〇), Hangul syllables.
constexpr Range kSingles[] = {{0x3007, 0x3007}, {0x3040, 0x30FF},  {0x3100, 0x312F},
                              {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  {0xAC00, 0xD7AF},
                              {0xF900, 0xFAFF}, {0x20000, 0x3FFFF}};

template <std::size_t N> bool inRanges(const Range (&ranges)[N], char32_t c) {
    for (const Range& r : ranges)
        if (c >= r.from && c <= r.to)
            return true;
    return false;
}

bool isSeparator(char32_t c) {
    // Zero is tested apart because the separator table starts at 1.
    return c == 0 || inRanges(kSeparators, c);
}

bool isSingle(char32_t c) {
    return inRanges(kSingles, c);
}

QList<char32_t> codePoints(const QString& text) {
    QList<char32_t> out;
    for (const uint c : text.toUcs4())
        out << char32_t(c);
    return out;
}

// The compatibility form changes nothing of ASCII and of the unified Han characters, nor does
// lower case of Han: most catalogue text needs neither pass.
QString prepared(const QString& text) {
    bool upper = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any character outside ASCII and the unified Han block sends the whole text through NFKC
        // and lower case, so fullwidth "ＡＢ" becomes "ab".
        if (u >= 0x80 && (u < 0x4E00 || u > 0x9FFF))
            return text.normalized(QString::NormalizationForm_KC).toLower();
        upper = upper || (u >= u'A' && u <= u'Z');
    }
    // ASCII and Han text is lowered only when it has a capital, and otherwise comes back
    // unchanged.
    return upper ? text.toLower() : text;
}

QString escapeCodePoint(char32_t c) {
    return c > 0xFFFF ? QStringLiteral("\\U%1").arg(uint(c), 8, 16, QChar(u'0'))
                      : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QChar(u'0'));
}

template <std::size_t N> QString bracket(const Range (&ranges)[N]) {
    QString out = QStringLiteral("[");
    for (const Range& r : ranges) {
        out += escapeCodePoint(r.from);
        if (r.to != r.from)
            out += u'-' + escapeCodePoint(r.to);
    }
    return out + u']';
}

} // namespace

namespace {

// A word, or a character of its own.
struct Item {
    QString text;
    bool single;
};

// The text's runs without a separator, each as its items in order.
QList<QList<Item>> groups(const QString& text) {
    QList<QList<Item>> out;
    QList<Item> group;
    QString word;
    // Flushes the pending word into the group. std::exchange leaves the word empty for the next
    // run.
    const auto endWord = [&] {
        if (!word.isEmpty())
            group << Item{std::exchange(word, QString()), false};
    };
    // For "Qt编程 入门" this yields two groups: [qt, 编, 程] and [入, 门].
    for (const char32_t c : codePoints(prepared(text))) {
        if (isSeparator(c)) {
            endWord();
            if (!group.isEmpty())
                out << std::exchange(group, QList<Item>());
        } else if (isSingle(c)) {
            endWord();
            group << Item{QString::fromUcs4(&c, 1), true};
        } else {
            word += QString::fromUcs4(&c, 1);
        }
    }
    endWord();
    if (!group.isEmpty())
        out << group;
    return out;
}

} // namespace

QStringList indexTokens(const QString& text) {
    QStringList tokens;
    for (const QList<Item>& group : groups(text))
        for (qsizetype i = 0; i < group.size(); ++i) {
            tokens << group[i].text;
            // Each single is kept, plus its pair with a following single, so "红楼梦" gives 红, 红楼, 楼,
            // 楼梦, 梦.
            if (group[i].single && i + 1 < group.size() && group[i + 1].single)
                tokens << group[i].text + group[i + 1].text;
        }
    return tokens;
}

QList<QueryToken> queryTokens(const QString& text, bool* startsWithWord) {
    QList<QueryToken> out;
    const QList<QList<Item>> all = groups(text);
    for (qsizetype g = 0; g < all.size(); ++g) {
        const QList<Item>& group = all[g];
        for (qsizetype i = 0; i < group.size(); ++i) {
            const Item& item = group[i];
            // Only the text's very last item can be marked, and singles are always marked false,
            // so the flag is true only when the text ends in a word.
            const bool last = g + 1 == all.size() && i + 1 == group.size();
            if (!item.single) {
                out << QueryToken{item.text, last};
                continue;
            }
            const bool before = i > 0 && group[i - 1].single;
            const bool after = i + 1 < group.size() && group[i + 1].single;
            // A single next to another single is looked up only through pairs, so "红楼梦" asks for
            // 红楼 and 楼梦. A lone single is asked for as itself.
            if (after)
                out << QueryToken{item.text + group[i + 1].text, false};
            else if (!before)
                out << QueryToken{item.text, false};
        }
    }
    if (startsWithWord)
        *startsWithWord = !all.isEmpty() && !all.first().first().single;
    return out;
}

QString searchCode(const QString& text) {
    QString code;
    for (const char32_t c : codePoints(prepared(text))) {
        if (!isSeparator(c))
            code += QString::fromUcs4(&c, 1);
    }
    return code;
}

QStringList codeTrigrams(const QString& code) {
    const QList<uint> points = code.toUcs4();
    const auto* c = reinterpret_cast<const char32_t*>(points.constData());
    // A code no longer than kShortestCodePart is kept whole, and an empty code yields nothing.
    if (points.size() <= kShortestCodePart)
        return code.isEmpty() ? QStringList() : QStringList{code};
    QStringList out;
    // The window slides by one, so a code of n points gives n − kShortestCodePart + 1 pieces.
    for (qsizetype i = 0; i + kShortestCodePart <= points.size(); ++i)
        out << QString::fromUcs4(c + i, kShortestCodePart);
    return out;
}

bool isCharacterPair(const QString& token) {
    const QList<char32_t> c = codePoints(token);
    // Exactly two points, both singles: this tells the pair tokens of indexTokens apart from
    // words.
    return c.size() == 2 && isSingle(c[0]) && isSingle(c[1]);
}

QString separatorClassRegex() {
    return bracket(kSeparators);
}

QString singleCharacterClassRegex() {
    return bracket(kSingles);
}

QString isSingleCharacterSql(const QString& codePoint) {
    QStringList tests;
    for (const Range& r : kSingles) {
        // A one-point range becomes an equality, so 0x3007 gives "x = 12295".
        const QString test = r.from == r.to
                                 ? QStringLiteral("%1 = %2").arg(codePoint).arg(uint(r.from))
                                 : QStringLiteral("%1 BETWEEN %2 AND %3")
                                       .arg(codePoint)
                                       .arg(uint(r.from))
                                       .arg(uint(r.to));
        // The unified Han characters first: most text holds them.
        r.from == 0x4E00 ? tests.prepend(test) : tests.append(test);
    }
    return u'(' + tests.join(QStringLiteral(" OR ")) + u')';
}

} // namespace cangshu
