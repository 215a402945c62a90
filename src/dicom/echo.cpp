// C-ECHO over an association of its own.
#include "dicom/echo.h"

#include "dicom/association.h"

#include <QElapsedTimer>

namespace wolan::dicom {

// Opens an association that offers only Verification, sends one C-ECHO and releases it, blocking
// the calling thread. Each failing step returns at once with its own reason, so the request goes
// out only on an open association with an accepted context. The clock starts before connecting, so
// the reported milliseconds cover the setup and the release too.
EchoResult echo(const QString& ownAeTitle, const Peer& peer, int timeoutSeconds)
{
    const QString failed = QStringLiteral("连接测试失败：");
    QElapsedTimer clock;
    clock.start();
    Association association(ownAeTitle, peer, timeoutSeconds);
    // Connecting, negotiating, one exchange and the release.
    association.setTotalTimeLimit(4 * association.timeoutSeconds());
    association.offer({QByteArray(uid::kVerification), {}});
    if (!association.open())
        return {false, failed + association.error()};
    const T_ASC_PresentationContextID context = association.acceptedContext(uid::kVerification);
    // An association can open although the peer refused the context; valid context IDs start at 1.
    if (context == 0)
        return {false, failed + association.failure(QStringLiteral("%1 不接受 DICOM 连接测试（Verification）").arg(peer.aeTitle))};
    const OFCondition condition = association.scu().sendECHORequest(context);
    if (condition.bad())
        return {false, failed + association.failure(condition)};
    association.release();
    return {true, QStringLiteral("连接测试成功：%1（%2:%3）应答了 C-ECHO，用时 %4 毫秒")
                      .arg(peer.aeTitle, peer.host)
                      .arg(peer.port)
                      .arg(clock.elapsed())};
}

} // namespace wolan::dicom
