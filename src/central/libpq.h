// PostgreSQL's client library, reached through one table of its functions.
//
// On Linux libpq is loaded the first time a desk names a server, not when Kestrim starts: with
// the libraries it needs it is a third of what the program would otherwise map before its
// first window, and most desks never name a server. On Windows the table holds the functions
// the program links, so the installer's deployment finds the DLL as before.
#pragma once

#include <libpq-fe.h>

#include <QString>

#define KESTRIM_LIBPQ_FUNCTIONS(X)                                                                 \
    X(PQclear)                                                                                     \
    X(PQconnectPoll)                                                                               \
    X(PQconnectStartParams)                                                                        \
    X(PQconsumeInput)                                                                              \
    X(PQerrorMessage)                                                                              \
    X(PQfinish)                                                                                    \
    X(PQflush)                                                                                     \
    X(PQgetResult)                                                                                 \
    X(PQgetisnull)                                                                                 \
    X(PQgetvalue)                                                                                  \
    X(PQisBusy)                                                                                    \
    X(PQlibVersion)                                                                                \
    X(PQntuples)                                                                                   \
    X(PQresultErrorField)                                                                          \
    X(PQresultErrorMessage)                                                                        \
    X(PQresultStatus)                                                                              \
    X(PQsendQueryParams)                                                                           \
    X(PQsetErrorVerbosity)                                                                         \
    X(PQsetnonblocking)                                                                            \
    X(PQsocket)                                                                                    \
    X(PQsslInUse)                                                                                  \
    X(PQstatus)

struct LibPq {
#define KESTRIM_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    KESTRIM_LIBPQ_FUNCTIONS(KESTRIM_LIBPQ_MEMBER)
#undef KESTRIM_LIBPQ_MEMBER
};

// The table, loading the library the first time it is asked for; nothing when the library or
// one of its functions cannot be found (`why` then says which). Safe from any thread.
const LibPq *LoadLibPq(QString *why = nullptr);

// The table once LoadLibPq() has succeeded.
const LibPq &Pq();
