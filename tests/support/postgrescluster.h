#pragma once
// A private PostgreSQL cluster for the tests: initdb in a temporary folder,
// the server on a Unix socket in that folder only (no TCP), stopped and
// removed at the end. A server refuses to run as root, so under root the
// cluster belongs to the unprivileged user "nobody".
//
// Logins: the superuser "postgres" without a password; any
// other role with its password (scram-sha-256).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

class PostgresCluster {
 public:
  static constexpr int kPort = 5432;

  PostgresCluster() {
    bin_ = FindServerPrograms();
    if (bin_.isEmpty()) {
      failure_ = "PostgreSQL's server programs (initdb, pg_ctl) are not installed: Debian package postgresql";
      return;
    }
    dir_.setAutoRemove(true);
    const QString data = dir_.filePath("data");
    if (geteuid() == 0) {
      // nobody:nogroup on Debian.
      if (chown(dir_.path().toLocal8Bit().constData(), 65534, 65534) != 0) {
        failure_ = "cannot hand the cluster folder to nobody";
        return;
      }
    }
    if (!Run("initdb", {"-D", data, "-N", "-U", "postgres", "-E", "UTF8", "--locale=C", "--auth-local=trust",
                        "--auth-host=reject"}))
      return;
    // Clerks log in with a password; the superuser sets things up.
    QFile hba(data + "/pg_hba.conf");
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      failure_ = "cannot write pg_hba.conf";
      return;
    }
    hba.write("local all postgres trust\nlocal all all scram-sha-256\n");
    hba.close();
    Start();
  }

  ~PostgresCluster() {
    if (started_) Run("pg_ctl", {"-D", dir_.filePath("data"), "-m", "immediate", "-w", "stop"});
  }

  // Stops the server at once, as a crash or a pulled cable would; the
  // cluster stays stopped.
  void Stop() {
    if (started_) Run("pg_ctl", {"-D", dir_.filePath("data"), "-m", "immediate", "-w", "stop"});
    started_ = false;
  }

  // Starts the server (again, after Stop); false, with Failure() saying why,
  // when it does not start.
  bool Start() {
    const QString options = QString("-k %1 -c listen_addresses='' -p %2 -c fsync=off").arg(dir_.path()).arg(kPort);
    if (!Run("pg_ctl", {"-D", dir_.filePath("data"), "-o", options, "-l", dir_.filePath("server.log"), "-w", "-t", "60",
                        "start"}))
      return false;
    started_ = true;
    return true;
  }

  // Empty when the cluster runs; else why it does not.
  const std::string& Failure() const { return failure_; }
  std::string SocketFolder() const { return dir_.path().toStdString(); }

  std::string ConnectionString(const std::string& database, const std::string& user = "postgres") const {
    return "host=" + SocketFolder() + " port=" + std::to_string(kPort) + " dbname=" + database + " user=" + user;
  }

  // Runs SQL as the superuser in `database`; fails the test on an error.
  void Sql(const std::string& database, const std::string& sql) const {
    PGconn* conn = PQconnectdb(ConnectionString(database).c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
  }

  // A new, empty database.
  std::string NewDatabase() {
    const std::string name = "register" + std::to_string(++databases_);
    Sql("postgres", "CREATE DATABASE " + name);
    return name;
  }

 private:
  static QString FindServerPrograms() {
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : versions)
      if (QFile::exists(root.filePath(v + "/bin/initdb"))) return root.filePath(v + "/bin");
    return {};
  }

  // Runs a server program, as nobody when this is root.
  bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    QString exe = bin_ + "/" + program;
    QStringList args = arguments;
    if (geteuid() == 0) {
      args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", exe} + arguments;
      exe = "setpriv";
    }
    process.start(exe, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      failure_ = (program + " failed: " + process.readAllStandardError() + process.readAllStandardOutput()).toStdString();
      return false;
    }
    return true;
  }

  QString bin_;
  QTemporaryDir dir_;
  std::string failure_;
  bool started_ = false;
  int databases_ = 0;
};
