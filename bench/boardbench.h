// What the board's benchmarks start from: a private PostgreSQL server with an empty database
// "board", and the settings of its owner (long answer limit: loading a day takes a while).
#pragma once

#include "centralsettings.h"
#include "pgcluster.h"

#include <QDebug>

// False, with the server's log, when no PostgreSQL server can be started here.
inline bool StartBoardDatabase(PgCluster &server, CentralSettings &owner)
{
    if (PgCluster::programs().isEmpty() || !server.start()) {
        qWarning().noquote() << "no PostgreSQL server:" << server.log();
        return false;
    }
    server.query(QStringLiteral("CREATE DATABASE board"));
    owner = server.settings(QStringLiteral("bench"), QStringLiteral("board"));
    owner.answerLimitMs = 120000;
    return true;
}
