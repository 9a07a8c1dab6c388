/*
 * Runs a private PostgreSQL through the command-line tools initdb and pg_ctl, and uses libpq only
 * to create databases. The constructor chooses the user prefix, makes the data folder, appends its
 * settings and starts the server. Starting and stopping must use the same prefix, because the data
 * folder belongs to that user. A command that fails becomes an exception.
 */
#include "pg_cluster.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace lanxi::server::testing {

namespace fs = std::filesystem;

namespace {

const std::string bin = LANXI_POSTGRESQL_BIN;
/// The cluster's superuser, and the OS user that runs it when the test runs as root.
constexpr const char* superuser = "lanxi";
constexpr const char* unprivileged = "nobody";

}  // namespace

PgCluster::PgCluster(Durability durability) {
  if (::geteuid() == 0) {
    m_as_user = std::string("runuser -u ") + unprivileged + " -- ";
    // The scratch folder was made by root, and initdb must be able to create the data folder in
    // it.
    run("chown " + std::string(unprivileged) + " '" + m_dir.path().string() + "'");
  }
  const std::string data = (m_dir.path() / "data").string();
  run(m_as_user + bin + "/initdb -A trust -U " + superuser + " -E UTF8 --locale=C -N -D '" + data + "' >'" +
      (m_dir.path() / "initdb.log").string() + "' 2>&1");
  // Appending is enough: where a setting occurs twice, PostgreSQL takes the last.
  std::FILE* conf = std::fopen((m_dir.path() / "data/postgresql.conf").c_str(), "a");
  if (!conf) throw std::runtime_error("cannot append to postgresql.conf");
  std::fprintf(conf, "listen_addresses = ''\nunix_socket_directories = '%s'\nmax_connections = 400\n",
               m_dir.path().c_str());
  if (durability == Durability::scratch)
    std::fprintf(conf, "fsync = off\nfull_page_writes = off\nsynchronous_commit = off\n");
  // Closing writes out the buffered lines before the server reads them.
  std::fclose(conf);
  start();
}

PgCluster::~PgCluster() {
  try {
    // Fails when a test has already stopped the cluster, and an exception must not leave a
    // destructor.
    stop();
  } catch (const std::exception&) {
    // The folder goes with the TempDir anyway.
  }
}

void PgCluster::run(const std::string& command) const {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void PgCluster::start() {
  // With -w the call returns once the server accepts connections.
  run(m_as_user + bin + "/pg_ctl -w -t 60 -D '" + (m_dir.path() / "data").string() + "' -l '" +
      (m_dir.path() / "server.log").string() + "' start >/dev/null");
}

void PgCluster::stop() {
  run(m_as_user + bin + "/pg_ctl -w -t 60 -D '" + (m_dir.path() / "data").string() + "' -m fast stop >/dev/null");
}

std::string PgCluster::connection(const std::string& database) const {
  return "host=" + m_dir.path().string() + " user=" + superuser + " dbname=" + database;
}

std::string PgCluster::create_database() {
  const std::string name = "test" + std::to_string(++m_databases);
  // Connects to the postgres database, which initdb creates.
  std::unique_ptr<PGconn, decltype(&PQfinish)> admin(PQconnectdb(connection("postgres").c_str()), &PQfinish);
  if (PQstatus(admin.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(admin.get()));
  // The name is made here, never taken from outside.
  PGresult* made = PQexec(admin.get(), ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
  PQclear(made);
  if (!ok) throw std::runtime_error(PQerrorMessage(admin.get()));
  return connection(name);
}

PgCluster& shared_cluster() {
  static PgCluster cluster;
  return cluster;
}

}  // namespace lanxi::server::testing
