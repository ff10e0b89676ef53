/*
 * Exercises DataGrid and its GridModel on a thousand readers. The checks cover loading rows in
 * blocks, footer aggregates, sorting by title clicks, edits written back only in management mode
 * and refused when the row changed meanwhile, column layouts, and the report and preview built
 * from a grid. The last test builds a GridReport straight from titles and rows to check how
 * columnWidths shares a page. SetUp rebuilds the tables for each engine test, so each one starts
 * from the same rows.
 */
#include "ListTables.h"
#include "core/RowWrite.h"
#include "report/ui/PreviewPages.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/GridReport.h"

#include <QApplication>
#include <QPrintPreviewWidget>

#include <QHeaderView>
#include <QPdfWriter>
#include <QSet>
#include <QTest>

using namespace cangshu;

class GridTest : public test::EngineTest {
protected:
    // Readers R0001 to R1000 get deposits of i % 10 + 0.5, so each value from 0.5 to 9.5 belongs
    // to exactly one hundred readers. One transaction holds all thousand inserts.
    void SetUp() override {
        EngineTest::SetUp();
        test::createListTables(db());
        Transaction tx(db());
        for (int i = 1; i <= 1000; ++i)
            test::addReader(db(), QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')),
                            QStringLiteral("读者%1").arg(i), i % 10 + 0.5);
        tx.commit();
    }
    // Reader number with a count footer, name, deposit with a sum footer, and 选中, which management
    // mode shows as a check box.
    QList<GridColumn> columns() {
        return {{QStringLiteral("读者编号"), QStringLiteral("读者编号"), 90, FooterKind::Count},
                {QStringLiteral("读者姓名"), QStringLiteral("姓名"), 120},
                {QStringLiteral("押金金额"), QStringLiteral("押金金额"), 80, FooterKind::Sum},
                {QStringLiteral("选中"), QStringLiteral("选中"), 40}};
    }
    ListQuery all() {
        return ListQuery::table(QStringLiteral("读者资料"), QStringLiteral("*"),
                                {QStringLiteral("[读者编号]")});
    }
    // Clicks five pixels into the title's section, at half the header's height.
    void clickTitle(DataGrid& grid, int column) {
        QHeaderView* h = grid.view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }
};

TEST_P(GridTest, OpensLazilyWithFooterFromAnAggregate) {
    DataGrid grid(db());
    grid.setColumns(columns());
    ASSERT_TRUE(grid.load(all())) << grid.lastError().toStdString();
    // Rows come in blocks on both engines; the list does not load all of them at once.
    GridModel* model = grid.model();
    // Fewer rows than the table holds after load shows that the model fetches on demand.
    EXPECT_LT(model->rowCount(), 1000);
    EXPECT_TRUE(model->canFetchMore());
    while (model->canFetchMore())
        model->fetchMore();
    ASSERT_EQ(model->rowCount(), 1000);
    for (int row = 0; row < 1000; ++row)
        ASSERT_EQ(model->fieldValue(row, QStringLiteral("读者编号")).toString(),
                  QStringLiteral("R%1").arg(row + 1, 4, 10, QLatin1Char('0')))
            << "every row once, in the list's order";
    // A hundred readers share each deposit: across the blocks each still comes once.
    model->sort(2, Qt::AscendingOrder);
    while (model->canFetchMore())
        model->fetchMore();
    QSet<QString> seen;
    for (int row = 0; row < model->rowCount(); ++row)
        seen.insert(model->fieldValue(row, QStringLiteral("读者编号")).toString());
    EXPECT_EQ(seen.size(), 1000);
    EXPECT_EQ(model->rowCount(), 1000);
    grid.refreshFooter();
    EXPECT_EQ(grid.footerText(0), QStringLiteral("1000"));
    // The name column has no footer kind, and here it carries the 合计 label.
    EXPECT_EQ(grid.footerText(1), QStringLiteral("合计"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("5000")); // 100 × (0.5 + 1.5 + ... + 9.5)
    // The first row carries the tint and the second has no background.
    EXPECT_EQ(
        grid.model()->data(grid.model()->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(),
        QColor(233, 251, 254));
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).isValid());
}

