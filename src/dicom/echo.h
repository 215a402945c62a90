#pragma once
// The connection test: a C-ECHO (Verification) from this workstation to a
// peer, as the DICOM settings page's test button and `wolanws-tool echo`
// send it. Blocking, every wait bounded by the timeout.
#include "dicom/dicom_peer.h"

#include <QString>

namespace wolan::dicom {

struct EchoResult {
    bool ok = false;
    QString message; // one line, Chinese: success, or "连接测试失败：" and why
};

EchoResult echo(const QString& ownAeTitle, const Peer& peer, int timeoutSeconds = 10);

} // namespace wolan::dicom
