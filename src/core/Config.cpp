/*
 * Reads and writes the program's INI configuration through QSettings in IniFormat. Defaults come
 * first, and load overlays on them only the keys the file actually has. The whole-file save and
 * the single-key writers wrap each write in keepPrivate, so the file stays owner-only before and
 * after QSettings touches it. The remote and master sections share one reader and one writer; the
 * Z39.50 section is handled inline.
 */
#include "Config.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace cangshu {

// The braced lists fill ExternalDatabase and Z3950Server in their field order (driver, host, port,
// database, user, password, file, timeout). Reordering those struct fields would silently shift
// these values.
Config Config::defaults() {
    Config c;
    c.remote = {
        QStringLiteral("QPSQL"), QStringLiteral("127.0.0.1"), 1888,      QStringLiteral("allmarc"),
        QStringLiteral("sa"),    QStringLiteral("594716"),    QString(), 3};
    // The master entry has no host, port or credentials, only a driver, a database name and the
    // timeout.
    c.master = {QStringLiteral("QPSQL"),
                QString(),
                0,
                QStringLiteral("masternew"),
                QString(),
                QString(),
                QString(),
                3};
    c.fallbackZ3950 = {QStringLiteral("z3950.cangshu.invalid"), QStringLiteral("210"),
                       QStringLiteral("biucc"), QStringLiteral("cangshu"),
                       QStringLiteral("tqkwrpsn768")};
    return c;
}

// Each key falls back to the value already in d, so a section or key missing from the file leaves
// the default in place. Only keys that are present overwrite it.
static void readExternal(QSettings& s, const QString& section, ExternalDatabase* d) {
    s.beginGroup(section);
    d->driver = s.value(QStringLiteral("driver"), d->driver).toString();
    d->host = s.value(QStringLiteral("host"), d->host).toString();
    // toInt turns a non-numeric port into 0 rather than failing, so a garbled value replaces the
    // default port.
    d->port = s.value(QStringLiteral("port"), d->port).toInt();
    d->database = s.value(QStringLiteral("database"), d->database).toString();
    d->user = s.value(QStringLiteral("user"), d->user).toString();
    d->password = s.value(QStringLiteral("password"), d->password).toString();
    d->file = s.value(QStringLiteral("file"), d->file).toString();
    d->connectTimeoutSeconds = s.value(QStringLiteral("timeout"), d->connectTimeoutSeconds).toInt();
    s.endGroup();
}

static void writeExternal(QSettings& s, const QString& section, const ExternalDatabase& d) {
    s.beginGroup(section);
    s.setValue(QStringLiteral("driver"), d.driver);
    s.setValue(QStringLiteral("host"), d.host);
    s.setValue(QStringLiteral("port"), d.port);
    s.setValue(QStringLiteral("database"), d.database);
    s.setValue(QStringLiteral("user"), d.user);
    s.setValue(QStringLiteral("password"), d.password);
    s.setValue(QStringLiteral("file"), d.file);
    s.setValue(QStringLiteral("timeout"), d.connectTimeoutSeconds);
    s.endGroup();
}

// Returns false with *out untouched when the path is not a readable regular file or QSettings
// reports an error. Otherwise *out gets the defaults overlaid with every key found.
bool Config::load(const QString& iniPath, Config* out) {
    const QFileInfo info(iniPath);
    if (!info.isFile() || !info.isReadable())
        return false;
    QSettings s(iniPath, QSettings::IniFormat);
    // A malformed INI shows up here as a format error and is refused rather than read partially.
    if (s.status() != QSettings::NoError)
        return false;
    // Starting from defaults() rather than a blank Config is what lets absent keys keep their
    // defaults.
    Config c = defaults();
    c.net = s.value(QStringLiteral("setnet/net"), c.net).toInt();
    c.serverName = s.value(QStringLiteral("setnet/sn"), c.serverName).toString();
    c.serverUser = s.value(QStringLiteral("setnet/sa"), c.serverUser).toString();
    c.serverPassword = s.value(QStringLiteral("setnet/pw"), c.serverPassword).toString();
    c.databaseName = s.value(QStringLiteral("setnet/dn"), c.databaseName).toString();
    c.cqb = s.value(QStringLiteral("setnet/cqb"), c.cqb).toInt();
    c.hh = s.value(QStringLiteral("setnet/hh"), c.hh).toInt();
    c.tc = s.value(QStringLiteral("SetUserInfo/tc"), c.tc).toInt();
    c.pass = s.value(QStringLiteral("pw/pass"), c.pass).toString();
    c.backgroundPicture =
        s.value(QStringLiteral("picturepath/pathstr"), c.backgroundPicture).toString();
    c.skin = s.value(QStringLiteral("skin/s"), c.skin).toString();
    c.comPort = s.value(QStringLiteral("SetCard/ComPost"), c.comPort).toInt();
    c.openCardAtLogin = s.value(QStringLiteral("OpenCard/IsOpenCard"), c.openCardAtLogin).toBool();
    readExternal(s, QStringLiteral("remote"), &c.remote);
    readExternal(s, QStringLiteral("master"), &c.master);
    // Unlike the two external databases, the Z39.50 port is kept and read as a string.
    s.beginGroup(QStringLiteral("z3950"));
    c.fallbackZ3950.host = s.value(QStringLiteral("host"), c.fallbackZ3950.host).toString();
    c.fallbackZ3950.port = s.value(QStringLiteral("port"), c.fallbackZ3950.port).toString();
    c.fallbackZ3950.database =
        s.value(QStringLiteral("database"), c.fallbackZ3950.database).toString();
    c.fallbackZ3950.user = s.value(QStringLiteral("user"), c.fallbackZ3950.user).toString();
    c.fallbackZ3950.password =
        s.value(QStringLiteral("password"), c.fallbackZ3950.password).toString();
    s.endGroup();
    *out = c;
    return true;
}

