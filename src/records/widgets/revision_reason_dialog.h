#pragma once
// "修订原因": asked before a signed examination is opened for an
// amendment. The reason is kept with the signed version in the trail, so
// an empty one is not taken: "确定" stays disabled until something other
// than blanks is typed. "取消" (or closing the dialog) changes nothing.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wolan {

class RevisionReasonDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("修订原因");
    static inline const QString kPrompt = QStringLiteral("此检查已审核签名，修订后需重新审核。请填写修订原因：");

    explicit RevisionReasonDialog(QWidget* parent = nullptr);

    // The reason typed, its surrounding blanks removed.
    QString reason() const;

    // Opens the dialog; true with the reason when "确定" was clicked.
    static bool ask(QWidget* parent, QString* reason);

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace wolan
