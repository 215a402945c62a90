#pragma once
// "记录备案" and "新建" on the diagnosis page. The save button's caption is
// its state: "记录备案" ready, "正在记录…" (the button disabled) while a
// save on a department database waits for the server, "记录失败！" after a
// save that did not finish, "记录成功！" after one finished. The page's
// examination has an identity (检查标识) made when it starts and kept until
// "新建" or a save answered at once, so that a save repeated after a lost
// answer stores no second row. A save stores the page through
// saveExamination (all or nothing), hangs the new rows into the record tree,
// shows the new row on the record page and lets the reference lists learn
// the department and doctors typed.
//
// "修改" on the record page opens a stored examination here (header, texts,
// picture as stored); "记录备案" then stores the change into that same
// examination (ExamTable::amend), the previous content kept as a revision
// and its tree node kept, until "新建" leaves the correction. What the
// doctor did not change stays as stored, the date and the hospital's
// identifiers among it.
#include "window/widgets/workstation.h"
#include "records/exam_table.h"

#include <QImage>
#include <QObject>
#include <functional>

namespace wolan {

class ExamHeader;
class OrganPanel;
class RecordPage;
class ReferenceListCombos;
class ReportBoxes;

class ExamSave : public QObject {
    Q_OBJECT
public:
    static inline const QString kReady = QStringLiteral("记录备案");
    static inline const QString kFailed = QStringLiteral("记录失败！");
    static inline const QString kSaved = QStringLiteral("记录成功！");
    static inline const QString kSaving = QStringLiteral("正在记录…");
    // Told under "提示" when the connection was lost while the save was
    // committed and the row was then found stored.
    static inline const QString kStoredDespiteLoss = QStringLiteral("连接中断，但本次检查已记录备案");
    // Told under "提示" when the department database's server could not be
    // reached: nothing was stored, and the page keeps the examination.
    static inline const QString kSaveInterrupted =
        QStringLiteral("数据库连接中断…\n本次检查未记录，诊断页上的内容都还在，连接恢复后请再点“记录备案”。");
    // Asked before "修改" puts a stored examination over one not yet stored.
    static inline const QString kDropUnsaved =
        QStringLiteral("诊断页上的检查尚未记录备案，确定放弃它并修改所选的检查吗？");

    ExamSave(Workstation& workstation, ExamHeader& header, ReportBoxes& reports, OrganPanel& organs,
             RecordPage& recordPage, ReferenceListCombos& lists, QObject* parent = nullptr);

    // The diagnosis picture's side, which the picture panel provides: the
    // composition canvas's whole content (null: no picture), clearing the
    // diagnosis pictures (only the first when a grab follows), and the grab
    // into the diagnosis picture (done only while the video runs).
    void setPictureSource(std::function<QImage()> canvas) { m_canvas = std::move(canvas); }
    void setPictureClearing(std::function<void(bool firstOnly)> clear) { m_clearPictures = std::move(clear); }
    void setPictureGrab(std::function<void()> grab) { m_grab = std::move(grab); }
    // Shows a stored picture (JPEG bytes) as the diagnosis picture, the
    // ones shown before put away ("修改").
    void setPictureLoading(std::function<void(const QByteArray& jpeg)> load) { m_loadPicture = std::move(load); }
    // What the diagnosis canvas holds, as the pictures put there (their
    // bytes and arrangement): a correction keeps the stored picture as it
    // is while this is what the stored one left there.
    void setPictureState(std::function<QList<QByteArray>()> state) { m_pictureState = std::move(state); }
    // The hospital's identifiers of the examination (the worklist's, or a
    // study UID made for the archive), given to it as it is collected.
    void setIdentifierSource(std::function<void(Examination&)> identify) { m_identify = std::move(identify); }

    // The examination the page holds now.
    Examination collect() const;
    // The sex box as it shows (the examination keeps only the code).
    QString sexBoxText() const;

    // "记录备案": true when the examination was stored.
    bool save();
    // "新建" (left click), and with a picture grabbed at once (right click).
    void newExamination(bool withPicture);
    // Back to "记录备案" (right click on the button, edits of the header,
    // a picture dropped on the diagnosis picture).
    void resetCaption();
    QString caption() const;
    // The page holds an examination that would be lost: changed since its
    // last save, or never saved and holding a name or any report text.
    bool unsavedChanges() const;
    // The page's 检查标识.
    const QString& examinationId() const { return m_examId; }

    // "修改": the stored examination of the patient row with this key is
    // put on the page, and the next "记录备案" amends it. `reason` is the
    // 修订原因 of a signed one (asked again should the table want one).
    // The doctor is asked first when the page holds unsaved work.
    void startAmending(qint64 key, const Examination& stored, const QString& reason);
    // The key of the patient row the page corrects; 0 for a new examination.
    qint64 amendedKey() const { return m_amendKey; }

signals:
    // An examination was stored; its patient row is at `itemIndex`.
    void saved(int itemIndex);
    // "新建" cleared the page, or "修改" is about to put a stored
    // examination on it (nothing of the page's examination stays).
    void cleared();
    // A stored examination was put on the page to be corrected.
    void amendStarted();
    // A correction was stored into the examination at `itemIndex`.
    void amended(int itemIndex);

private:
    void setCaption(const QString& caption);
    // The page's fields as an examination (no identifiers, no picture).
    Examination pageExamination() const;
    // "记录备案" while correcting a stored examination.
    bool saveAmendment();
    // The stored examination with what the doctor changed since it was put
    // on the page (the picture as stored).
    Examination amendedExamination() const;
    // The amended row's tree node takes its new 项目名称 and images; returns
    // its 项目索引 (-1 when the row went).
    int showAmendedInTree(int itemIndex);
    void stopAmending();
    // What the doctor typed on the page, compared to tell unsaved changes.
    QStringList pageTexts() const;
    // Hangs the appended rows into the record tree and makes the patient
    // current; returns the patient's 项目索引 there.
    int showInTree(const AppendedRows& rows);
    // On a department database: whether the tree missed rows other
    // workstations added or removed before the rows appended from
    // `firstAppended` on.
    bool treeBehind(int firstAppended) const;

    Workstation& m_ws;
    ExamHeader& m_header;
    ReportBoxes& m_reports;
    OrganPanel& m_organs;
    RecordPage& m_recordPage;
    ReferenceListCombos& m_lists;
    std::function<QImage()> m_canvas;
    std::function<void(bool)> m_clearPictures;
    std::function<void()> m_grab;
    std::function<void(Examination&)> m_identify;
    std::function<void(const QByteArray&)> m_loadPicture;
    std::function<QList<QByteArray>()> m_pictureState;
    // The page's texts at the last save; empty while none since "新建".
    QStringList m_savedTexts;
    QString m_examId;
    // The correction under way: the row, its content as put on the page,
    // the page's texts and pictures then, and the 修订原因 given.
    qint64 m_amendKey = 0;
    Examination m_amendBase;
    QStringList m_amendTexts;
    QList<QByteArray> m_amendPictures;
    QString m_amendReason;
};

} // namespace wolan