// The file holds the server's password: only its owner may read it. A new file is created
// private before QSettings writes it (its atomic save keeps the permissions it finds), and an
// older file is made private on the next write.
static void keepPrivate(const QString& iniPath) {
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Only a missing file is created, with owner-only permissions, so the file QSettings later
    // writes already has them.
    if (!QFileInfo::exists(iniPath)) {
        QFile f(iniPath);
        if (f.open(QIODevice::WriteOnly, ownerOnly))
            f.close();
    }
    QFile::setPermissions(iniPath, ownerOnly);
}

// Writes every field under the same keys load reads, so a save followed by a load gives back the
// same values.
bool Config::save(const QString& iniPath) const {
    keepPrivate(iniPath);
    QSettings s(iniPath, QSettings::IniFormat);
    s.setValue(QStringLiteral("setnet/net"), net);
    s.setValue(QStringLiteral("setnet/sn"), serverName);
    s.setValue(QStringLiteral("setnet/sa"), serverUser);
    s.setValue(QStringLiteral("setnet/pw"), serverPassword);
    s.setValue(QStringLiteral("setnet/dn"), databaseName);
    s.setValue(QStringLiteral("setnet/cqb"), cqb);
    s.setValue(QStringLiteral("setnet/hh"), hh);
    s.setValue(QStringLiteral("SetUserInfo/tc"), tc);
    s.setValue(QStringLiteral("pw/pass"), pass);
    s.setValue(QStringLiteral("picturepath/pathstr"), backgroundPicture);
    s.setValue(QStringLiteral("skin/s"), skin);
    s.setValue(QStringLiteral("SetCard/ComPost"), comPort);
    s.setValue(QStringLiteral("OpenCard/IsOpenCard"), openCardAtLogin);
    writeExternal(s, QStringLiteral("remote"), remote);
    writeExternal(s, QStringLiteral("master"), master);
    s.beginGroup(QStringLiteral("z3950"));
    s.setValue(QStringLiteral("host"), fallbackZ3950.host);
    s.setValue(QStringLiteral("port"), fallbackZ3950.port);
    s.setValue(QStringLiteral("database"), fallbackZ3950.database);
    s.setValue(QStringLiteral("user"), fallbackZ3950.user);
    s.setValue(QStringLiteral("password"), fallbackZ3950.password);
    s.endGroup();
    // The sync comes before the status check; without it the writes might still be pending and
    // status() would not show a failed write.
    s.sync();
    // The second call makes the file owner-only once the write is done, whatever permissions the
    // file had before.
    keepPrivate(iniPath);
    return s.status() == QSettings::NoError;
}

bool writeIniValue(const QString& iniPath, const QString& section, const QString& key,
                   const QVariant& value) {
    // A single key goes through the same path as several, so it gets the same permission handling.
    return writeIniValues(iniPath, section, {{key, value}});
}

bool writeIniValues(const QString& iniPath, const QString& section,
                    const QList<std::pair<QString, QVariant>>& values) {
    keepPrivate(iniPath);
    QSettings s(iniPath, QSettings::IniFormat);
    // The key is joined as section/key, which QSettings stores under [section]. Keys not named
    // here are read from the existing file and written back unchanged.
    for (const auto& [key, value] : values)
        s.setValue(section + u'/' + key, value);
    s.sync();
    keepPrivate(iniPath);
    return s.status() == QSettings::NoError;
}

} // namespace cangshu
