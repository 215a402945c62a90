/*
 * Holds one libpq connection that listens for announcements and lets the event loop wake it when
 * the socket has data. It is either listening, with a notifier and the retry timer stopped, or
 * disconnected with the timer running. A failed connect or read leads to the second state, and a
 * successful retry leads back to the first.
 */
#include "platform/change_watch.h"

#include "platform/server_store.h"

#include <QSocketNotifier>
#include <QTimer>

#include <libpq-fe.h>

namespace wolan {

namespace {

constexpr int kRetryMs = 3000;

} // namespace

ChangeWatch::ChangeWatch(const QString& address, std::function<int()> ownPid, QObject* parent)
    : QObject(parent), m_address(address), m_ownPid(std::move(ownPid)), m_retry(new QTimer(this))
{
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (connectAndListen()) {
            m_retry->stop();
            emit changed();
        }
    });
    if (!connectAndListen())
        m_retry->start();
}

ChangeWatch::~ChangeWatch()
{
    dropConnection();
}

bool ChangeWatch::connectAndListen()
{
    dropConnection();
    m_conn = connectToServer(m_address, nullptr);
    if (!m_conn)
        return false;
    const QByteArray channel = QByteArray("LISTEN ") + ServerStore::kChangeChannel;
    PGresult* result = PQexec(m_conn, channel.constData());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    // The notifier needs a real socket; PQsocket() gives -1 when there is none.
    if (!ok || PQsocket(m_conn) < 0) {
        dropConnection();
        return false;
    }
    m_notifier = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatch::readAnnouncements);
    return true;
}

void ChangeWatch::readAnnouncements()
{
    if (!m_conn)
        return;
    // PQnotifies() does not read the socket itself, so the input must be consumed first.
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        dropConnection();
        m_retry->start();
        return;
    }
    bool others = false;
    // Process 0 matches no announcement, so without a connection of our own each one counts as
    // another's. With own 41, notices from 41 and 57 still set `others`.
    const int own = m_ownPid ? m_ownPid() : 0;
    // Bounded by what arrived: each call takes one announcement already read.
    while (PGnotify* notice = PQnotifies(m_conn)) {
        if (notice->be_pid != own)
            others = true;
        PQfreemem(notice);
    }
    if (others && !m_pending) {
        // Several announcements arriving together make one refresh.
        m_pending = true;
        // The timer is tied to this object, so nothing fires after it is destroyed.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            emit changed();
        });
    }
}

void ChangeWatch::dropConnection()
{
    // The notifier goes first, as PQfinish() closes the socket it watches.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

} // namespace wolan
