// The controls of the login page, the record page, the settings page's
// groups and the diagnosis page's header stand inside their page without
// overlapping, and their captions fit, in both layouts. With WOLAN_SCREENSHOT_DIR set the pages are also saved as
// pictures there, to be looked at.
#include "dicom/widgets/dicom_settings_group.h"
#include "dicom/dicom_settings.h"
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/widgets/record_page.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>

using namespace wolan;
using namespace wolan::test;

namespace {

// Direct child controls shown (or to be shown with their page).
QList<QWidget*> shownChildren(QWidget* parent)
{
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && !child->isWindow())
            children << child;
    }
    return children;
}

void expectTidy(QWidget* parent)
{
    SCOPED_TRACE(parent->objectName().toStdString());
    const QList<QWidget*> children = shownChildren(parent);
    EXPECT_FALSE(children.isEmpty());
    for (int i = 0; i < children.size(); ++i) {
        QWidget* a = children[i];
        EXPECT_TRUE(parent->rect().contains(a->geometry()))
            << a->objectName().toStdString() << " leaves " << parent->width() << "x" << parent->height();
        for (int j = i + 1; j < children.size(); ++j) {
            QWidget* b = children[j];
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
        }
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(a))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(a))
            caption = button->text();
        // A wrapping label may take several lines; each must fit, and all
        // of them together.
        auto* label = qobject_cast<QLabel*>(a);
        if (!caption.isEmpty() && label && label->wordWrap()) {
            const QRect needed = a->fontMetrics().boundingRect(QRect(0, 0, a->width(), 10000),
                                                               Qt::TextWordWrap, caption);
            EXPECT_LE(needed.height(), a->height()) << caption.toStdString();
        } else if (!caption.isEmpty()) {
            for (const QString& line : caption.split(QLatin1Char('\n'))) {
                EXPECT_LE(a->fontMetrics().horizontalAdvance(line), a->width()) << line.toStdString();
            }
            EXPECT_LE(a->fontMetrics().lineSpacing() * caption.count(QLatin1Char('\n')) + a->fontMetrics().height(),
                      a->height()) << caption.toStdString();
        }
    }
}

void save(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST(PageLayout, PagesAreTidyInBothLayouts)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(screen);
        WindowFixture f(screen);
        // With a worklist set, so that its button shows in the header.
        f.setSetting(dicomsettings::kSection, dicomsettings::kOwnAeTitle, QStringLiteral("ROOM1"));
        f.setSetting(dicomsettings::kSection, dicomsettings::kWorklistAeTitle, QStringLiteral("WORKLIST"));
        f.setSetting(dicomsettings::kSection, dicomsettings::kWorklistHost, QStringLiteral("127.0.0.1"));
        f.setSetting(dicomsettings::kSection, dicomsettings::kWorklistPort, QStringLiteral("104"));
        const QString path = f.dir.root() + QStringLiteral("/版面.edb");
        makeDatabase(path, samplePatients());
        f.start();
        const QString layout = f.prefix() == QStringLiteral("小") ? QStringLiteral("small") : QStringLiteral("large");

        // The login page with its first-use hint and the upgrade notice shown.
        f.find(QStringLiteral("升级提示标签"))->show();
        f.find(QStringLiteral("升级提示图片"))->show();
        expectTidy(f.window->page(MainWindow::LoginPage));
        save(f.window.get(), layout + QStringLiteral("-login"));
        f.find(QStringLiteral("升级提示标签"))->hide();
        f.find(QStringLiteral("升级提示图片"))->hide();

        f.replaceText(QStringLiteral("数据库编辑框"), path);
        f.click(QStringLiteral("登录"));
        ASSERT_TRUE(f.ws->loggedIn);

        f.clickTab(MainWindow::RecordPage);
        RecordPage* page = f.window->recordPage();
        page->tree()->expandAll();
        page->tree()->setCurrentItem(2);
        page->showRecord(2);
        // The identifiers and the archive's word at their longest.
        f.find<QLabel>(QStringLiteral("记录标识标签"))->setText(QStringLiteral("患者编号 P0012345\n检查单号 A2026121401"));
        page->setSendStatus(QStringLiteral("PACS：发送失败（PACS拒收（状态 A700），下次尝试 14:35:20）"));
        expectTidy(f.window->page(MainWindow::RecordPage));
        expectTidy(f.find(QStringLiteral("记录表单")));
        save(f.window.get(), layout + QStringLiteral("-record"));

        f.clickTab(MainWindow::SettingsPage);
        auto* group = f.find<QGroupBox>(QStringLiteral("软件登录密码修改分组框"));
        EXPECT_TRUE(f.window->page(MainWindow::SettingsPage)->rect().contains(group->geometry()));
        expectTidy(group);
        // Every group of the settings page, the DICOM group among them, the
        // DICOM group's own row, and its form.
        expectTidy(f.find(QStringLiteral("设置画布")));
        expectTidy(f.find<QGroupBox>(QStringLiteral("DICOM分组框")));
        save(f.window.get(), layout + QStringLiteral("-settings"));
        f.window->dicomSettings()->openForm();
        QDialog* form = f.window->dicomSettings()->form();
        ASSERT_TRUE(form);
        expectTidy(form);
        if (!qEnvironmentVariable("WOLAN_SCREENSHOT_DIR").isEmpty())
            form->grab().save(qEnvironmentVariable("WOLAN_SCREENSHOT_DIR") + QStringLiteral("/") + layout
                              + QStringLiteral("-dicom-form.png"));
        form->close();

        // The header with the worklist button and a chosen step's identifiers.
        f.clickTab(MainWindow::DiagnosisPage);
        f.find<QLabel>(QStringLiteral("工作列表标识标签"))->setText(QStringLiteral("患者编号 P0012345  检查单号 A2026121401"));
        expectTidy(f.find(QStringLiteral("病人信息框")));
        save(f.window.get(), layout + QStringLiteral("-diagnosis"));
    }
}
