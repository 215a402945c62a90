#include "app/main_window.h"

#include "window/widgets/aligned_canvas.h"
#include "dicom/widgets/dicom_settings_group.h"
#include "dicom/widgets/pacs_sending.h"
#include "dicom/widgets/worklist_panel.h"
#include "compose/widgets/capture_grab_key.h"
#include "capture/widgets/capture_picture_panel.h"
#include "capture/widgets/capture_video_panel.h"
#include "compose/widgets/diagnosis_page.h"
#include "report/widgets/print_buttons.h"
#include "report/widgets/report_printing.h"
#include "records/widgets/exam_header.h"
#include "compose/widgets/exam_save.h"
#include "preferences/widgets/reference_list_combos.h"
#include "preferences/widgets/reference_list_groups.h"

#include "app/doctor_login.h"
#include "app/login_layout.h"
#include "app/login_page.h"
#include "app/password_change_group.h"
#include "compose/widgets/report_boxes.h"
#include "report/widgets/report_preference_groups.h"
#include "app/window_preparation.h"
#include "capture/picture_folder.h"
#include "templates/widgets/template_panes.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"
#include "platform/builtin_pictures.h"
#include "platform/widgets/x11_keyboard.h"
#include "records/widgets/record_page.h"
#include "records/field_table.h"
#include "records/record_page_layout.h"
#include "records/widgets/record_tree_view.h"
#include "search/widgets/export_panel.h"
#include "search/widgets/search_panel.h"
#include "help/widgets/help_pages.h"
#include "platform/server_address.h"
#include "preferences/widgets/backup_group.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QAction>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