TEST_P(GridTest, TitleClicksSortAscendingThenDescending) {
    DataGrid grid(db());
    grid.setColumns(columns());
    grid.resize(600, 400);
    grid.show();
    // Only deposits under 2 remain, that is 0.5 and 1.5: the two hundred readers whose numbers end
    // in 0 or 1.
    ASSERT_TRUE(grid.load(all().narrowedTo({QStringLiteral("[押金金额]<?"), {2}})));
    auto first = [&](int column) { return grid.model()->index(0, column).data().toString(); };
    EXPECT_EQ(first(0), QStringLiteral("R0001"));
    clickTitle(grid, 1);
    EXPECT_EQ(grid.model()->sortedField(), QStringLiteral("读者姓名"));
    // Names sort as text. Among numbers ending in 0 or 1, 读者1 leads ascending, and after the
    // second click 读者991 leads descending.
    EXPECT_EQ(first(1), QStringLiteral("读者1"));
    clickTitle(grid, 1);
    EXPECT_EQ(first(1), QStringLiteral("读者991"));
    // A click on another title sorts that column ascending.
    clickTitle(grid, 0);
    EXPECT_EQ(first(0), QStringLiteral("R0001"));
    grid.refreshFooter();
    EXPECT_EQ(grid.footerText(0),
              QStringLiteral("200")); // the bound condition holds through sorting
}

