// Programs of Debian packages that the tests start as peers. Debian puts servers (mosquitto, ser2net) in
// /usr/sbin, which an ordinary user's PATH lacks, so they are looked for there too.
#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace krv::test {

// The program's full path: on the PATH, else in /usr/sbin or /sbin. The name itself when it is nowhere,
// so that the start fails with the program's name in the reason.
inline QString SystemProgram(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path.isEmpty() ? name : path;
}

// The PATH a user who is not root has on Debian 12 (/etc/profile, /etc/login.defs), for as long as it
// lives.
class OrdinaryUserPath {
public:
    OrdinaryUserPath() { qputenv("PATH", "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"); }
    ~OrdinaryUserPath() { qputenv("PATH", saved_); }
    OrdinaryUserPath(const OrdinaryUserPath&) = delete;
    OrdinaryUserPath& operator=(const OrdinaryUserPath&) = delete;

private:
    QByteArray saved_ = qgetenv("PATH");
};

}  // namespace krv::test
