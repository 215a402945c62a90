// What a new doctor meets on the first day, in the real window in both
// layouts: the password typed with the keyboard in the new-database dialog,
// an answer on the hint line for every print and export, the question before
// the window closes over an examination not yet stored, and each organ's
// disease list opening at its top, the standard dialogs in Chinese. With WOLAN_SCREENSHOT_DIR set, what the
// doctor sees is saved there.
#include "app/password.h"
#include "compose/catalogue.h"
#include "compose/widgets/diagnosis_page.h"
#include "compose/widgets/exam_save.h"
#include "compose/widgets/organ_geometry.h"
#include "compose/widgets/organ_panel.h"
#include "compose/widgets/report_boxes.h"
#include "gui/capture_fixture.h"
#include "gui/save_window.h"
#include "templates/widgets/template_panes.h"
#include "templates/widgets/template_window.h"
#include "capture/widgets/source_dialogs.h"
#include "help/chm_reader.h"
#include "help/help_file.h"
#include "help/help_topics.h"
#include "records/widgets/record_page.h"
#include "records/schema.h"
#include "support/record_fields.h"
#include "capture/widgets/capture_picture_panel.h"
#include "search/widgets/export_panel.h"
#include "window/widgets/user_dialogs.h"
#include "report/widgets/print_menu.h"
#include "report/widgets/report_printer.h"
#include "report/widgets/report_printing.h"
#include "window/widgets/hint_line.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QMouseEvent>
#include <QTreeView>
#include <cmath>
#include <cstdio>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QFileDialog>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>

using namespace wolan;
using namespace wolan::test;

namespace {

void saveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString layoutName(int screenHeight)
{
    return screenHeight == kSmallScreen ? QStringLiteral("小") : QStringLiteral("大");
}

class FirstDay : public ::testing::TestWithParam<int> {};

// The password dialog reached with Tab and Shift+Tab alone: typing in the
// boxes chooses "我要设置密码", a differing confirmation is said, and the
// password typed twice is the one stored.
TEST_P(FirstDay, APasswordTypedWithTheKeyboardIsStored)
{
    WindowFixture f(GetParam());
    f.start();
    f.dialogs.saveAs(f.dir.root() + QStringLiteral("/键盘库.edb"));
    auto script = f.onNextModal([&](QDialog* d) {
        auto* option = d->findChild<QRadioButton*>(QStringLiteral("我要设置密码选项"));
        auto* first = d->findChild<QLineEdit*>(QStringLiteral("输入密码编辑框"));
        auto* second = d->findChild<QLineEdit*>(QStringLiteral("再次确认编辑框"));
        auto* mismatch = d->findChild<QLabel*>(QStringLiteral("密码不一致标签"));
        ASSERT_TRUE(option && first && second);
        // From "确定" back to the confirmation box, then the first box.
        QTest::keyClick(d->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(d->focusWidget(), second);
        EXPECT_TRUE(option->isChecked()) << "the focus in a box chooses to set a password";
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(d->focusWidget(), first);
        typeText(first, QStringLiteral("31"));
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_EQ(d->focusWidget(), second);
        typeText(second, QStringLiteral("32"));
        QTest::keyClick(second, Qt::Key_Return);
        // The confirmation differs: the dialog stays and says so.
        ASSERT_TRUE(d->isVisible());
        ASSERT_TRUE(mismatch) << "no note for a differing confirmation";
        EXPECT_TRUE(mismatch->isVisible());
        EXPECT_EQ(mismatch->text(), QStringLiteral("两次输入的密码不一致"));
        EXPECT_LE(mismatch->fontMetrics().horizontalAdvance(mismatch->text()), mismatch->width());
        saveShot(d, QStringLiteral("password-mismatch-") + layoutName(GetParam()));
        ASSERT_EQ(d->focusWidget(), first);
        typeText(first, QStringLiteral("31"));
        QTest::keyClick(first, Qt::Key_Tab);
        typeText(second, QStringLiteral("31"));
        saveShot(d, QStringLiteral("password-dialog-") + layoutName(GetParam()));
        QTest::keyClick(second, Qt::Key_Return);
    });
    f.click(QStringLiteral("新建"));
    ASSERT_TRUE(script->ran());
    EXPECT_EQ(f.dialogs.take().size(), 1);
    const QString stored = f.setting(settings::kDoctors, settings::kPassword);
    EXPECT_TRUE(password::matches(stored, QStringLiteral("31"))) << "the typed password was not stored";

    // And the doctor's password is what logs in.
    f.restart();
    f.typeInto(QStringLiteral("登陆码编辑框"), QStringLiteral("31"));
    f.click(QStringLiteral("登录"));
    EXPECT_TRUE(f.dialogs.take().isEmpty());
    EXPECT_TRUE(f.ws->loggedIn);
}

// A print or export gets its answer on the hint line.
TEST_P(FirstDay, PrintingAndExportSayTheirOutcome)
{
    DiagnosisWindow w(GetParam());
    w.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("王五"));
    ReportPrinting* printing = w.window->printing();
    auto* button = w.find<QPushButton>(QStringLiteral("打印诊断报告按钮"));
    ASSERT_TRUE(button);
    QSignalSpy finished(&printing->printer(), &report::ReportPrinter::jobFinished);

    // No printer at all.
    printing->printer().setSource([](report::PaperFormat) { return std::unique_ptr<QPrinter>(); });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_TRUE(w.window->hintLine().text().startsWith(QStringLiteral("没有可用的打印机")))
        << w.window->hintLine().text().toStdString();

    // A printer that takes the job.
    const QString pdf = w.dir.root() + QStringLiteral("/报告.pdf");
    printing->printer().setSource([pdf](report::PaperFormat) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 30000));
    EXPECT_TRUE(w.window->hintLine().text().startsWith(QStringLiteral("报告已送往打印机")))
        << w.window->hintLine().text().toStdString();
    saveShot(w.window.get(), QStringLiteral("printed-") + layoutName(GetParam()));

