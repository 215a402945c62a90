#pragma once
// Hears the changes other workstations make to a department database: a
// connection of its own LISTENs on the change channel and `changed` is
// emitted, at most once per event-loop turn, for every announcement that
// did not come from `ownPid()` (this program's own connection, whose
// changes it already shows). A lost connection is made again every few
// seconds; once it is back `changed` is emitted too, as announcements may
// have been missed meanwhile.
#include <QObject>
#include <QString>
#include <functional>

struct pg_conn;
class QSocketNotifier;
class QTimer;

namespace wolan {

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    // `ownPid` gives the server process of this program's own connection
    // (0 when none), asked at each announcement since a reconnection
    // changes it.
    ChangeWatch(const QString& address, std::function<int()> ownPid, QObject* parent = nullptr);
    ~ChangeWatch() override;

    bool listening() const { return m_conn != nullptr; }

signals:
    void changed();

private:
    bool connectAndListen();
    void readAnnouncements();
    void dropConnection();

    QString m_address;
    std::function<int()> m_ownPid;
    pg_conn* m_conn = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
    bool m_pending = false;
};

} // namespace wolan
