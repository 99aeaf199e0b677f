#include "boardserver.h"

#include "boardreader.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// How long a request for an earlier day may wait for the reader to read it.
constexpr int kDayWaitMs = 1500;
// Each request its own connection: a page polling every second never holds a thread between
// its requests.
constexpr size_t kThreads = 16;
// A connection holds a thread only briefly, whatever its client does: it must start its
// request within kFirstByteMs and have sent all of it within kRequestMs; one address holds at
// most kConnectionsPerPeer threads at once, so the others always have some left.
constexpr int kFirstByteMs = 1000;
constexpr int kRequestMs = 2000;
constexpr int kConnectionsPerPeer = 8;
// No request of the board's is near this; it bounds what a client can make the board hold.
constexpr qint64 kMaxRequestBytes = 32 * 1024;
constexpr int kWriteMs = 5000;
// An answer the page never needs (the statement bounds rows and texts); beyond it the board
// refuses rather than build it.
constexpr qsizetype kMaxAnswerBytes = 4 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

// A connection's socket as httplib reads and writes it, with the deadlines above on reading.
class DeadlineStream : public httplib::Stream {
public:
    explicit DeadlineStream(int socket)
        : m_socket(socket)
        , m_firstByte(Clock::now() + std::chrono::milliseconds(kFirstByteMs))
        , m_deadline(Clock::now() + std::chrono::milliseconds(kRequestMs))
    {}