    // The report image to the desktop, then to a desktop that cannot be written.
    const auto exportImage = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &event);
        printing->menu().exportAction()->trigger();
        printing->menu().menu()->hide();
    };
    exportImage();
    EXPECT_EQ(w.window->hintLine().text(), QStringLiteral("报告图片已存到桌面：王五1.jpg"));
    saveShot(w.window.get(), QStringLiteral("exported-") + layoutName(GetParam()));
    w.ws->desktopDir = w.dir.root() + QStringLiteral("/不存在/桌面");
    QFile(w.dir.root() + QStringLiteral("/不存在")).open(QIODevice::WriteOnly); // a file, not a folder
    exportImage();
    EXPECT_TRUE(w.window->hintLine().text().startsWith(QStringLiteral("导出失败：")))
        << w.window->hintLine().text().toStdString();
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

// Closing over an examination not yet stored asks first; a stored one,
// an empty page or "退出" closes.
TEST_P(FirstDay, ClosingOverAnUnsavedExaminationAsksFirst)
{
    DiagnosisWindow w(GetParam());
    const QString asked = QStringLiteral("当前检查尚未记录备案，确定退出吗？");
    const auto closeWindow = [&] {
        QCloseEvent event;
        QApplication::sendEvent(w.window.get(), &event);
        return event.isAccepted();
    };
    // Nothing on the page: closes without a word.
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(w.dialogs.take().isEmpty());

    // A name typed, never saved: asked, and 取消 keeps the window.
    w.replaceText(QStringLiteral("姓名编辑框"), QStringLiteral("李四"));
    w.dialogs.answer(false);
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("提示"), asked)});

    // Saved: closes; changed after the save: asked again, and 退出 closes.
    w.click(QStringLiteral("记录备案按钮"));
    ASSERT_EQ(w.saveCaption(), ExamSave::kSaved);
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(w.dialogs.take().isEmpty());
    w.window->diagnosisPage()->reportBoxes().setText(ReportBoxes::Conclusion, QStringLiteral("肝囊肿"));
    w.dialogs.answer(true);
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(w.dialogs.take(), QList<ShownDialog>{question(QStringLiteral("提示"), asked)});

    // Only report text, never saved, is asked about too; "新建" empties
    // the page at once and nothing is left to ask about.
    w.click(QStringLiteral("新建按钮"));
    EXPECT_TRUE(w.dialogs.take().isEmpty());
    w.window->diagnosisPage()->reportBoxes().setText(ReportBoxes::Findings, QStringLiteral("所见"));
    w.dialogs.answer(false);
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(w.dialogs.take().size(), 1);
    w.click(QStringLiteral("新建按钮"));
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

