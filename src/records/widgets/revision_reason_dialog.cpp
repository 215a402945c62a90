// The dialog asking why a signed examination is amended.
#include "records/widgets/revision_reason_dialog.h"

#include "window/widgets/place_control.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace wolan {

// Builds a small modal form of fixed size and hands back the text typed into it. Editing the text
// enables or disables "确定" through reason(), and the click tests reason() again before accepting,
// so both follow the same trimming rule. ask() runs the dialog to its end and copies the reason
// out before the dialog is destroyed.
RevisionReasonDialog::RevisionReasonDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("修订原因对话框"));
    setWindowTitle(kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A window takes no font from its parent by itself: the window's face.
    if (parent)
        setFont(parent->window()->font());
    setFixedSize(360, 168);
    setModal(true);

    placeNamed<QLabel>(this, QStringLiteral("修订原因标签"), QRect(12, 8, 336, 22), kPrompt);
    m_text = placeNamed<QPlainTextEdit>(this, QStringLiteral("修订原因编辑框"), QRect(12, 32, 336, 92));
    m_text->setTabChangesFocus(true);
    m_ok = placeNamed<QPushButton>(this, QStringLiteral("修订原因确定按钮"), QRect(180, 132, 80, 26),
                                   QStringLiteral("确定"));
    m_cancel = placeNamed<QPushButton>(this, QStringLiteral("修订原因取消按钮"), QRect(268, 132, 80, 26),
                                       QStringLiteral("取消"));
    // Set by hand because textChanged has not fired for the box that starts empty.
    m_ok->setEnabled(false);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_ok->setEnabled(!reason().isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!reason().isEmpty())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_text->setFocus(Qt::OtherFocusReason);
}

QString RevisionReasonDialog::reason() const
{
    // Three spaces and a line break trim to an empty reason, so "确定" stays disabled.
    return m_text->toPlainText().trimmed();
}

bool RevisionReasonDialog::ask(QWidget* parent, QString* reason)
{
    RevisionReasonDialog dialog(parent);
    // On cancel the caller's string is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *reason = dialog.reason();
    return !reason->isEmpty();
}

} // namespace wolan