    bool is_readable() const override { return m_at < m_filled || waitFor(POLLIN, deadline()); }
    bool is_writable() const override
    {
        return waitFor(POLLOUT, Clock::now() + std::chrono::milliseconds(kWriteMs));
    }
    ssize_t read(char *ptr, size_t size) override
    {
        if (m_at == m_filled) {
            if (m_total >= kMaxRequestBytes || !waitFor(POLLIN, deadline()))
                return -1;
            const ssize_t got = ::recv(m_socket, m_buffer, sizeof m_buffer, 0);
            if (got <= 0)
                return got;
            m_at = 0;
            m_filled = size_t(got);
            m_total += got;
        }
        const size_t taken = std::min(size, m_filled - m_at);
        std::memcpy(ptr, m_buffer + m_at, taken);
        m_at += taken;
        return ssize_t(taken);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        Address(m_socket, &::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        Address(m_socket, &::getsockname, ip, port);
    }
    socket_t socket() const override { return m_socket; }

    static void Address(int socket, int (*get)(int, sockaddr *, socklen_t *), std::string &ip,
                        int &port)
    {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        ip.clear();
        port = 0;
        if (get(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
            ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

private:
    // Until the first byte, the shorter wait; then what is left of the request's time.
    Clock::time_point deadline() const { return m_total == 0 ? m_firstByte : m_deadline; }
    bool waitFor(short events, Clock::time_point until) const
    {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd watched{m_socket, events, 0};
            const int ready = ::poll(&watched, 1, int(left.count()));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    }

    int m_socket;
    Clock::time_point m_firstByte;
    Clock::time_point m_deadline;
    char m_buffer[4096];
    size_t m_at = 0;
    size_t m_filled = 0;
    qint64 m_total = 0;
};

// httplib's server with each connection read through DeadlineStream, one request per
// connection, and the connections of each peer address counted.
class GuardedServer : public httplib::Server {
public:
    // httplib listens with a backlog of 5: a burst of clients (a wall of pages, or a flood)
    // would have connections dropped and tried again by their systems a second later.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(socket_t socket) override
    {
        std::string peer;
        int port = 0;
        DeadlineStream::Address(socket, &::getpeername, peer, port);
        bool served = false;
        if (enter(peer)) {
            DeadlineStream stream(socket);
            bool closed = false;
            served = process_request(stream, true, closed, [](httplib::Request &request) {
                // Nothing on the board is served in parts: a request for many ranges of an
                // answer would have it copied once per range.
                request.ranges.clear();
            });
            leave(peer);
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return served;
    }

    bool enter(const std::string &peer)
    {
        const std::lock_guard lock(m_mutex);
        int &count = m_connections[peer];
        if (count >= kConnectionsPerPeer)
            return false;
        ++count;
        return true;
    }
    void leave(const std::string &peer)
    {
        const std::lock_guard lock(m_mutex);
        if (--m_connections[peer] <= 0)
            m_connections.erase(peer);
    }

    std::mutex m_mutex;
    std::map<std::string, int> m_connections;
};

struct Asset {
    QByteArray bytes;
    const char *type;
};

QByteArray Resource(const QString &name)
{
    QFile file(QStringLiteral(":/board/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Send(httplib::Response &response, int status, const QByteArray &body, const char *type)
{
    response.status = status;
    response.set_content(body.constData(), size_t(body.size()), type);
}

void SendError(httplib::Response &response, int status, const QString &error)
{
    Send(
        response, status,
        QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact),
        "application/json; charset=utf-8");
}

void SendAnswer(httplib::Response &response, const BoardAnswer &answer, const QDateTime &now)
{
    const QByteArray json = BoardAnswerJson(answer, now, now.date());
    if (json.size() > kMaxAnswerBytes)
        return SendError(response, 503, QStringLiteral("the answer is too large"));
    Send(response, answer.known ? 200 : 503, json, "application/json; charset=utf-8");
}

// The host part of a Host header ("board.lan:8080", "[::1]:8080", "10.0.0.5"), lower case and
// without a final dot; nothing when the port given is not `port`.
std::optional<QString> HostName(const QString &header, int port)
{
    QString name = header.trimmed();
    QString portText;
    if (name.startsWith(u'[')) {
        const qsizetype close = name.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        portText = name.mid(close + 1);
        name = name.mid(1, close - 1);
        if (!portText.isEmpty() && !portText.startsWith(u':'))
            return std::nullopt;
        portText = portText.mid(1);
    } else if (const qsizetype colon = name.lastIndexOf(u':'); colon >= 0) {
        portText = name.mid(colon + 1);
        name = name.left(colon);
    }
    if (!portText.isEmpty() && portText.toInt() != port)
        return std::nullopt;
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return std::nullopt;
    return name.toLower();
}

// A name or address as Host carries it: addresses in their one canonical form.
QString HostKey(const QString &name)
{
    const QHostAddress address(name);
    return address.isNull() ? name.toLower() : address.toString().toLower();
}

} // namespace

Language ChooseLanguage(const QString &lang, const QString &acceptLanguage)
{
    if (lang.startsWith(QStringLiteral("zh"), Qt::CaseInsensitive))
        return Language::Chinese;
    if (lang.startsWith(QStringLiteral("en"), Qt::CaseInsensitive))
        return Language::English;
    // "zh-CN,zh;q=0.9,en;q=0.8": the highest weight wins, the earlier of equal weights.
    double best = 0;
    Language chosen = Language::English;
    for (const QString &entry : acceptLanguage.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(u';');
        const QString tag = parts[0].trimmed().toLower();
        double weight = 1;
        for (const QString &parameter : parts.mid(1)) {
            const QString p = parameter.trimmed();
            if (p.startsWith(QStringLiteral("q="))) {
                bool ok = false;
                weight = p.mid(2).toDouble(&ok);
                if (!ok)
                    weight = 0;
            }
        }
        const bool chinese = tag == QStringLiteral("zh") || tag.startsWith(QStringLiteral("zh-"));
        const bool english = tag == QStringLiteral("en") || tag.startsWith(QStringLiteral("en-"));
        if ((chinese || english) && weight > best) {
            best = weight;
            chosen = chinese ? Language::Chinese : Language::English;
        }
    }
    return chosen;
}

struct BoardServer::Http {
    GuardedServer server;
    std::thread thread;
    std::atomic<bool> listenEnded = false;
    // The Host names answered; filled before the server starts, read only afterwards.
    QSet<QString> hosts;
};

BoardServer::BoardServer(BoardReader &reader)
    : m_http(std::make_unique<Http>())
{
    httplib::Server &server = m_http->server;
    server.new_task_queue = [] {
        return new httplib::ThreadPool(kThreads);
    };
    server.set_keep_alive_max_count(1);
    server.set_payload_max_length(4096);
    server.set_default_headers({
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
         "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
    });

    // A page of another site whose name was pointed at this machine (DNS rebinding) names its
    // own host: only requests naming this board are answered.
    server.set_pre_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            const std::optional<QString> name =
                request.has_header("Host")
                    ? HostName(QString::fromStdString(request.get_header_value("Host")), m_port)
                    : std::nullopt;
            if (name && m_http->hosts.contains(HostKey(*name)))
                return httplib::Server::HandlerResponse::Unhandled;
            SendError(response, 421, QStringLiteral("this board does not answer for that host"));
            return httplib::Server::HandlerResponse::Handled;
        });

    const QByteArray page = Resource(QStringLiteral("index.html"));
    server.Get("/", [page](const httplib::Request &request, httplib::Response &response) {
        const Language language =
            ChooseLanguage(QString::fromStdString(request.get_param_value("lang")),
                           QString::fromStdString(request.get_header_value("Accept-Language")));
        QByteArray html = page;
        html.replace("{{lang}}", PerLanguage<const char *>{"zh-CN", "en"}.in(language));
        Send(response, 200, html, "text/html; charset=utf-8");
    });
    for (const auto &[path, type] : {std::pair{"board.js", "text/javascript; charset=utf-8"},
                                     std::pair{"board.css", "text/css; charset=utf-8"},
                                     std::pair{"icon.svg", "image/svg+xml"}}) {
        const QByteArray bytes = Resource(QString::fromLatin1(path));
        server.Get(std::string("/") + path,
                   [bytes, type](const httplib::Request &, httplib::Response &response) {
                       Send(response, 200, bytes, type);
                   });
    }
    server.Get("/api/today", [&reader](const httplib::Request &, httplib::Response &response) {
        const BoardAnswer answer = reader.today();
        SendAnswer(response, answer, reader.now());
    });
    server.Get(R"(/api/day/(\d{4}-\d{2}-\d{2}))",
               [&reader](const httplib::Request &request, httplib::Response &response) {
                   const QDate day =
                       QDate::fromString(QString::fromStdString(request.matches[1]), Qt::ISODate);
                   if (!day.isValid())
                       return SendError(response, 400, QStringLiteral("no such day"));
                   const BoardAnswer answer = reader.day(day, kDayWaitMs);
                   SendAnswer(response, answer, reader.now());
               });
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty())
            SendError(response, response.status,
                      response.status == 404 ? QStringLiteral("not found")
                                             : QStringLiteral("refused"));
    });
}

BoardServer::~BoardServer()
{
    stop();
}

bool BoardServer::bind(const QString &host, int port, const QStringList &allowedHosts,
                       QString *error)
{
    // The listen address, loopback, this machine's names and addresses, and those allowed.
    QSet<QString> &hosts = m_http->hosts;
    QStringList names{host, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("::1")};
    const QString machine = QHostInfo::localHostName();
    names << machine;
    if (const QString domain = QHostInfo::localDomainName(); !domain.isEmpty())
        names << machine + u'.' + domain;
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        names << address.toString();
    names << allowedHosts;
    for (const QString &name : std::as_const(names))
        if (!name.isEmpty())
            hosts.insert(HostKey(name.endsWith(u'.') ? name.chopped(1) : name));

    httplib::Server &server = m_http->server;
    if (port == 0)
        m_port = server.bind_to_any_port(host.toStdString());
    else if (server.bind_to_port(host.toStdString(), port))
        m_port = port;
    if (m_port > 0) {
        m_http->server.widenBacklog();
        return true;
    }
    *error = QStringLiteral("cannot listen on %1:%2: %3")
                 .arg(host, port == 0 ? QStringLiteral("any port") : QString::number(port),
                      QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The library stops only a server that is already running: a stop that came before the
// listening thread had begun (a SIGTERM right after the start) would be lost, and the thread
// would never end. So the start returns once the server runs, or its thread has ended.
void BoardServer::start()
{
    m_http->thread = std::thread([this] {
        m_http->server.listen_after_bind();
        m_http->listenEnded = true;
    });
    while (!m_http->server.is_running() && !m_http->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BoardServer::stop()
{
    m_http->server.stop();
    if (m_http->thread.joinable())
        m_http->thread.join();
}
