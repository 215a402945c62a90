#pragma once
// The record page's part for corrections and review: "修改" and "审核签名"
// under the tree, and under the report who wrote and who signed the shown
// examination, where its review stands and its trail, one line per event
// (time, who, what, revision; newest last). It reads the shown
// examination's history whenever another one is shown; "修改" hands the
// stored content (and, for a signed one, the 修订原因 asked first) to the
// diagnosis page; "审核签名" signs it, the server taking who and when.
#include "records/exam_revisions.h"
#include "records/shown_record.h"
#include "window/window_layout.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace wolan {

class ExamTable;
class RecordTreeView;

// The texts the part shows, apart from any widget.
namespace revisiontext {
// "2027-01-05 09:30  张医生  修订  第2版  原因：补充结论" (local time).
QString eventLine(const ExamEvent& event);
// "记录：张医生　审核：李主任 2027-01-05 10:30"; the signature only while
// there is one.
QString peopleLine(const ExamHistory& history);
// Where the review stands: "已审核", "已修订，待重新审核", "待审核" on a
// department database; on a file, "第N版" once corrected, else nothing.
QString stateText(const ExamHistory& history, bool shared);
} // namespace revisiontext

class RevisionPanel : public QObject {
    Q_OBJECT
public:
    // Told under "提示" when the history, 修改 or 审核签名 could not reach
    // the database.
    static inline const QString kHistoryReadFailed = QStringLiteral("读取数据库失败，未能读出此检查的修改记录。");
    static inline const QString kSignFailed = QStringLiteral("审核签名失败，此检查未签名。");

    // The buttons stand on `page`, the lines on `form`.
    RevisionPanel(QWidget* page, QWidget* form, Layout layout, std::function<ExamTable*()> database,
                  RecordTreeView& tree, const ShownRecord& shown);

    // An examination is shown (ShownRecord): its history and who is logged
    // in are read again and shown.
    void refresh();
    // No examination is shown: the part is empty and its buttons disabled.
    void showNothing();
    // After another database was opened or it was closed: who is logged in
    // is asked again.
    void databaseChanged();

    const ExamHistory& history() const { return m_history; }
    const LoggedInDoctor& doctor() const { return m_doctor; }
    QPushButton* amendButton() const { return m_amend; }
    QPushButton* signButton() const { return m_sign; }
    QListWidget* eventList() const { return m_events; }

    // "修改": the shown examination read again; a signed one asks 修订原因
    // first (cancel: nothing happens).
    void amendShown();
    // "审核签名" on the shown examination.
    void signShown();

signals:
    // "修改" on the row with this key: `stored` is its content now, picture
    // included; `reason` is the 修订原因 when it is signed, else empty.
    void amendRequested(qint64 key, const wolan::Examination& stored, const QString& reason);
    // The examination at this 项目索引 was signed.
    void examinationSigned(int itemIndex);

private:
    void show();
    // Who is logged in, asked once per database.
    void learnDoctor(const ExamTable& table);

    std::function<ExamTable*()> m_database;
    RecordTreeView& m_tree;
    const ShownRecord& m_shown;
    QLabel* m_people = nullptr;
    QLabel* m_state = nullptr;
    QListWidget* m_events = nullptr;
    QPushButton* m_amend = nullptr;
    QPushButton* m_sign = nullptr;
    ExamHistory m_history;
    LoggedInDoctor m_doctor;
    bool m_doctorKnown = false;
    bool m_showing = false; // an examination is shown
};

} // namespace wolan