namespace wolan {

// The captions' order is the order of the tabs, and Page values serve as tab indexes, so a caption
// moved here must be moved in the enum too.
const QStringList& pageCaptions()
{
    static const QStringList captions = {
        QStringLiteral("登录"), QStringLiteral("诊断"), QStringLiteral("记录"),
        QStringLiteral("设置"), QStringLiteral("知识"), QStringLiteral("帮助"),
    };
    return captions;
}

MainWindow::MainWindow(Workstation& workstation, QWidget* parent)
    : QWidget(parent), m_workstation(workstation), m_geometry(shellGeometry(workstation.layout))
{
    setObjectName(controlName(QStringLiteral("主窗口")));
    setWindowIcon(pictures::windowIcon());
    setWindowTitle(kCaption);
    // The controls stand at fixed rectangles, so the window cannot be resized.
    setFixedSize(m_geometry.clientSize);
    setFont(interfaceFont());

    m_pages = place<QTabWidget>(layout(), this, QStringLiteral("主高级选择夹"), m_geometry.pageControl);
    for (const QString& caption : pageCaptions()) {
        // Created without a parent because addTab gives it to the tab widget, which then owns it.
        // Its name is built from the caption: "登录" gives "登录页", passed through controlName.
        auto* container = new QWidget;
        container->setObjectName(controlName(caption + QStringLiteral("页")));
        m_pages->addTab(container, caption);
    }

    // The hint line stands over the right part of the tab bar, transparent
    // to the pointer so the tabs stay clickable.
    m_hintLabel = place<QLabel>(layout(), this, QStringLiteral("提示透明标签"), m_geometry.hintLine);
    m_hintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hintLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_hintLabel->setStyleSheet(QStringLiteral("color: #0000c0; background: transparent;"));
    m_hintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hintLabel->raise();
    m_hintLine = new HintLine(m_hintLabel, this);
    // While "诊断" is current, the pointer over the page control itself (its
    // tabs and the room beside them) clears the line; on the other pages it
    // leaves the line as it is.
    const auto pageControlHint = [this] { return currentPage() == DiagnosisPage ? QString() : m_hintLine->text(); };
    // The tab bar is a widget of its own with its own pointer events, so the hint is attached to
    // both. A function is passed instead of a text because the current page may differ each time.
    m_hintLine->attach(m_pages, pageControlHint);
    m_hintLine->attach(m_pages->tabBar(), pageControlHint);

    setCurrentPage(LoginPage);
    // Pages start locked; the login page's loggedIn signal unlocks them.
    setPagesUnlocked(false);
    buildPages();
    // Connected only after buildPages: onPageSwitched uses the search panel, login page and
    // preference groups, which do not exist when the first page is set above.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageSwitched);
    placeInWorkArea();

    // F4 grabs a picture from anywhere on the desktop; the hidden relay
    // label stands for the key's receiver among the window's controls.
    auto* relay = new QLabel(this);
    relay->setObjectName(controlName(QStringLiteral("反射标签")));
    relay->hide();
    // The function given to grabForKey tells whether the diagnosis page can be used: false while
    // its tab is locked, otherwise true, after bringing that page to the front if needed.
    m_grabKey = new x11::GlobalHotKey(Qt::Key_F4, this, [this] {
        grabForKey(*m_diagnosisPage, [this] {
            if (!m_pages->isTabEnabled(DiagnosisPage))
                return false;
            if (currentPage() != DiagnosisPage)
                setCurrentPage(DiagnosisPage);
            return true;
        });
    });
    // The name search box holds the focus when the window first shows.
    if (QWidget* nameSearch = findChild<QWidget*>(controlName(QStringLiteral("搜姓名编辑框"))))
        nameSearch->setFocus();
}

void MainWindow::buildPages()
{
    m_loginPage = new wolan::LoginPage(m_workstation, page(LoginPage));
    m_diagnosisPage = new wolan::DiagnosisPage(page(DiagnosisPage), this, m_workstation,
                                               m_workstation.selection, *m_hintLine, this);
    // The settings page's controls stand at window coordinates, as designed.
    QWidget* settingsCanvas = new AlignedCanvas(page(SettingsPage), this);
    settingsCanvas->setObjectName(controlName(QStringLiteral("设置画布")));
    m_passwordChange = new PasswordChangeGroup(m_workstation, settingsCanvas);
    Workstation* ws = &m_workstation;
    m_recordPage = new wolan::RecordPage(page(RecordPage), layout(),
                                         [ws] { return ws->examinationDatabase.get(); }, ws->shownRecord);
    // The record page's report texts follow the diagnosis page's input size.
    m_recordPage->setReportFontSize(m_diagnosisPage->reportBoxes().inputFontSize());
    connect(&m_diagnosisPage->reportBoxes(), &ReportBoxes::fontSizeApplied, m_recordPage,
            &wolan::RecordPage::setReportFontSize);
    m_recordPage->tree()->setSharedDatabase([ws] { return ws->examinationDatabase; });
    m_recordPage->tree()->setDialogs({
        [this](const QString& title, const QString& text) { return UserDialogs::current().ask(this, title, text); },
        [this](const QString& title, const QString& text) {
            UserDialogs::current().message(this, title, text, UserDialogs::Icon::None);
        },
        [this](const QString& title, const QString& text) {
            UserDialogs::current().message(this, title, text, UserDialogs::Icon::Warning);
        },
    });

    // The search and export groups on the right of the record page.
    const RecordPageGeometry& recordGeometry = recordPageGeometry(layout());
    // A scan holds the table it reads until its worker has ended.
    const auto database = [ws] { return ws->examinationDatabase; };
    m_searchPanel = new search::SearchPanel(
        page(RecordPage), recordGeometry.searchGroup, layout(), database,
        {[this](const QString& title, const QString& text, bool warning) {
             UserDialogs::current().message(this, title, text,
                                            warning ? UserDialogs::Icon::Warning : UserDialogs::Icon::Information);
         },
         [this](QWidget* control, std::function<QString()> hint) { m_hintLine->attach(control, std::move(hint)); }});
    connect(m_searchPanel, &search::SearchPanel::resultPicked, m_recordPage, &wolan::RecordPage::revealRecord);
    connect(m_recordPage->tree(), &wolan::RecordTreeView::rowsDeleted, m_searchPanel,
            &search::SearchPanel::rowsDeleted);
    m_exportPanel = new search::ExportPanel(
        page(RecordPage), recordGeometry.exportGroup, layout(), database,
        {[this](const QString& title, const QString& text) {
             UserDialogs::current().message(this, title, text, UserDialogs::Icon::Information);
         },
         [this](const QString& title, const QString& folder, const QString& filter) {
             return UserDialogs::current().saveFileName(this, title, folder, filter);
         },
         [this] { return m_recordPage->nameText(); }, [this] { return m_recordPage->sexText(); }});

    m_referenceLists = new ReferenceListCombos(ReferenceLists(m_workstation.settings->file()), this);
    m_diagnosisPage->header().connectLists(*m_referenceLists);
    // The export filter lists the departments after its "所有科".
    m_referenceLists->addDepartmentBox(m_exportPanel->departmentList(), 1);
    m_referenceListGroups = new ReferenceListGroups(m_workstation, settingsCanvas, *m_referenceLists);
    m_preferenceGroups = new ReportPreferenceGroups(m_workstation, settingsCanvas, m_diagnosisPage->reportBoxes(),
                                                    *m_hintLine);
    m_examSave = new ExamSave(m_workstation, m_diagnosisPage->header(), m_diagnosisPage->reportBoxes(),
                              m_diagnosisPage->organPanel(), *m_recordPage, *m_referenceLists, this);

    // The report picture and the diagnosis pictures for "记录备案" and "新建".
    PicturePanel* pictures = &m_diagnosisPage->pictures();
    m_diagnosisPage->video().attachSettingsPage(settingsCanvas);
    m_examSave->setPictureSource([pictures] { return pictures->storedPicture(); });
    m_examSave->setPictureClearing([pictures](bool firstOnly) { pictures->clearPictures(firstOnly); });
    m_examSave->setPictureGrab([pictures] { pictures->grabIntoDiagnosis(); });
    connect(pictures, &PicturePanel::pictureDropped, m_examSave, &ExamSave::resetCaption);
    // "修改" on the record page: the stored picture on the canvas, the diagnosis page shown.
    m_examSave->setPictureLoading([pictures](const QByteArray& jpeg) { pictures->putPicture(jpeg, 0); });
    m_examSave->setPictureState([pictures] {
        const capture::DiagnosisPictures& shown = pictures->pictures();
        return QList<QByteArray>{shown.current(), shown.previous(), QByteArray::number(int(shown.arrangement()))};
    });
    connect(m_examSave, &ExamSave::amendStarted, this, [this] { setCurrentPage(DiagnosisPage); });

    // Both "打印报告" buttons print through this window's print queue.
    m_printing = new ReportPrinting(this, m_workstation, *m_hintLine);

    // DICOM: the settings group, the worklist on the diagnosis page, and the
    // study sent to the archive after a save or from the record tree's menu.
    m_dicomSettings = new DicomSettingsGroup(m_workstation, settingsCanvas, *m_hintLine);
    m_worklist = new WorklistPanel(m_workstation, m_diagnosisPage->header(), *m_hintLine, m_diagnosisPage->canvas(), this);
    ReportPrinting* printing = m_printing;
    m_pacs = new PacsSending(m_workstation, *m_recordPage, *m_hintLine, [printing] { return printing->preferences(); },
                             this);
    connect(m_dicomSettings, &DicomSettingsGroup::saved, m_pacs, &PacsSending::useSettings);
    connect(m_dicomSettings, &DicomSettingsGroup::saved, m_worklist, &WorklistPanel::useSettings);
    m_examSave->setIdentifierSource([this](Examination& exam) {
        fieldtable::copyFields(m_worklist->identifiers(), exam, fieldtable::Worklist);
        m_pacs->identify(exam);
    });
    connect(m_worklist, &WorklistPanel::headerFilled, m_examSave, &ExamSave::resetCaption);
    connect(m_examSave, &ExamSave::cleared, m_worklist, &WorklistPanel::clear);
    connect(m_examSave, &ExamSave::saved, m_pacs, [this, pictures](int itemIndex) {
        m_pacs->examinationSaved(itemIndex, pictures->pictures().pictures());
    });
    // A signed report goes to the archive, and leaves the 待审核 list.
    connect(m_recordPage, &wolan::RecordPage::examinationSigned, m_pacs, &PacsSending::examinationSigned);
    connect(m_recordPage, &wolan::RecordPage::examinationSigned, m_searchPanel, &search::SearchPanel::refreshPendingReview);
    // Offered only with an archive set: without DICOM the menu is as it was.
    QAction* send = m_recordPage->tree()->addPatientAction(QStringLiteral("发送PACS"),
                                                           [this] { return m_pacs->settings().archiveSet(); });
    send->setObjectName(controlName(QStringLiteral("发送PACS菜单项")));
    connect(send, &QAction::triggered, m_pacs, [this] {
        const int item = m_recordPage->tree()->currentItem();
        if (item >= 0)
            m_pacs->sendStored(item);
    });
    // "数据备份": the scheduled and the doctor's backups of the open ".edb".
    m_backup = new BackupGroup(
        layout(), settingsCanvas, m_workstation.settings->file(),
        [ws] {
            return ws->examinationDatabase && !serveraddress::isServerAddress(ws->examinationDatabase->path())
                ? ws->examinationDatabase->path() : QString();
        },
        {[this](QWidget* control, std::function<QString()> hint) { m_hintLine->attach(control, std::move(hint)); },
         [this](const QString& text) { m_hintLine->setHint(text); }});
    buildPrintButtons(*m_printing, m_workstation, m_diagnosisPage->canvas(), *m_examSave, *pictures,
                      page(RecordPage));

    connect(m_loginPage, &wolan::LoginPage::databaseClosed, m_recordPage, &wolan::RecordPage::clearTree);
    connect(m_loginPage, &wolan::LoginPage::recordTreeShown, m_recordPage, &wolan::RecordPage::setTreeVisible);
    connect(m_loginPage, &wolan::LoginPage::databaseOpened, m_recordPage, &wolan::RecordPage::buildTree);
    // The title and 检查医师 follow the doctor logged in; 待审核 is offered on a department database.
    auto* doctor = new DoctorLogin(this, kCaption, m_diagnosisPage->header().examinerBox(), this);
    connect(m_loginPage, &wolan::LoginPage::databaseOpened, doctor, [doctor, ws] { doctor->databaseOpened(ws->examinationDatabase.get()); });
    connect(m_examSave, &ExamSave::cleared, doctor, &DoctorLogin::examinationCleared);
    connect(m_loginPage, &wolan::LoginPage::databaseOpened, m_searchPanel, &search::SearchPanel::databaseOpened);

    // The template folder lives on the large layout's "个人模板" tab.
    QWidget* folderPage = findChild<QWidget*>(prefixedName(Layout::Large, QStringLiteral("个人模板页")));
    m_templatePanes = new TemplatePanes(m_workstation, m_diagnosisPage->reportBoxes(), *m_hintLine, folderPage, this);
    connect(&m_diagnosisPage->reportBoxes(), &ReportBoxes::templateButtonClicked, m_templatePanes,
            &TemplatePanes::openWindow);

    // "知识" and "帮助": topics of the help file in the run directory, which
    // is written back when missing or altered each time either page shows.
    m_helpPages = new help::HelpPages(new AlignedCanvas(page(KnowledgePage), this),
                                      new AlignedCanvas(page(HelpPage), this), layout(),
                                      m_workstation.paths.runDir, this);
    connect(this, &MainWindow::pageSwitched, m_helpPages, [this](int index) {
        if (index == KnowledgePage)
            m_helpPages->pageShown(help::Group::Knowledge);
        else if (index == HelpPage)
            m_helpPages->pageShown(help::Group::Help);
    });
    connect(m_loginPage, &wolan::LoginPage::loggedIn, this, [this] {
        setPagesUnlocked(true);
        setCurrentPage(DiagnosisPage);
    });
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::page(Page page) const
{
    // The enum value is used directly as the tab index.
    return m_pages->widget(page);
}

MainWindow::Page MainWindow::currentPage() const
{
    return Page(m_pages->currentIndex());
}

void MainWindow::setCurrentPage(Page page)
{
    m_pages->setCurrentIndex(page);
}

// The login and help tabs are left out: a locked window still lets the user log in and read the
// help.
void MainWindow::setPagesUnlocked(bool unlocked)
{
    for (Page p : {DiagnosisPage, RecordPage, SettingsPage, KnowledgePage})
        m_pages->setTabEnabled(p, unlocked);
}

bool MainWindow::pagesUnlocked() const
{
    // One tab answers for all four, because setPagesUnlocked switches them together.
    return m_pages->isTabEnabled(DiagnosisPage);
}

// Centres the window on the primary screen's free area, which leaves out panels and docks. Without
// a screen the window stays where it is.
void MainWindow::placeInWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int outerHeight = m_geometry.designedSize.height();
    // The first half is rounded down, the second to the nearest: an area from 0 with height 1041
    // and a window 701 high give 520 - 351 = 169.
    const int top = int(std::floor((area.y() + area.height()) / 2.0)) - int(std::lround(outerHeight / 2.0));
    // A window wider than the area starts at its left edge instead of beyond it: width 1920 with a
    // window of 1200 gives 360, width 1000 gives 0.
    const int left = area.x() + std::max(0, (area.width() - m_geometry.designedSize.width()) / 2);
    // For a window taller than the area, top can lie above it; the maximum then keeps the title
    // bar reachable, so -20 with an area starting at 30 becomes 30.
    move(left, std::max(area.y(), top));
}

// Runs for clicks on tabs and for setCurrentPage alike, since both change the tab widget's current
// index.
void MainWindow::onPageSwitched(int index)
{
    // Leaving for the login page after a login locks the other pages until
    // the password is given again.
    if (index == LoginPage && m_workstation.loggedIn) {
        // loggedIn stays true and the database stays open, so the login page will ask only for the
        // password.
        setPagesUnlocked(false);
        m_loginPage->focusPasswordBox();
    } else if (index == RecordPage) {
        m_searchPanel->results()->setFocus();
    } else if (index == SettingsPage) {
        m_preferenceGroups->showPaper();
    }
    // A hint from the page just left would no longer fit, so the line is emptied.
    m_hintLine->setHint(QString());
    emit pageSwitched(index);
}

bool MainWindow::event(QEvent* event)
{
    // Activation comes again each time the user returns from another window; the flag lets the
    // video start, the focus change and the folder loading happen only once.
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce) {
        m_activatedOnce = true;
        m_diagnosisPage->video().activate();
        // Takes the focus over from the name search box, which the constructor had given it to.
        m_loginPage->focusPasswordBox();
        m_templatePanes->loadFolderTree();
    }
    // The event is passed on in every case, so the base class still handles activation and all
    // other events.
    return QWidget::event(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sets the flag and returns its old value in one step, so a later show, such as after hiding,
    // stops here.
    if (std::exchange(m_shownOnce, true))
        return;
    // After the window is on the screen: the morning reminder to empty the
    // desktop picture folder.
    QTimer::singleShot(0, this, [this] {
        // The timer is tied to this window, so the call is dropped if the window is destroyed
        // before it fires. The folder and the time of day decide the warning, and an empty text
        // means there is none.
        const QString warning = morningPictureWarning(capture::pictureFolder(m_workstation.desktopDir),
                                                      QTime::currentTime());
        if (!warning.isEmpty())
            UserDialogs::current().message(this, QStringLiteral("提示"), warning, UserDialogs::Icon::None);
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // An examination not yet stored is not lost without a word; otherwise
    // the close goes ahead, and the capture device is released.
    if (m_workstation.loggedIn && m_examSave->unsavedChanges()
        && !UserDialogs::current().ask(this, QStringLiteral("提示"), kUnsavedOnClose, QStringLiteral("退出"),
                                       QStringLiteral("取消"))) {
        event->ignore();
        return;
    }
    m_diagnosisPage->video().shutdown();
    event->accept();
}

} // namespace wolan
