/*
 * Tests the card-device layer. It covers decoding an ID card record, parsing card birth dates, the
 * call sequence and messages of an ID card read, IC card open, read and write, and building
 * simulated devices from the ini file. The simulated devices record each call as text, so the
 * tests compare whole sequences. The IC card keeps its text in a plain file. The ID card file
 * holds either a raw record or key=value lines.
 */
#include "workstation/CardDevices.h"
#include "core/Gbk.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSettings>

using namespace cangshu;

namespace {

// Writes bytes to a file in the test's temporary folder, truncating any earlier content, and
// returns the file's path.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(test::temporaryFolder()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// A record laid out by hand as the device library fills it: fields padded with blanks and
// followed by stray bytes after their NUL.
QByteArray handMadeRecord() {
    // The 'x' filler marks bytes outside every field, so a decoder that reads past a field would
    // pick them up.
    QByteArray r(1024, 'x');
    // put appends a NUL and pads with 'z' up to the field length, truncating longer input. Each
    // field therefore holds its value, a NUL, then stray bytes.
    const auto put = [&](int offset, int length, const QByteArray& bytes) {
        QByteArray f = bytes;
        f.append('\0');
        f = f.leftJustified(length, 'z', true);
        r.replace(offset, length, f);
    };
    // Name field: offset 0, 32 bytes, GBK-encoded, with trailing blanks the decoder must trim.
    put(0, 32, toGbk(QStringLiteral("张三丰  ")));
    put(32, 6, toGbk(QStringLiteral("男")));
    put(58, 18, "19800131");
    // Address field: offset 76, 72 bytes, with blanks at both ends that are trimmed.
    put(76, 72, toGbk(QStringLiteral(" 北京市海淀区中关村大街1号 ")));
    put(148, 38, "11010819800131001X");
    // Photo path field: offset 292, 255 bytes, stored as plain ASCII.
    put(292, 255, "/tmp/photo.bmp");
    return r;
}

} // namespace

TEST(IdCardRecord, FieldsAreCutAtTheirOffsetsAndNul) {
    const IdCardData c = idCardFromRecord(handMadeRecord());
    EXPECT_EQ(c.name, QStringLiteral("张三丰"));
    EXPECT_EQ(c.sex, QStringLiteral("男"));
    EXPECT_EQ(c.birth, QStringLiteral("19800131"));
    EXPECT_EQ(c.address, QStringLiteral("北京市海淀区中关村大街1号"));
    EXPECT_EQ(c.idNumber, QStringLiteral("11010819800131001X"));
    EXPECT_EQ(c.photoFile, QStringLiteral("/tmp/photo.bmp"));

    // A field that fills its whole length has no NUL: it ends at its length.
    QByteArray full = handMadeRecord();
    full.replace(0, 32, QByteArray(32, 'A'));
    EXPECT_EQ(idCardFromRecord(full).name, QString(32, u'A'));
    // A short record gives empty fields where it has no bytes.
    EXPECT_EQ(idCardFromRecord(full.left(100)).idNumber, QString());
}

TEST(IdCardRecord, BirthDatesInTheFormsLibrariesGive) {
    const QDate d(1980, 1, 31);
    // Compact, dash, dot, slash and 年月日 forms all give the same date.
    for (const char* text : {"19800131", "1980-01-31", "1980.01.31", "1980/01/31", "1980年1月31日"})
        EXPECT_EQ(parseCardDate(QString::fromUtf8(text)), d) << text;
    // Month 13 gives an invalid date instead of rolling over into the next year.
    EXPECT_FALSE(parseCardDate(QStringLiteral("19801332")).isValid());
    EXPECT_FALSE(parseCardDate(QString()).isValid());
}

