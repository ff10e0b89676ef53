/*
 * Tests how a table's saved column layout moves between its layout file and a working file under a
 * home folder. takeSavedLayout loads the layout and moves it to the working file, saveWorking
 * overwrites the working file, and restoreLayoutFiles moves working files back for the known
 * names. Each test gets its own home, so no file from one test reaches another.
 */
#include "listtools/Layouts.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

using namespace cangshu;

namespace {
Home freshHome() {
    // The static counter gives each call a distinct folder name within a run, so every test starts
    // in an empty folder.
    static int n = 0;
    const QString root = test::temporaryFolder() + QStringLiteral("/home%1").arg(++n);
    QDir().mkpath(root + QStringLiteral("/database"));
    return Home(root);
}
// Only the first width varies, so layouts written with different widths compare unequal.
QList<ColumnLayout> sample(int width) {
    return {{QStringLiteral("读者编号"), QStringLiteral("编号"), width, true},
            {QStringLiteral("押金金额"), QStringLiteral("押金金额"), 60, false}};
}
// A load failure fails the current test and reports the file name, but the list is still returned
// so the comparison after it reports too.
QList<ColumnLayout> load(const QString& file) {
    QList<ColumnLayout> l;
    EXPECT_TRUE(loadLayout(file, &l)) << file.toStdString();
    return l;
}
} // namespace

TEST(Layouts, SavedLayoutIsTakenThenMovedBackAtTheEnd) {
    const Home home = freshHome();
    const LayoutFiles reader(home, QStringLiteral("reader"));
    QList<ColumnLayout> got;
    EXPECT_FALSE(reader.takeSavedLayout(&got));

    ASSERT_TRUE(saveLayout(reader.layoutFile(), sample(80)));
    ASSERT_TRUE(reader.takeSavedLayout(&got));
    EXPECT_EQ(got, sample(80));
    EXPECT_FALSE(QFile::exists(reader.layoutFile()));
    // Taking the layout moves it: the layout file is gone and its content now sits in the working
    // file.
    EXPECT_EQ(load(reader.workingFile()), sample(80));

    // The column chooser replaces the working file.
    ASSERT_TRUE(reader.saveWorking(sample(120)));
    EXPECT_EQ(load(reader.workingFile()), sample(120));

    // Moves the changed working file back over the layout name, so the next take sees width 120.
    restoreLayoutFiles(home);
    EXPECT_FALSE(QFile::exists(reader.workingFile()));
    EXPECT_EQ(load(reader.layoutFile()), sample(120));
}

TEST(Layouts, AMoveOntoAnExistingNameLeavesBothFiles) {
    const Home home = freshHome();
    const LayoutFiles book(home, QStringLiteral("book"));
    const LayoutFiles other(home, QStringLiteral("bookLendfind"));
    ASSERT_TRUE(saveLayout(book.layoutFile(), sample(1)));
    ASSERT_TRUE(saveLayout(book.workingFile(), sample(2)));
    ASSERT_TRUE(saveLayout(other.workingFile(), sample(3)));
    // A name that is not one of the ten is never moved.
    const LayoutFiles stray(home, QStringLiteral("stray"));
    ASSERT_TRUE(saveLayout(stray.workingFile(), sample(4)));

    // book already has a layout file, so its working file stays where it is; bookLendfind has
    // none, so its working file is renamed.
    restoreLayoutFiles(home);
    EXPECT_EQ(load(book.layoutFile()), sample(1));
    EXPECT_EQ(load(book.workingFile()), sample(2));
    EXPECT_EQ(load(other.layoutFile()), sample(3));
    EXPECT_TRUE(QFile::exists(stray.workingFile()));

    // On show the older layout stays in use and the working file is left alone.
    QList<ColumnLayout> got;
    // With both files present the call returns the layout file's content, width 1 not 2.
    ASSERT_TRUE(book.takeSavedLayout(&got));
    EXPECT_EQ(got, sample(1));
    EXPECT_EQ(load(book.workingFile()), sample(2));
    EXPECT_EQ(layoutNames().size(), 10);
}
