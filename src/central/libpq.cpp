/*
 * Loads libpq's function table once per process. On Windows it takes the addresses of the linked
 * functions; elsewhere it opens the shared library and resolves each name in
 * KESTRIM_LIBPQ_FUNCTIONS. LoadLibPq() runs the load under std::call_once and keeps the result,
 * success or failure, for every later caller. Pq() hands out the table and relies on a load that
 * already succeeded.
 */
#include "libpq.h"

#include <QLibrary>

#include <mutex>

namespace {

struct Loaded {
    LibPq table;
    bool ok = false;
    QString why;
};

Loaded Load()
{
    Loaded loaded;
#ifdef Q_OS_WIN
#define KESTRIM_LIBPQ_LINKED(name) loaded.table.name = &::name;
    KESTRIM_LIBPQ_FUNCTIONS(KESTRIM_LIBPQ_LINKED)
#undef KESTRIM_LIBPQ_LINKED
    loaded.ok = true;
#else
    // libpq.so.5: the soname every PostgreSQL release since 8.0 keeps. Never unloaded.
    static QLibrary library(QStringLiteral("pq"), 5);
    if (!library.load()) {
        loaded.why = QStringLiteral("PostgreSQL's client library (libpq) could not be loaded: %1")
                         .arg(library.errorString());
        return loaded;
    }
// The first name that does not resolve ends the load: the names after it stay null and ok stays
// false.
#define KESTRIM_LIBPQ_RESOLVED(name)                                                               \
    loaded.table.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));               \
    if (!loaded.table.name) {                                                                      \
        loaded.why = QStringLiteral("PostgreSQL's client library (libpq) has no " #name);          \
        return loaded;                                                                             \
    }
    KESTRIM_LIBPQ_FUNCTIONS(KESTRIM_LIBPQ_RESOLVED)
#undef KESTRIM_LIBPQ_RESOLVED
    loaded.ok = true;
#endif
    return loaded;
}

std::once_flag g_once;
Loaded g_loaded;

} // namespace

const LibPq *LoadLibPq(QString *why)
{
    // A failed load is kept, not retried; every later call gets the same null and the same reason.
    std::call_once(g_once, [] { g_loaded = Load(); });
    if (!g_loaded.ok && why)
        *why = g_loaded.why;
    return g_loaded.ok ? &g_loaded.table : nullptr;
}

const LibPq &Pq()
{
    const LibPq *table = LoadLibPq();
    Q_ASSERT(table);
    return *table;
}