TEST(IdCardReading, EveryMessageOfTheSequence) {
    const QString card = writeFile(QStringLiteral("idcard.bin"), handMadeRecord());
    // The calls the device receives after its port opens, in this order.
    const QStringList setup{
        QStringLiteral("setSexType(1)"),         QStringLiteral("setNationType(1)"),
        QStringLiteral("setBornType(3)"),        QStringLiteral("setUserLifeBType(3)"),
        QStringLiteral("setUserLifeEType(3,1)"), QStringLiteral("setPhotoPath(1,256)"),
        QStringLiteral("setPhotoType(1)"),       QStringLiteral("setPhotoName(0)")};
    const QStringList reading{
        QStringLiteral("setMaxRFByte(1001,80,0)"), QStringLiteral("startFindIdCard(1001,0)"),
        QStringLiteral("selectIdCard(1001,0)"), QStringLiteral("readMsg(1001,0)")};
    // Each case gives the simulated port and busy flag, the card file, then the expected message,
    // read flag, beep and recorded calls.
    struct Case {
        const char* what;
        int port;
        bool busy;
        QString file;
        QString message;
        bool read;
        bool beeps;
        QStringList calls;
    };
    const QString opened = QStringLiteral("openPort(1001)");
    const QString closed = QStringLiteral("closePort(1001)");
    const QString find = QStringLiteral("findReader");
    // Port 0 stops after findReader with no beep. A busy port closes straight after setup. A
    // missing card file runs the full reading sequence and then reports the error.
    const Case cases[] = {
        {"no reader",
         0,
         false,
         card,
         QStringLiteral("没有找到身份证读卡器！"),
         false,
         false,
         {find}},
        {"serial port", 3, false, card, QString(), false, true, {find}},
        {"port busy", 1001, true, card, QStringLiteral("打开身份证读卡器端口失败！"), false, true,
         (QStringList{find, opened} + setup + QStringList{closed})},
        {"no card", 1001, false, QStringLiteral("/nonexistent/card.bin"),
         QStringLiteral("读取身份证信息错误！请放好身份证！"), false, true,
         (QStringList{find, opened} + setup + reading + QStringList{closed})},
        {"card read", 1001, false, card, QString(), true, true,
         (QStringList{find, opened} + setup + reading + QStringList{closed})},
    };
    for (const Case& c : cases) {
        SimulatedIdCard device(c.port, c.busy, c.file);
        int beeps = 0;
        // The callback counts beeps, so the test can check each case's single beep or none.
        const IdCardRead r = readIdCard(&device, [&] { ++beeps; });
        EXPECT_EQ(r.outcome.ok, c.read) << c.what;
        EXPECT_EQ(r.outcome.message, c.message) << c.what;
        EXPECT_EQ(r.read, c.read) << c.what;
        EXPECT_EQ(beeps, c.beeps ? 1 : 0) << c.what;
        EXPECT_EQ(device.calls(), c.calls) << c.what;
        if (c.read) {
            EXPECT_EQ(r.card.idNumber, QStringLiteral("11010819800131001X"));
        }
    }
    // A null device fails before any call with its own message.
    EXPECT_EQ(readIdCard(nullptr).outcome.message, QStringLiteral("没有配置身份证读卡器！"));
}

