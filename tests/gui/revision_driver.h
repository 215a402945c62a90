#pragma once
// Drives the record page's corrections and review in a real window: the
// lines under the report read back, "修改" and "审核签名" clicked, and the
// "修订原因" dialog answered by typing into it and clicking its buttons.
#include "records/widgets/revision_reason_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace wolan::test {

// The lines of the record page's trail ("记录修订列表"), oldest first.
inline QStringList eventLines(QWidget* window, const QString& prefix)
{
    QStringList lines;
    auto* list = window->findChild<QListWidget*>(prefix + QStringLiteral("记录修订列表"));
    EXPECT_TRUE(list);
    for (int i = 0; list && i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// What the "修订原因" dialog does when it opens.
struct ReasonAnswer {
    QString typed;       // typed into the reason box
    bool confirm = true; // "确定", else "取消"
    QString shot;        // with WOLAN_SCREENSHOT_DIR set, the dialog typed in saved as this picture
};

// Answers the next "修订原因" dialog while `action` (which opens it) runs.
// Returns whether the dialog opened; `okEnabledEmpty` tells whether "确定"
// could be clicked before anything was typed.
inline bool answerReason(const ReasonAnswer& answer, const std::function<void()>& action,
                         bool* okEnabledEmpty = nullptr)
{
    bool opened = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<RevisionReasonDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        opened = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修订原因"));
        auto* box = dialog->findChild<QPlainTextEdit*>(QStringLiteral("修订原因编辑框"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("修订原因确定按钮"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("修订原因取消按钮"));
        EXPECT_TRUE(box && ok && cancel);
        if (!box || !ok || !cancel) {
            dialog->reject();
            return;
        }
        EXPECT_EQ(ok->text(), QStringLiteral("确定"));
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        if (okEnabledEmpty)
            *okEnabledEmpty = ok->isEnabled();
        // A click on the disabled "确定" does nothing: the dialog stays.
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        for (QChar c : answer.typed)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
        if (!answer.shot.isEmpty() && !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog->grab().save(folder + QLatin1Char('/') + answer.shot + QStringLiteral(".png"));
        }
        QTest::mouseClick(answer.confirm ? ok : cancel, Qt::LeftButton);
        // A confirm refused (blanks only) leaves the dialog open: it is
        // cancelled so that the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    action();
    timer.stop();
    return opened;
}

// The window as a picture in the folder WOLAN_SCREENSHOT_DIR
// (when set), named `name`.png.
inline void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace wolan::test