// After one organ's list was scrolled, the next organ's opens at its top.
TEST_P(FirstDay, EachDiseaseListOpensAtItsTop)
{
    DiagnosisWindow w(GetParam());
    OrganPanel& organs = w.window->diagnosisPage()->organPanel();
    QListWidget* list = organs.diseaseList();
    const auto open = [&](compose::Box b) {
        QCheckBox* box = organs.box(b);
        ASSERT_TRUE(box);
        emit box->customContextMenuRequested(QPoint(2, 2));
        ASSERT_TRUE(organs.diseaseFrame()->isVisible());
    };
    const auto confirm = [&] {
        auto* button = w.window->findChild<QPushButton*>(w.prefix() + organs::diseaseBoxNames().confirmButton);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_FALSE(organs.diseaseFrame()->isVisible());
    };
    open(compose::Liver);
    QTest::qWait(1);
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the liver's list does not scroll";
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    confirm();
    open(compose::Gallbladder);
    QTest::qWait(1);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->indexAt(QPoint(4, 4)).row(), 0) << "the first disease is hidden";
    saveShot(w.window.get(), QStringLiteral("disease-list-") + layoutName(GetParam()));
}

// The file dialogs the window opens (through the same function the real
// dialogs use) and a text box's menu speak Chinese, and the database filter
// names its pattern once.
TEST_P(FirstDay, StandardDialogsSpeakChinese)
{
    WindowFixture f(GetParam());
    f.start();
    f.dialogs.saveAs(QString());
    f.click(QStringLiteral("新建"));
    f.dialogs.open(QString());
    f.click(QStringLiteral("浏览"));
    QList<ShownDialog> asked = f.dialogs.take();
    ASSERT_EQ(asked.size(), 2);
    asked << fileDialog(ShownDialog::SaveFile, search::ExportPanel::kDialogTitle, QDir::homePath(),
                        search::ExportPanel::kDialogFilter);
    const QStringList english = {QStringLiteral("Look in"), QStringLiteral("File name"), QStringLiteral("Files of type"),
                                 QStringLiteral("Save"),    QStringLiteral("Cancel"),    QStringLiteral("Open"),
                                 QStringLiteral("Detail"),  QStringLiteral("List")};
    const QStringList shownFilters = {QStringLiteral("数据库文件 (*.edb)"), QStringLiteral("数据库文件 (*.edb)"),
                                      QStringLiteral("EXCEL (*.xls)")};
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const ShownDialog& d = asked[i];
        SCOPED_TRACE(d.title.toStdString());
        auto dialog = makeFileDialog(f.window.get(), d.kind == ShownDialog::SaveFile, d.title, d.text, d.filter);
        ASSERT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->show();
        QTest::qWait(20);
        QStringList captions;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                captions << label->text();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible())
                captions << button->text() << button->toolTip();
        ASSERT_FALSE(captions.isEmpty());
        for (const QString& caption : captions)
            for (const QString& word : english)
                EXPECT_FALSE(caption.contains(word, Qt::CaseInsensitive)) << caption.toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("取消")));
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(types);
        EXPECT_EQ(types->currentText(), shownFilters[i]);
        saveShot(dialog.get(), QStringLiteral("file-dialog-%1-").arg(i + 1) + layoutName(GetParam()));
        dialog->reject();
    }

    // A text box's own menu.
    auto* box = f.find<QLineEdit>(QStringLiteral("数据库编辑框"));
    ASSERT_TRUE(box);
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    for (const QAction* action : menu->actions()) {
        for (const QString& word : {QStringLiteral("Undo"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                    QStringLiteral("Select All"), QStringLiteral("Delete")})
            EXPECT_FALSE(action->text().contains(word)) << action->text().toStdString();
    }
}

