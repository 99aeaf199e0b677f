// The board's HTTP side (cpp-httplib): the page with its script, style and icon, all served by
// the program itself, and the JSON of a day (/api/today, /api/day/yyyy-MM-dd). Its threads
// only take what the reader holds, so they answer at once whatever the central store does.
//
// A client holds a thread only briefly: it must begin its request within a second and send all
// of it within two, and one address holds at most eight connections at once, so slow or idle
// clients cannot hold the pool. Range is ignored (the whole answer, 200): nothing is served in
// parts, and many ranges would copy an answer many times.
//
// The page builds every text that comes from the store as text (textContent), never as markup,
// and the Content-Security-Policy allows scripts from the board alone, so a desk's name cannot
// become an element or run.
#pragma once

#include "bilingual.h"

#include <QString>
#include <QStringList>

#include <memory>

class BoardReader;

// The page's language: `lang` ("zh" or "en") when given, else the first of Chinese or English
// the browser prefers in `acceptLanguage` (by its q weights), else English.
Language ChooseLanguage(const QString &lang, const QString &acceptLanguage);

class BoardServer {
public:
    explicit BoardServer(BoardReader &reader);
    ~BoardServer();
    BoardServer(const BoardServer &) = delete;
    BoardServer &operator=(const BoardServer &) = delete;

    // Binds to `host` and `port` (0: any free port). False, with `error` saying why, when it
    // cannot. Requests are answered only when their Host names `host`, loopback, this machine
    // (its name or an address of it) or one of `allowedHosts`; others get 421.
    bool bind(const QString &host, int port, const QStringList &allowedHosts, QString *error);
    // The port bound to.
    int port() const { return m_port; }
    // Serves on a thread of its own until stop().
    void start();
    void stop();

private:
    struct Http;
    std::unique_ptr<Http> m_http;
    int m_port = 0;
};
