#pragma once
// The record page ("记录"): the record tree on the left and, beside it, the
// stored examination of the patient node last clicked in read-only boxes,
// with its trail under the report and "修改" and "审核签名" under the tree
// (RevisionPanel).
// Both layouts share this code; the layout chooses the geometry and the
// control name prefix.
#include "records/exam_table.h"
#include "records/shown_record.h"
#include "window/window_layout.h"

#include <QObject>
#include <functional>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace wolan {

// Told under "提示" when the record of a node cannot be read.
inline const QString kRecordReadFailed = QStringLiteral("读取数据库失败，未能显示此记录。");

class PictureBox;
class RecordTreeModel;
class RecordTreeView;
class RevisionPanel;

class RecordPage : public QObject {
    Q_OBJECT
public:
    RecordPage(QWidget* page, Layout layout, std::function<ExamTable*()> database, ShownRecord& shown);

    RecordTreeView* tree() const { return m_tree; }
    // "修改", "审核签名" and the shown examination's history.
    RevisionPanel* revisions() const { return m_revisions; }
    RecordTreeModel* treeModel() const;

    void buildTree();
    void clearTree();
    void setTreeVisible(bool visible);

    // Fills the page from the row with this 项目索引: a patient row's
    // examination, or (a folder, or no such row) an empty page with the
    // current date. On a department database the row shown is the one the
    // tree's node stands for, found by its key wherever another
    // workstation's deletion moved it (the tree then catches up); a node
    // whose row went shows an empty page.
    void showRecord(int itemIndex);
    // The report texts in the diagnosis page's input size (points), so that
    // their lines are spaced as there.
    void setReportFontSize(int pointSize);
    // The same for the last row of the table (after a save).
    void showLastRecord();
    // Selects the row's item in the tree (its folders opened to show it),
    // expands it, and shows the row: how a search result is picked. On a
    // department database, only while the tree's node there still stands
    // for the row at that 项目索引; else the page stays empty and the tree
    // catches up.
    void revealRecord(int itemIndex);

    const ShownRecord& shownRecord() const { return m_shown; }
    // After rows were deleted: the shown record takes its row's new record
    // number, or is cleared when its row went.
    void followShownRecord();
    // What the page shows now, for printing and export.
    QString nameText() const;
    QString sexText() const;
    QString ageText() const;
    QString ageUnitText() const;
    QString addressCaption() const;
    QString addressText() const;
    QString departmentText() const;
    QString findingsText() const;
    QString conclusionText() const;
    QString remarkText() const;
    QString referrerText() const;
    QString examinerText() const;
    QDateTime dateTime() const;
    QImage picture() const;
    // The examination last shown (an empty one after showing nothing), with
    // the hospital's identifiers the page shows beside the form.
    const Examination& shownExamination() const { return m_shownExam; }
    // The line under the identifiers saying where the shown study stands
    // with the archive; the window's sending part writes it.
    void setSendStatus(const QString& text);
    QString sendStatus() const;

signals:
    // A patient row, or nothing (an empty examination), is shown now.
    void examinationShown(const wolan::Examination& exam);
    // "修改" on the shown examination (RevisionPanel::amendRequested).
    void amendRequested(qint64 key, const wolan::Examination& stored, const QString& reason);
    // A reviewer signed the examination at this 项目索引 ("审核签名").
    void examinationSigned(int itemIndex);

private:
    // showRecord on a department database; `anyPlace`: the node's row is
    // shown even when it no longer stands at `itemIndex`.
    void showNodeRecord(int itemIndex, bool anyPlace);
    void showRow(const std::optional<TableRow>& row);
    // After the tree was built anew: the shown record follows its row, and
    // the page empties when that went.
    void followRefreshedTree();
    // `recordNumber`: the row's place among the patient rows.
    void showPatient(const TableRow& row, int recordNumber);
    void showEmpty();
    void placeAddress(int addressKind);
    void showIdentifiers();

    Layout m_layout;
    std::function<ExamTable*()> m_database;
    ShownRecord& m_shown;
    RecordTreeView* m_tree = nullptr;
    QWidget* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sex = nullptr;
    QLineEdit* m_age = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_departmentLabel = nullptr;
    QLineEdit* m_department = nullptr;
    QPlainTextEdit* m_findings = nullptr;
    QPlainTextEdit* m_conclusion = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QDateTimeEdit* m_date = nullptr;
    QLineEdit* m_referrer = nullptr;
    QLineEdit* m_examiner = nullptr;
    PictureBox* m_picture = nullptr;
    QLabel* m_identifiers = nullptr;
    QLabel* m_sendStatus = nullptr;
    RevisionPanel* m_revisions = nullptr;
    Examination m_shownExam;
};

} // namespace wolan