// The record page shows the report texts with the diagnosis page's line
// spacing: its lines do not touch.
TEST_P(FirstDay, TheRecordPageSpacesReportLinesAsTheDiagnosisPage)
{
    DiagnosisWindow w(GetParam(), true);
    const auto lineStep = [](QPlainTextEdit* box) {
        box->setPlainText(QStringLiteral("肝脏形态大小正常\n胆囊壁光滑"));
        // Each line a block of one line: its height is the step to the next.
        return box->document()->documentLayout()->blockBoundingRect(box->document()->firstBlock()).height();
    };
    auto* diagnosis = w.find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
    ASSERT_TRUE(diagnosis);
    const qreal wanted = lineStep(diagnosis);
    for (const QString& name : {QStringLiteral("记录描述编辑框"), QStringLiteral("记录结论编辑框"),
                                QStringLiteral("记录备注编辑框")}) {
        auto* box = w.find<QPlainTextEdit>(name);
        ASSERT_TRUE(box);
        EXPECT_GE(lineStep(box), wanted) << name.toStdString() << " against the diagnosis page's " << wanted;
        EXPECT_GT(lineStep(box), box->fontMetrics().height()) << name.toStdString() << ": lines touch";
    }
    w.window->setCurrentPage(MainWindow::RecordPage);
    w.window->recordPage()->showRecord(2);
    QTest::qWait(20);
    saveShot(w.window.get(), QStringLiteral("record-page-") + layoutName(GetParam()));
}

// Saved with nothing grabbed while the video runs (the canvases then have
// their size, white), or after "新建" emptied a grabbed picture, the
// examination has no picture: the white canvas is not stored in its place.
TEST_P(FirstDay, NothingGrabbedStoresNoPicture)
{
    CaptureWindow w(GetParam());
    const QString database = w.dir.root() + QStringLiteral("/图片库.edb");
    ASSERT_TRUE(makeDatabase(database, {}));
    w.setSetting(settings::kDatabase, settings::kDatabasePath, database);
    w.open();
    ASSERT_EQ(w.caption(), QStringLiteral("视频"));
    w.window->setCurrentPage(MainWindow::LoginPage);
    w.click(QStringLiteral("登录"));
    ASSERT_TRUE(w.ws->loggedIn);
    RecordStore& store = *w.ws->examinationDatabase->fileStore();
    const auto saveAs = [&](const QString& name) {
        w.replaceText(QStringLiteral("姓名编辑框"), name);
        w.click(QStringLiteral("记录备案按钮"));
        EXPECT_EQ(w.find<QPushButton>(QStringLiteral("记录备案按钮"))->text(), ExamSave::kSaved);
        EXPECT_EQ(test::fieldAt(store, store.recordCount(), schema::kName).toString(), name);
        return test::fieldAt(store, store.recordCount(), schema::kPicture).toByteArray();
    };
    EXPECT_TRUE(saveAs(QStringLiteral("赵六")).isEmpty()) << "a blank picture was stored";

    // A grabbed picture is stored; after "新建" the white canvas is not.
    w.pictures().grabIntoDiagnosis();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pictures().pictures().holdsPicture(); }, 5000));
    EXPECT_FALSE(saveAs(QStringLiteral("钱七")).isEmpty());
    w.click(QStringLiteral("新建按钮"));
    EXPECT_TRUE(saveAs(QStringLiteral("孙八")).isEmpty()) << "a blank picture was stored";
    EXPECT_TRUE(w.dialogs.take().isEmpty());
}

