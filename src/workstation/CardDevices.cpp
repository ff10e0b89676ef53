/*
 * Bridges the workstation to its IC-card and ID-card readers. The free functions turn device
 * answers into Outcome messages and cut the fixed-offset GBK fields out of a 1024-byte ID record.
 * cardDevicesFromConfig builds file-backed simulated devices when the [simcard] section enables
 * them. The simulated devices log every call they receive. They answer from the configured files:
 * a text file, or an ID record built with the same field layout that idCardFromRecord reads.
 */
#include "CardDevices.h"

#include "core/Gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

namespace cangshu {

namespace {

const QString initFailed = QStringLiteral("初始化失败！");

// Text of a NUL-ended field of fixed length, decoded from GBK.
QString field(const QByteArray& bytes, int offset, int length) {
    // An offset past the end gives an empty field rather than reading out of range.
    if (offset >= bytes.size())
        return {};
    QByteArray raw = bytes.mid(offset, length);
    // The field ends at its first NUL, so padding bytes never reach the text; with no NUL, all
    // `length` bytes are decoded.
    const int nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    return fromGbk(raw).trimmed();
}

void putField(QByteArray& record, int offset, int length, const QString& text) {
    // Leave room for the NUL that ends the field.
    const QByteArray bytes = toGbk(text).left(length - 1);
    record.replace(offset, bytes.size(), bytes);
}

struct FieldSpan {
    int offset;
    int length;
};
// Offsets are bytes into the 1024-byte record, and the photo field ends at 547. Bytes 38..57 and
// 186..291 belong to no field, so they stay NUL when written and are ignored when read.
constexpr FieldSpan nameField{0, 32}, sexField{32, 6}, birthField{58, 18}, addressField{76, 72},
    idField{148, 38}, photoField{292, 255};

} // namespace

Outcome openIcCardAtLogin(IcCardDevice* device, bool openAtLogin, int port) {
    // When the configuration does not ask, login goes on even without any device.
    if (!openAtLogin)
        return Outcome::done();
    // A missing device and a failed open give the same message.
    if (!device || device->open(port) != 0)
        return Outcome::refused(QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！"));
    return Outcome::done();
}

IcCardRead readIcCard(IcCardDevice* device) {
    if (!device)
        return {Outcome::refused(QStringLiteral("没有配置IC卡读卡器！")), {}};
    QByteArray buffer(IcCardDevice::BufferSize, '\0');
    if (device->read(IcCardDevice::Mode, buffer) != 0)
        return {Outcome::refused(initFailed), {}};
    // The whole buffer is cut at its first NUL, so a card text shorter than 251 bytes carries no
    // padding.
    return {Outcome::done(), field(buffer, 0, IcCardDevice::BufferSize)};
}

Outcome writeIcCard(IcCardDevice* device, const QString& number) {
    // The checks run in this order, so an empty number is reported even when no reader is
    // configured, and the device is never touched for a bad number.
    if (number.isEmpty())
        return Outcome::refused(QStringLiteral("请先输入读者编号，在写卡！"), cardfocus::number);
    const QByteArray bytes = toGbk(number);
    // 250 GBK bytes is the most that fits while the 251-byte buffer keeps a final NUL; a longer
    // number is refused, not cut.
    if (bytes.size() > IcCardDevice::BufferSize - 1)
        return Outcome::refused(QStringLiteral("读者编号太长，不能写入读者卡！"),
                                cardfocus::number);
    if (!device)
        return Outcome::refused(QStringLiteral("没有配置IC卡读卡器！"), cardfocus::number);
    QByteArray buffer(IcCardDevice::BufferSize, '\0');
    buffer.replace(0, bytes.size(), bytes);
    if (device->write(IcCardDevice::Mode, buffer) != 0)
        return Outcome::refused(QStringLiteral("初始化失败！请重新写入！"), cardfocus::number);
    return {true, QStringLiteral("写卡成功！请继续输入其它信息！"), cardfocus::name};
}

IdCardData idCardFromRecord(const QByteArray& r) {
    IdCardData c;
    c.name = field(r, nameField.offset, nameField.length);
    c.sex = field(r, sexField.offset, sexField.length);
    c.birth = field(r, birthField.offset, birthField.length);
    c.address = field(r, addressField.offset, addressField.length);
    c.idNumber = field(r, idField.offset, idField.length);
    c.photoFile = field(r, photoField.offset, photoField.length);
    return c;
}

QByteArray idCardRecord(const IdCardData& c) {
    QByteArray r(IdCardDevice::RecordSize, '\0');
    putField(r, nameField.offset, nameField.length, c.name);
    putField(r, sexField.offset, sexField.length, c.sex);
    putField(r, birthField.offset, birthField.length, c.birth);
    putField(r, addressField.offset, addressField.length, c.address);
    putField(r, idField.offset, idField.length, c.idNumber);
    putField(r, photoField.offset, photoField.length, c.photoFile);
    return r;
}

IdCardData idCardFromText(const QString& text) {
    IdCardData c;
    QString* const fields[] = {&c.name, &c.sex, &c.birth, &c.address, &c.idNumber, &c.photoFile};
    const char16_t* const keys[] = {u"姓名", u"性别", u"出生", u"住址", u"身份证号", u"照片"};
    // A CRLF file still works: the trailing '\r' is removed by trimmed(). Only the first '='
    // splits, so a value may itself contain '='. Unknown keys are ignored, and for a repeated key
    // the last line wins.
    for (const QString& line : text.split(u'\n')) {
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        for (int i = 0; i < 6; ++i)
            if (key == QString::fromUtf16(keys[i]))
                *fields[i] = line.mid(eq + 1).trimmed();
    }
    return c;
}

QDate parseCardDate(const QString& text) {
    const QString t = text.trimmed();
    // Formats are tried in order and the first valid parse wins: "19900105" matches yyyyMMdd.
    // "1990-1-5" fails yyyy-MM-dd but matches yyyy-M-d. Empty text matches none and gives an
    // invalid date.
    for (const char* format :
         {"yyyyMMdd", "yyyy-MM-dd", "yyyy.MM.dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf8(format));
        if (d.isValid())
            return d;
    }
    return {};
}

IdCardRead readIdCard(IdCardDevice* device, const std::function<void()>& beep) {
    const auto notice = [](const char16_t* text) {
        return IdCardRead{Outcome::refused(QString::fromUtf16(text)), false, {}};
    };
    if (!device)
        return notice(u"没有配置身份证读卡器！");
    const int port = device->findReader();
    // findReader answers 0 when there is no reader.
    if (port == 0)
        return notice(u"没有找到身份证读卡器！");
    // The beep sounds as soon as a reader is found, even when its port is then rejected below.
    if (beep)
        beep();
    // The library answers ports above 1000 for its USB readers; others are not read.
    if (port <= 1000)
        return {Outcome::refused({}), false, {}};

    // The settings calls run whatever openPort answered, and their own answers are ignored.
    const int opened = device->openPort(port);
    device->setSexType(1);
    device->setNationType(1);
    device->setBornType(3);
    device->setUserLifeBType(3);
    device->setUserLifeEType(3, 1);
    QByteArray photoPath(IdCardDevice::PhotoPathSize, '\0');
    device->setPhotoPath(1, photoPath);
    device->setPhotoType(1);
    device->setPhotoName(0);

    IdCardRead result;
    // Only openPort and readMsg decide the result; the answers of setMaxRFByte, startFindIdCard
    // and selectIdCard are not checked.
    if (opened != 0) {
        result = notice(u"打开身份证读卡器端口失败！");
    } else {
        QByteArray work(IdCardDevice::RecordSize, '\0');
        device->setMaxRFByte(port, 80, 0);
        device->startFindIdCard(port, work, 0);
        device->selectIdCard(port, work, 0);
        QByteArray record(IdCardDevice::RecordSize, '\0');
        if (device->readMsg(port, 0, record) != 0)
            result = notice(u"读取身份证信息错误！请放好身份证！");
        else
            result = {Outcome::done(), true, idCardFromRecord(record)};
    }
    // The port is closed on every path past the port check, including a failed open.
    device->closePort(port);
    return result;
}

CardDevices cardDevicesFromConfig(const Home& home) {
    CardDevices devices;
    QSettings s(home.iniFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("simcard"));
    // Without enabled=true both pointers stay null, which the card functions report as no reader
    // configured.
    if (!s.value(QStringLiteral("enabled"), false).toBool())
        return devices;
    const QDir root(home.root());
    const auto path = [&](const QString& key) {
        const QString p = s.value(key).toString();
        // An empty setting stays empty, meaning no card on the reader. A relative path is resolved
        // against the home root, and an absolute one is kept as given.
        return p.isEmpty() ? QString() : root.absoluteFilePath(p);
    };
    devices.ic = std::make_unique<SimulatedIcCard>(s.value(QStringLiteral("icPort"), 0).toInt(),
                                                   path(QStringLiteral("icCard")));
    // The default idPort of 1001 is above the 1000 that readIdCard requires, so a default
    // simulated reader is read.
    devices.id = std::make_unique<SimulatedIdCard>(
        s.value(QStringLiteral("idPort"), 1001).toInt(),
        s.value(QStringLiteral("idPortBusy"), false).toBool(), path(QStringLiteral("idCard")));
    return devices;
}

int SimulatedIcCard::open(int port) {
    m_calls << QStringLiteral("open(%1)").arg(port);
    // Only the configured port opens.
    return port == m_port ? 0 : -1;
}

int SimulatedIcCard::read(int mode, QByteArray& buffer) {
    m_calls << QStringLiteral("read(%1)").arg(mode);
    QFile f(m_file);
    if (m_file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1; // no card on the reader
    // At most 250 bytes are taken, so the refilled 251-byte buffer always keeps a NUL after the
    // text.
    const QByteArray text = f.read(IcCardDevice::BufferSize - 1);
    buffer.fill('\0', IcCardDevice::BufferSize);
    buffer.replace(0, text.size(), text);
    return 0;
}

int SimulatedIcCard::write(int mode, const QByteArray& buffer) {
    m_calls << QStringLiteral("write(%1)").arg(mode);
    if (m_file.isEmpty())
        return -1;
    // QSaveFile replaces the card file only on commit, so a failed write leaves the previous card
    // text in place.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    const int nul = buffer.indexOf('\0');
    // Only the text before the first NUL is stored, which is what read later returns.
    f.write(nul >= 0 ? buffer.left(nul) : buffer);
    return f.commit() ? 0 : -1;
}

// Records the call and passes `result` through, so each setter is one logged line answering a
// fixed value.
int SimulatedIdCard::log(const QString& call, int result) {
    m_calls << call;
    return result;
}

int SimulatedIdCard::findReader() {
    // The port answered here is the configured one; 0 means no reader is found.
    return log(QStringLiteral("findReader"), m_port);
}
int SimulatedIdCard::openPort(int port) {
    // Fails when the port is marked busy or differs from the configured one.
    return log(QStringLiteral("openPort(%1)").arg(port), m_busy || port != m_port ? -1 : 0);
}
int SimulatedIdCard::setSexType(int t) {
    return log(QStringLiteral("setSexType(%1)").arg(t), 0);
}
int SimulatedIdCard::setNationType(int t) {
    return log(QStringLiteral("setNationType(%1)").arg(t), 0);
}
int SimulatedIdCard::setBornType(int t) {
    return log(QStringLiteral("setBornType(%1)").arg(t), 0);
}
int SimulatedIdCard::setUserLifeBType(int t) {
    return log(QStringLiteral("setUserLifeBType(%1)").arg(t), 0);
}
int SimulatedIdCard::setUserLifeEType(int t, int withEnd) {
    return log(QStringLiteral("setUserLifeEType(%1,%2)").arg(t).arg(withEnd), 0);
}
int SimulatedIdCard::setPhotoPath(int option, QByteArray& path) {
    return log(QStringLiteral("setPhotoPath(%1,%2)").arg(option).arg(path.size()), 0);
}
int SimulatedIdCard::setPhotoType(int t) {
    return log(QStringLiteral("setPhotoType(%1)").arg(t), 0);
}
int SimulatedIdCard::setPhotoName(int t) {
    return log(QStringLiteral("setPhotoName(%1)").arg(t), 0);
}
int SimulatedIdCard::setMaxRFByte(int port, int bytes, int wait) {
    return log(QStringLiteral("setMaxRFByte(%1,%2,%3)").arg(port).arg(bytes).arg(wait), 0);
}
int SimulatedIdCard::startFindIdCard(int port, QByteArray&, int wait) {
    return log(QStringLiteral("startFindIdCard(%1,%2)").arg(port).arg(wait), 0);
}
int SimulatedIdCard::selectIdCard(int port, QByteArray&, int wait) {
    return log(QStringLiteral("selectIdCard(%1,%2)").arg(port).arg(wait), 0);
}
int SimulatedIdCard::readMsg(int port, int wait, QByteArray& record) {
    m_calls << QStringLiteral("readMsg(%1,%2)").arg(port).arg(wait);
    QFile f(m_file);
    if (m_file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1; // no card placed
    QByteArray bytes = f.read(IdCardDevice::RecordSize);
    // A file with no NUL byte is taken as UTF-8 text in idCardFromText form and turned into a
    // record. A file containing a NUL is used as a record as it stands.
    if (!bytes.contains('\0'))
        bytes = idCardRecord(idCardFromText(QString::fromUtf8(bytes)));
    // The record is zero-filled to 1024 bytes before copying, so a short file leaves NUL padding
    // after its bytes.
    record.fill('\0', IdCardDevice::RecordSize);
    record.replace(0, bytes.size(), bytes);
    return 0;
}
int SimulatedIdCard::closePort(int port) {
    return log(QStringLiteral("closePort(%1)").arg(port), 0);
}

} // namespace cangshu
