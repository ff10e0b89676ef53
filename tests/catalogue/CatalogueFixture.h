#pragma once
#include "support/TestDatabase.h"

#include <QDate>
#include <QVariantMap>

namespace cangshu::test {

// A library schema with its seed rows and a fixed today, and a builder for book rows.
class CatalogueTest : public EngineTest {
protected:
    static QDate today() { return {2024, 5, 10}; }
    void SetUp() override;
    // Inserts a book with the given columns (the others take their defaults); returns its ID.
    qint64 addBook(const QVariantMap& columns);
    qint64 addClass(qint64 parent, const QString& number, const QString& name,
                    const QString& table = QStringLiteral("图书类型"));
    qint64 count(const QString& sql, const QVariantList& params = {});
};

// Two workstations on one shared database: a SQLite file, or the PostgreSQL test database.
// db() is the first; other() opens the second. Same schema, seed and today as CatalogueTest.
class TwoWorkstationsTest : public ::testing::TestWithParam<Engine> {
protected:
    static QDate today() { return {2024, 5, 10}; }
    void SetUp() override;
    void TearDown() override;
    Database& db() { return *m_db; }
    std::unique_ptr<Database> other() const;
    qint64 count(const QString& sql, const QVariantList& params = {});

    QString m_file;
    std::unique_ptr<Database> m_db;
};

} // namespace cangshu::test