// The diagnosis page's report boxes show whole lines: no line of the
// doctor's text is cut through the middle at a box's bottom.
TEST_P(FirstDay, TheReportBoxesShowWholeLines)
{
    DiagnosisWindow w(GetParam());
    for (const QString& name :
         {QStringLiteral("超声所见编辑框"), QStringLiteral("超声提示编辑框"), QStringLiteral("备注编辑框")}) {
        auto* box = w.find<QPlainTextEdit>(name);
        ASSERT_TRUE(box);
        box->setPlainText(QStringLiteral("一\n二\n三\n四\n五\n六\n七\n八\n九\n十\n十一\n十二\n十三\n十四"));
        const qreal line =
            box->document()->documentLayout()->blockBoundingRect(box->document()->firstBlock()).height();
        const qreal room = box->viewport()->height() - 2 * box->document()->documentMargin();
        const qreal lines = room / line;
        std::printf("  %s: %.2f lines of %.0f px\n", qPrintable(name), lines, line);
        EXPECT_GE(lines, 1.0) << name.toStdString();
        EXPECT_LE(lines - std::floor(lines), 0.3) << name.toStdString() << " shows " << lines << " lines: the last one cut";
    }
}

// The personal templates' hint line says the tree's hint whole, clear of
// the 还原 button beside it: in the template window (both layouts) and in
// the large layout's template folder.
TEST_P(FirstDay, TheTemplateHintIsWholeBesideTheRestoreButton)
{
    DiagnosisWindow w(GetParam());
    TemplatePanes* panes = w.window->templatePanes();
    panes->openWindow();
    ASSERT_TRUE(panes->window());
    struct Pane {
        QWidget* top;
        const char* hint;
        const char* restore;
    };
    QList<Pane> shown = {{panes->window(), "提示标签", "模板窗复原按钮"}};
    if (panes->folder())
        shown << Pane{w.window.get(), "模板夹提示透明标签", "模板夹还原按钮"};
    w.window->findChild<QTabWidget*>(w.prefix() + QStringLiteral("模板高级选择夹"))->setCurrentIndex(1);
    for (const Pane& p : shown) {
        SCOPED_TRACE(p.hint);
        auto* label = p.top->findChild<QLabel*>(QString::fromUtf8(p.hint));
        auto* restore = p.top->findChild<QPushButton*>(QString::fromUtf8(p.restore));
        ASSERT_TRUE(label && restore);
        // The pointer over the tree.
        QWidget* tree = label->parentWidget()->parentWidget()->findChild<QTreeView*>();
        if (!tree)
            tree = p.top->findChild<QTreeView*>();
        ASSERT_TRUE(tree);
        for (QWidget* target : {static_cast<QWidget*>(tree), static_cast<QTreeView*>(tree)->viewport()}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        ASSERT_TRUE(label->text().startsWith(QStringLiteral("单击个人模板树某项"))) << label->text().toStdString();
        const QRect room = label->contentsRect();
        const QRect text = label->fontMetrics().boundingRect(room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                                             label->text());
        EXPECT_LE(text.width(), room.width()) << "the hint is cut: " << text.width() << " of " << room.width();
        EXPECT_LE(text.height(), room.height()) << "the hint is cut: " << text.height() << " of " << room.height();
        const QRect labelArea(label->mapTo(p.top, QPoint(0, 0)), label->size());
        const QRect buttonArea(restore->mapTo(p.top, QPoint(0, 0)), restore->size());
        EXPECT_FALSE(labelArea.intersects(buttonArea)) << "the hint runs under 还原";
        saveShot(p.top, QStringLiteral("template-hint-%1-").arg(p.restore) + layoutName(GetParam()));
    }
}

// Every control the help names (bold, or in quotation marks) is on the
// window of one layout or the other, its menus or its video dialogs under
// that very name, and every part the help lists for the settings page is
// there.
TEST(FirstDayHelp, TheHelpNamesOnlyControlsThatExist)
{
    // What the doctor reads as a name on the screen, in either layout.
    QSet<QString> captions;
    const auto add = [&](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        while (text.endsWith(QStringLiteral("：")) || text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (!text.isEmpty())
            captions.insert(text);
    };
    const auto collect = [&](QWidget* top) {
        add(top->windowTitle());
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all << top;
        for (QWidget* c : all) {
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                add(b->text());
            else if (auto* l = qobject_cast<QLabel*>(c))
                add(l->text());
            else if (auto* g = qobject_cast<QGroupBox*>(c))
                add(g->title());
            else if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i)
                    add(t->tabText(i));
            else if (auto* box = qobject_cast<QComboBox*>(c))
                for (int i = 0; i < box->count(); ++i)
                    add(box->itemText(i));
            for (QAction* a : c->actions())
                add(a->text());
        }
        for (QAction* a : top->findChildren<QAction*>())
            add(a->text());
    };
    for (int screen : {kSmallScreen, kLargeScreen}) {
        DiagnosisWindow w(screen, true);
        collect(w.window.get());
    }
    capture::SourceDialog source(capture::SourceChoice{}, QString());
    collect(&source);
    capture::FormatDialog format(capture::SourceChoice{}, QString());
    collect(&format);
    RunDir dir;
    QDir().mkpath(dir.run());
    // Names the help gives that are no control: keys, units left blank in
    // the composed text, files and folders.
    const QStringList notControls = {QStringLiteral("F4"), QStringLiteral("mm"), QStringLiteral("次/分"),
                                     QStringLiteral("个人模板.txt"), QStringLiteral("工作站附属文件"),
                                     QStringLiteral("超声检查图片"), help::kHelpFileName};

    ASSERT_NE(help::ensureHelpFile(dir.run()), help::EnsureResult::WriteFailed);
    help::ChmReader chm(help::helpFilePath(dir.run()));
    ASSERT_TRUE(chm.isOpen());
    const QRegularExpression named(QStringLiteral("<b>([^<]+)</b>|“([^”]+)”"));
    const QRegularExpression settingsRow(QStringLiteral("<tr><td>设置</td><td>([^<]+)</td></tr>"));
    int names = 0;
    bool settingsListed = false;
    for (const help::Topic& topic : help::topics(help::Group::Help)) {
        const std::optional<QByteArray> bytes = chm.read(topic.page);
        ASSERT_TRUE(bytes) << topic.page.toStdString();
        const QString page = QString::fromUtf8(*bytes);
        for (auto it = named.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            ++names;
            if (!notControls.contains(name))
                EXPECT_TRUE(captions.contains(name)) << topic.page.toStdString() << " names \"" << name.toStdString()
                                                     << "\", which no control shows";
        }
        const QRegularExpressionMatch row = settingsRow.match(page);
        if (!row.hasMatch())
            continue;
        settingsListed = true;
        for (QString part : row.captured(1).split(QRegularExpression(QStringLiteral("[、，；]")), Qt::SkipEmptyParts)) {
            part.remove(QStringLiteral("“")).remove(QStringLiteral("”"));
            EXPECT_TRUE(captions.contains(part.trimmed()))
                << "the settings page has no \"" << part.toStdString() << "\"";
        }
    }
    EXPECT_GT(names, 20);
    EXPECT_TRUE(settingsListed);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FirstDay, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return info.param == kSmallScreen ? "Small" : "Large"; });

} // namespace
