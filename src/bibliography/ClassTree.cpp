/*
 * Builds the class tree of a classification table, keeps a GBK text copy of it in the home as a
 * cache, and edits the table's rows. buildClassTree reads every row once and links the rows by 父号,
 * starting from 0. The cache has one node per line, indented one tab per level, and parseTreeCache
 * rebuilds the nesting from that indentation. loadClassTreeForDisplay prefers the cache and
 * otherwise builds the tree and writes it; ClassTreeStore's edits change only the table.
 */
#include "ClassTree.h"

#include "core/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>

namespace cangshu {

namespace {

void sortSiblings(QList<ClassNode>& nodes) {
    // Siblings are ordered by number as text, so 10 comes before 9; equal numbers keep their query
    // order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ClassNode& a, const ClassNode& b) { return a.number < b.number; });
}

void appendLines(const QList<ClassNode>& nodes, int depth, QString& out) {
    for (const ClassNode& node : nodes) {
        // Depth-first, each parent before its children, and every line ends in CR LF.
        out += QString(depth, u'\t');
        out += node.text();
        out += QStringLiteral("\r\n");
        appendLines(node.children, depth + 1, out);
    }
}

} // namespace

ClassParts splitNodeText(const QString& text) {
    const qsizetype star = text.indexOf(u'*');
    // Only the first * splits: A*马*列 gives number A and name 马*列; with no *, the whole text is the
    // number.
    if (star < 0)
        return {text, {}};
    return {text.left(star), text.mid(star + 1)};
}

QList<ClassNode> buildClassTree(const Database& db, const ClassScheme& scheme) {
    // One query for the whole table; the tree is assembled in memory.
    struct Row {
        qint64 id;
        qint64 parent;
        QString number;
        QString name;
    };
    QList<Row> rows;
    QHash<qint64, QList<int>> childrenOf;
    QSqlQuery q = db.run(
        QStringLiteral("select [ID],[父号],[分类号],[分类名称] from [%1]").arg(scheme.table));
    while (q.next()) {
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                     q.value(3).toString()});
        // A row whose 父号 is null reads as 0 and so becomes a root.
        childrenOf[rows.last().parent].append(int(rows.size() - 1));
    }
    QSet<qint64> visited;
    std::function<QList<ClassNode>(qint64)> build = [&](qint64 parent) {
        QList<ClassNode> nodes;
        for (int i : childrenOf.value(parent)) {
            const Row& r = rows[i];
            if (visited.contains(r.id)) // a cycle in 父号 would never end
                continue;
            visited.insert(r.id);
            ClassNode node{r.id, r.number, r.name, {}};
            if (r.id != parent)
                node.children = build(r.id);
            nodes.append(std::move(node));
        }
        sortSiblings(nodes);
        return nodes;
    };
    // Only rows reachable from 父号 0 appear; a group whose parents never lead back to 0 is left
    // out.
    return build(0);
}

QByteArray treeCacheBytes(const QList<ClassNode>& roots) {
    QString text;
    appendLines(roots, 0, text);
    return toGbk(text);
}

QList<ClassNode> parseTreeCache(const QByteArray& bytes) {
    QList<ClassNode> roots;
    // The path from the root to the last node read: stack[d] is the list of depth d.
    QList<QList<ClassNode>*> stack{&roots};
    const QString text = fromGbk(bytes);
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        int depth = 0;
        while (depth < line.size() && (line[depth] == u'\t' || line[depth] == u' '))
            ++depth;
        const QString nodeText = line.mid(depth);
        if (nodeText.isEmpty())
            continue;
        // A line deeper than one below its predecessor hangs under the deepest open node.
        depth = std::min(depth, int(stack.size()) - 1);
        // Truncating before the append matters: append can move the list's nodes, and every
        // pointer to their children sits at a deeper index that is dropped here.
        stack.resize(depth + 1);
        const ClassParts parts = splitNodeText(nodeText);
        // Nodes read from the cache carry ID 0; only a tree built from the database has real IDs.
        stack[depth]->append(ClassNode{0, parts.number, parts.name, {}});
        stack.append(&stack[depth]->last().children);
    }
    return roots;
}