TEST_P(GridTest, ManagementModeWritesEditsAndMarksQueryModeDoesNot) {
    DataGrid grid(db());
    grid.setColumns(columns());
    ASSERT_TRUE(grid.load(all()));
    GridModel* m = grid.model();
    // Before management mode, cells are not editable and setData is refused.
    EXPECT_FALSE(m->flags(m->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("改名")));

    // Management mode takes the table to write to and applies from the next load.
    grid.setManagement(QStringLiteral("读者资料"));
    ASSERT_TRUE(grid.load(all()));
    EXPECT_TRUE(m->flags(m->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(m->flags(m->index(0, 3)).testFlag(Qt::ItemIsUserCheckable));
    ASSERT_TRUE(m->setData(m->index(0, 1), QStringLiteral("改名")));
    ASSERT_TRUE(m->setData(m->index(1, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("改名"));
    EXPECT_EQ(m->index(1, 3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The edit is already in the table, with no separate save.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select [读者姓名] from [读者资料] where [读者编号]='R0001'"))
            .toString(),
        QStringLiteral("改名"));
    EXPECT_TRUE(
        db().scalar(QStringLiteral("select [选中] from [读者资料] where [读者编号]='R0002'"))
            .toBool());
}

TEST_P(GridTest, InPlaceEditsKeepWhatAnotherDeskChangedMeanwhile) {
    QList<GridColumn> cols = columns();
    cols[2].look = ColumnLook::Money;
    GridModel m(db());
    m.setColumns(cols);
    m.setEditable(QStringLiteral("读者资料"));
    m.load(all());
    QStringList failures;
    QObject::connect(&m, &GridModel::failed, [&](const QString& message) { failures << message; });
    const auto name = [&](const char* number) {
        return db()
            .scalar(QStringLiteral("select [读者姓名] from [读者资料] where [读者编号]=?"),
                    {QString::fromLatin1(number)})
            .toString();
    };

    // A direct write renames R0001 after the model loaded it, so the model's copy is stale.
    db().execute(
        QStringLiteral("update [读者资料] set [读者姓名]='别处' where [读者编号]='R0001'"));
    // The edit is refused and reported through failed with kChangedMeanwhile, and the other write
    // survives.
    EXPECT_FALSE(m.setData(m.index(0, 1), QStringLiteral("改名")));
    EXPECT_EQ(failures.value(0), kChangedMeanwhile);
    EXPECT_EQ(name("R0001"), QStringLiteral("别处"));
    // Row two was not changed elsewhere, so its edit goes through.
    ASSERT_TRUE(m.setData(m.index(1, 1), QStringLiteral("改名")));
    EXPECT_EQ(name("R0002"), QStringLiteral("改名"));

    // Amounts: two decimals at most, stored exactly.
    EXPECT_FALSE(m.setData(m.index(1, 2), QStringLiteral("1.005")));
    EXPECT_EQ(failures.value(1), QStringLiteral("金额输入错误！"));
    ASSERT_TRUE(m.setData(m.index(1, 2), QStringLiteral("0.3")));
    // An equality with 0.3 finds the row only if the amount was stored exactly.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者资料] where [押金金额]=0.3 "
                                         "and [读者编号]='R0002'"))
                  .toInt(),
              1);

    // What the desks keep is shown, not edited.
    m.setReadOnlyFields({QStringLiteral("押金金额")});
    // A read-only field is neither flagged editable nor accepted by setData.
    EXPECT_FALSE(m.flags(m.index(2, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(m.setData(m.index(2, 2), QStringLiteral("9")));
}

TEST_P(GridTest, LayoutsReorderHideAndResize) {
    DataGrid grid(db());
    grid.setColumns(columns());
    ASSERT_TRUE(grid.load(all()));
    // The layout names only two fields, and the result still has four columns: the named ones
    // first, in the given order.
    grid.applyLayout({{QStringLiteral("押金金额"), QStringLiteral("金额"), 55, true},
                      {QStringLiteral("读者编号"), QStringLiteral("编号"), 70, false}});
    const QList<ColumnLayout> l = grid.layout();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l.at(0),
              (ColumnLayout{QStringLiteral("押金金额"), QStringLiteral("金额"), 55, true}));
    EXPECT_EQ(l.at(1).field, QStringLiteral("读者编号"));
    EXPECT_FALSE(l.at(1).visible);
    // 读者编号 now sits at view column 1 and is hidden.
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    EXPECT_EQ(grid.view()->columnWidth(0), 55);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("金额"));

    // Exports and reports follow the visible columns in their order.
    auto rows = grid.rowSource();
    // The hidden column is left out of the export titles, and the renamed title is used.
    EXPECT_EQ(rows->titles(), (QStringList{QStringLiteral("金额"), QStringLiteral("姓名"),
                                           QStringLiteral("选中")}));
    GridReport report(grid, QStringLiteral("读者资料报表"), QDate(2024, 5, 1));
    EXPECT_EQ(report.rowCount(), 1000);
    const QString pdf = test::temporaryFolder() + QStringLiteral("/grid.pdf");
    QPdfWriter writer(pdf);
    EXPECT_GT(report.paint(&writer), 10);
    EXPECT_TRUE(report.writePdf(pdf));
    // Painting and writePdf both produce output; the file must be larger than a thousand bytes.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// The report reads as the grid: amounts formatted, the preview opening on the page's header.
TEST_P(GridTest, ReportCellsReadAsOnScreenAndThePreviewOpensOnTheHeader) {
    QList<GridColumn> c = columns();
    c[2].look = ColumnLook::Money;
    DataGrid grid(db());
    grid.setColumns(c);
    ASSERT_TRUE(grid.load(all()));
    GridReport report(grid, QStringLiteral("读者资料报表"), QDate(2024, 5, 1));
    ASSERT_EQ(report.rowCount(), 1000);
    // R0001's deposit is 1 % 10 + 0.5 = 1.5, shown in Money look as ￥1.50.
    EXPECT_EQ(report.rows().first().value(2), QStringLiteral("￥1.50"));

    GridReportPreview preview(grid, QStringLiteral("读者资料报表"), QDate(2024, 5, 1));
    // A normal window at a fixed size keeps the page count and the offset independent of the
    // screen.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QCoreApplication::processEvents();
    EXPECT_GT(preview.pageCount(), 1);
    // The preview opens on page 1, with the page top at most 20 pixels into the view.
    EXPECT_EQ(preview.preview()->currentPage(), 1);
    EXPECT_GE(previewPageTopOffset(preview.preview()), 0);
    EXPECT_LE(previewPageTopOffset(preview.preview()), 20);
}

CANGSHU_ENGINES(GridTest);

// Each column is as wide as its widest text; on a page too narrow the narrow columns keep
// theirs and the wide ones share the rest.
TEST(GridReportTest, ColumnsFitTheirTextUpToThePageWidth) {
    const GridReport report(
        {QStringLiteral("出生日期"), QStringLiteral("联系电话"), QStringLiteral("联系地址")},
        {{QStringLiteral("1990-01-01"), QStringLiteral("13800138000"),
          QStringLiteral("北京市海淀区中关村南大街五号院十二号楼")},
         {QString(), QStringLiteral("010-62345678"), QString()}},
        QStringLiteral("读者资料报表"), QDate(2024, 5, 1));
    const QFontMetrics fm(QApplication::font());
    const int padding = 4;
    // A 5000-wide page leaves room for every column's widest text plus padding on both sides.
    const QList<int> wide = report.columnWidths(fm, fm, 5000, padding);
    ASSERT_EQ(wide.size(), 3);
    EXPECT_GE(wide[0], fm.horizontalAdvance(QStringLiteral("1990-01-01")) + 2 * padding);
    EXPECT_GE(wide[1], fm.horizontalAdvance(QStringLiteral("010-62345678")) + 2 * padding);
    // The empty cells in the second row do not narrow the first and third columns.
    EXPECT_GE(wide[2],
              fm.horizontalAdvance(QStringLiteral("北京市海淀区中关村南大街五号院十二号楼")));

    // Room for the third column, but less than its text.
    const int page = wide[0] + wide[1] + std::max(wide[0], wide[1]) + 10;
    ASSERT_LT(page, wide[0] + wide[1] + wide[2]);
    const QList<int> narrow = report.columnWidths(fm, fm, page, padding);
    // The two narrow columns keep their full widths; only the wide one gives way, and the total
    // still fits the page.
    EXPECT_EQ(narrow[0], wide[0]);
    EXPECT_EQ(narrow[1], wide[1]);
    EXPECT_LE(narrow[0] + narrow[1] + narrow[2], page);
}
