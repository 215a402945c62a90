#pragma once
// What the table keeps of an examination's life besides its current
// content: the earlier contents (revisions), the reviewer's signature and
// the trail of events. On a department database the server writes all of
// it, with the logged-in role and its own clock, in the transaction of the
// change; a room can read it and change none of it. On a ".edb" file (one
// room, one password) the workstation writes it and "who" is the 检查医师.
#include "records/examination.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace wolan {

// What an event of the trail records, with its stored spelling.
enum class ExamEventKind { Saved, Changed, Signed, Amended, Deleted, Undeleted, Printed, Sent };
QString eventKindName(ExamEventKind kind);    // "saved", "changed", ... as stored
QString eventKindCaption(ExamEventKind kind); // "记录", "修改", "审核签名", "修订", "删除", "恢复", "打印", "发送"
bool eventKindFromName(const QString& name, ExamEventKind* kind);

struct ExamEvent {
    QDateTime at;       // the server's clock on a department database
    QString who;        // the role (department database) or 检查医师 (file)
    QString whoDisplay; // the doctor's display name where one is known, else `who`
    ExamEventKind what = ExamEventKind::Saved;
    int revision = 0;   // the examination's revision the event left (or printed, sent)
    QString reason;     // 修订原因 of an amendment, else empty
};

// An earlier content, kept when the examination was changed, amended or
// deleted. Revision numbers count from 1 (the content first saved).
struct ExamRevision {
    int revision = 0;
    QDateTime at;       // when this content was replaced
    QString who;        // who replaced it
    QString whoDisplay;
    QString reason;
    // How it was replaced: Changed, Amended (a signed one) or Deleted.
    ExamEventKind kind = ExamEventKind::Changed;
    Examination content; // the fields and the picture as they were
};

// Where the examination's review stands.
enum class SignState {
    NotSigned,       // never signed (待审核)
    Signed,          // the current revision is signed
    AmendedUnsigned, // signed once, amended since: "已修订，待重新审核"
};

struct SignOff {
    SignState state = SignState::NotSigned;
    QString signer;        // the reviewer's role of the last signature
    QString signerDisplay; // the reviewer's display name
    QDateTime at;          // the server's clock at the signature
    int revision = 0;      // the revision signed
};

// The whole story of one examination, for the record page and the tool.
struct ExamHistory {
    bool ok = false;
    int currentRevision = 1;
    QString writer;        // who saved it first
    QString writerDisplay;
    SignOff signOff;
    QList<ExamEvent> events;       // oldest first
    QList<ExamRevision> revisions; // the earlier contents, oldest first (content filled only when asked)
};

// The outcome of 修改 (change or amendment) and of 审核签名.
struct RevisionResult {
    bool ok = false;
    // The examination is signed: the change needs 修订原因 (nothing changed).
    bool needsReason = false;
    // Refused by the rules (not a reviewer, a signed year, no such row ...):
    // `error` says why in Chinese, nothing changed.
    bool refused = false;
    QString error;
    int revision = 0;    // the current revision after the change or the one signed
    int itemIndex = -1;  // the examination's 项目索引 as every reader sees it now
};

// Who is logged in on a department database.
struct LoggedInDoctor {
    QString role;      // session_user
    QString display;   // from the doctors' table, else the role
    bool reviewer = false;
};

// The refusals every caller shows as they are (the window, the tool).
inline const QString kNotReviewerRefusal = QStringLiteral("只有审核医师可以签名。");
inline const QString kNeedsReasonRefusal = QStringLiteral("已审核签名的检查只能修订：请填写修订原因。");
inline const QString kGoneRefusal = QStringLiteral("此检查已被删除或不存在。");
inline const QString kSignedSubtreeRefusal = QStringLiteral("此范围内有已审核签名的检查，只有审核医师可以删除。");
inline const QString kSignOnFileRefusal = QStringLiteral("审核签名只用于科室数据库。");

struct UndeleteResult {
    bool ok = false;
    bool refused = false;
    QString error;
    int itemIndex = -1; // where the examination stands again
    qint64 key = 0;
};

} // namespace wolan