TEST(IcCard, OpenReadAndWriteWithTheirMessages) {
    const QString cardFile = QDir(test::temporaryFolder()).filePath(QStringLiteral("ic.txt"));
    // Removing the file leaves the reader with no card, so the first read below fails.
    QFile::remove(cardFile);
    SimulatedIcCard device(3, cardFile);

    // Opened at login only when the configuration asks, and on the configured port.
    EXPECT_TRUE(openIcCardAtLogin(&device, false, 0).ok);
    EXPECT_TRUE(device.calls().isEmpty());
    // Port 0 with opening asked for gives the setup message.
    EXPECT_EQ(openIcCardAtLogin(&device, true, 0).message,
              QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！"));
    EXPECT_TRUE(openIcCardAtLogin(&device, true, 3).ok);
    EXPECT_FALSE(openIcCardAtLogin(nullptr, true, 3).ok);

    // No card on the reader.
    EXPECT_EQ(readIcCard(&device).outcome.message, QStringLiteral("初始化失败！"));

    // An empty number never reaches the device.
    const int before = device.calls().size();
    const Outcome empty = writeIcCard(&device, QString());
    EXPECT_EQ(empty.message, QStringLiteral("请先输入读者编号，在写卡！"));
    EXPECT_EQ(empty.focus, cardfocus::number);
    EXPECT_EQ(device.calls().size(), before);
    // A 251-character number is refused.
    EXPECT_FALSE(writeIcCard(&device, QString(251, u'9')).ok);

    const Outcome written = writeIcCard(&device, QStringLiteral("R读者0001"));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.message, QStringLiteral("写卡成功！请继续输入其它信息！"));
    EXPECT_EQ(written.focus, cardfocus::name);
    const IcCardRead back = readIcCard(&device);
    EXPECT_TRUE(back.outcome.ok);
    EXPECT_EQ(back.text, QStringLiteral("R读者0001"));
    // The 251-character write added no call either: after before, only write(2) and read(2) were
    // recorded.
    EXPECT_EQ(device.calls().mid(before),
              (QStringList{QStringLiteral("write(2)"), QStringLiteral("read(2)")}));

    // Port 0 and a path in a folder that does not exist make the write fail.
    SimulatedIcCard broken(0, QStringLiteral("/nonexistent/dir/ic.txt"));
    EXPECT_EQ(writeIcCard(&broken, QStringLiteral("R1")).message,
              QStringLiteral("初始化失败！请重新写入！"));
    EXPECT_EQ(readIcCard(nullptr).outcome.message, QStringLiteral("没有配置IC卡读卡器！"));
}

TEST(CardDevicesConfig, TheSimulatedDevicesComeFromTheIniFile) {
    const QString root = QDir(test::temporaryFolder()).filePath(QStringLiteral("cardhome"));
    QDir().mkpath(root + QStringLiteral("/set_ini"));
    const Home home(root);
    // Without simcard settings in the ini file, no IC device is built.
    EXPECT_FALSE(cardDevicesFromConfig(home).ic);

    {
        QSettings s(home.iniFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("simcard/enabled"), true);
        s.setValue(QStringLiteral("simcard/icPort"), 2);
        s.setValue(QStringLiteral("simcard/icCard"), QStringLiteral("card.txt"));
        s.setValue(QStringLiteral("simcard/idCard"), QStringLiteral("id.bin"));
    }
    QFile ic(home.path(QStringLiteral("card.txt")));
    ic.open(QIODevice::WriteOnly);
    ic.write("R0042");
    ic.close();
    QFile id(home.path(QStringLiteral("id.bin")));
    id.open(QIODevice::WriteOnly);
    id.write(handMadeRecord());
    id.close();

    CardDevices devices = cardDevicesFromConfig(home);
    ASSERT_TRUE(devices.ic && devices.id);
    EXPECT_TRUE(openIcCardAtLogin(devices.ic.get(), true, 2).ok);
    EXPECT_EQ(readIcCard(devices.ic.get()).text, QStringLiteral("R0042"));
    EXPECT_EQ(readIdCard(devices.id.get()).card.name, QStringLiteral("张三丰"));

    // A card written by hand as text.
    id.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The id file is rewritten as UTF-8 key=value lines, and the devices are built again below to
    // read it. With no photo key, the photo path is empty.
    id.write(QStringLiteral(
                 "姓名=李四\n性别=女\n出生=19991231\n住址=广州\n身份证号=440101199912310023\n")
                 .toUtf8());
    id.close();
    const IdCardRead typed = readIdCard(cardDevicesFromConfig(home).id.get());
    EXPECT_EQ(typed.card.name, QStringLiteral("李四"));
    EXPECT_EQ(typed.card.idNumber, QStringLiteral("440101199912310023"));
    EXPECT_EQ(typed.card.photoFile, QString());
}
