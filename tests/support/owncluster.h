#pragma once
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

// A PostgreSQL cluster of one test's own, in a temporary folder (scripts/pg-cluster.sh), for
// tests that stop, restart or break the server: the shared test server is never touched.
// Header-only: the script's place comes from the test's QAKB_FIXTURES.
class OwnCluster
{
public:
    OwnCluster() : m_dir(QStringLiteral("/tmp/qakb-own-cluster.XXXXXX"))
    {
        QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        if (!versions.isEmpty())
            m_bin = lib.filePath(versions.last() + QStringLiteral("/bin"));
        if (m_bin.isEmpty() || !QFile::exists(m_bin + QStringLiteral("/initdb"))) {
            m_why = QStringLiteral("PostgreSQL's server programs are missing");
            m_bin.clear();
            return;
        }
        // Its own port too, should the cluster ever listen on TCP.
        m_port = 20000 + int(getpid() % 20000);
        start();
    }
    ~OwnCluster()
    {
        if (!m_bin.isEmpty())
            QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir.path()});
    }
    OwnCluster(const OwnCluster &) = delete;
    OwnCluster &operator=(const OwnCluster &) = delete;

    // The superuser's connection string; empty when the cluster could not be made (why()).
    QString server() const { return m_server; }
    QString why() const { return m_why; }

    // Stops the server at once, as a crash or a power cut does (pg_ctl stop -m immediate).
    bool stopNow()
    {
        return pgctl({QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                      QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Starts it (again).
    bool start()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QAKB_PG_PORT"), QString::number(m_port));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_dir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            m_why =
                QStringLiteral("the cluster did not start: %1").arg(QString::fromLocal8Bit(p.readAllStandardError()));
            return false;
        }
        if (m_server.isEmpty())
            m_server = QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
        return true;
    }

private:
    static QString script() { return QStringLiteral(QAKB_FIXTURES "/../../scripts/pg-cluster.sh"); }
    bool pgctl(const QStringList &args)
    {
        // As root the script runs the server as nobody (PostgreSQL refuses root): so does this.
        const QString pgCtl = m_bin + QStringLiteral("/pg_ctl");
        if (geteuid() == 0)
            return QProcess::execute(QStringLiteral("setpriv"),
                                     QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                 QStringLiteral("--clear-groups"), QStringLiteral("--"), pgCtl}
                                         + args)
                == 0;
        return QProcess::execute(pgCtl, args) == 0;
    }
    QTemporaryDir m_dir;
    QString m_bin;
    QString m_server;
    QString m_why;
    int m_port = 0;
};
