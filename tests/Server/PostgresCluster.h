// A throwaway PostgreSQL cluster for the store tests: initdb and pg_ctl from
// /usr/lib/postgresql/*/bin in a temporary folder, listening only on a unix socket inside it, run as
// an unprivileged user (the test's own, or `nobody` when the tests run as root). Made once per test
// process on first use and stopped and removed at exit. Each test takes a fresh database of it.
#pragma once

#include <string>

namespace ServerTests {

class PostgresCluster {
public:
    // The running cluster, or nullptr with p_whyNot set (PostgreSQL not installed, start failed).
    static const PostgresCluster* Get(std::string& p_whyNot);

    // A connection string for a new, empty database of the cluster.
    std::string NewDatabase() const;

    std::string socketFolder;
    std::string user = "decant";
};

}  // namespace ServerTests