bool writeTreeCache(const QString& path, const QList<ClassNode>& roots, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the cache only on commit, so a failed write leaves the old cache in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(treeCacheBytes(roots)) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool readTreeCache(const QString& path, QList<ClassNode>* roots) {
    roots->clear();
    QFile file(path);
    // Only a file that cannot be opened returns false; an empty file gives an empty tree and true.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *roots = parseTreeCache(file.readAll());
    return true;
}

QList<ClassNode> loadClassTreeForDisplay(const Database& db, const Home& home,
                                         const ClassScheme& scheme) {
    const QString path = home.path(scheme.cacheFile);
    QList<ClassNode> roots;
    if (QFileInfo::exists(path) && readTreeCache(path, &roots))
        return roots;
    roots = buildClassTree(db, scheme);
    // A cache that cannot be written is ignored, and the tree from the database is returned either
    // way.
    writeTreeCache(path, roots);
    return roots;
}

bool renewTreeCache(const Database& db, const Home& home, const ClassScheme& scheme,
                    QString* error) {
    return writeTreeCache(home.path(scheme.cacheFile), buildClassTree(db, scheme), error);
}

Outcome ClassTreeStore::checkDialog(const QString& number, const QString& name) {
    // When both fields are empty, the field named in the refusal is number.
    if (number.isEmpty() || name.isEmpty())
        return Outcome::refused(QStringLiteral("分类号和分类名必须填写！"),
                                number.isEmpty() ? QStringLiteral("number")
                                                 : QStringLiteral("name"));
    return Outcome::done();
}

qint64 ClassTreeStore::addClass(qint64 parentId, const QString& number, const QString& name) const {
    const QString n = number.trimmed();
    const QString m = name.trimmed();
    if (n.isEmpty() || m.isEmpty())
        return 0;
    // Returns the new row's ID, or 0 without any insert when either text is blank after trimming.
    return m_db.insert(
        QStringLiteral("insert into [%1] ([父号],[分类号],[分类名称]) values (?,?,?)")
            .arg(m_scheme.table),
        {parentId, n, m}, QStringLiteral("ID"));
}

bool ClassTreeStore::changeClass(qint64 id, const QString& number, const QString& name) const {
    const QString n = number.trimmed();
    const QString m = name.trimmed();
    if (n.isEmpty() || m.isEmpty())
        return false;
    m_db.execute(
        QStringLiteral("update [%1] set [分类号]=?,[分类名称]=? where [ID]=?").arg(m_scheme.table),
        {n, m, id});
    return true;
}

int ClassTreeStore::deleteBranch(qint64 id) const {
    Transaction tx(m_db);
    QList<qint64> branch{id};
    QSet<qint64> seen{id};
    // Breadth-first: branch grows while it is walked, and seen keeps a cycle in 父号 from looping
    // forever.
    for (qsizetype i = 0; i < branch.size(); ++i) {
        QSqlQuery q =
            m_db.run(QStringLiteral("select [ID] from [%1] where [父号]=?").arg(m_scheme.table),
                     {branch[i]});
        while (q.next()) {
            const qint64 child = q.value(0).toLongLong();
            if (!seen.contains(child)) {
                seen.insert(child);
                branch.append(child);
            }
        }
    }
    int removed = 0;
    // Rows are deleted one at a time inside the transaction, and the total counts the rows
    // actually removed, the starting ID included.
    for (qint64 classId : branch)
        removed += m_db.execute(QStringLiteral("delete from [%1] where [ID]=?").arg(m_scheme.table),
                                {classId});
    tx.commit();
    return removed;
}

// A root answers 0, and 0 is also the default passed to scalar for an ID with no row.
qint64 ClassTreeStore::parentOf(qint64 id) const {
    return m_db
        .scalar(QStringLiteral("select [父号] from [%1] where [ID]=?").arg(m_scheme.table), {id}, 0)
        .toLongLong();
}

} // namespace cangshu
