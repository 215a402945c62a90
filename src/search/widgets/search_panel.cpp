#include "search/widgets/search_panel.h"

#include "platform/builtin_pictures.h"
#include "records/exam_table.h"
#include "records/table_job.h"
#include "search/panel_layout.h"
#include "search/pending_review.h"
#include "search/scan_run.h"
#include "window/widgets/place_control.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace wolan::search {

namespace {

const QString kBoxHint = QStringLiteral("双击搜索内容输入框可清空其文字。");
const QString kPendingCaption = QStringLiteral("待审核");
const QString kPendingHint = QStringLiteral("列出尚未审核签名或修订后待重新审核的检查，最新的在前。");
const QString kPendingFailed = QStringLiteral("未能读取待审核的检查。");

// The spinner beside the scope label: only its two arrows show, and each
// step turns the scope.
class ScopeSpinner : public QAbstractSpinBox {
public:
    // stepBy calls the callback without a test, and an empty std::function throws when called, so
    // a real one must be passed.
    ScopeSpinner(std::function<void(int)> stepped, QWidget* parent)
        : QAbstractSpinBox(parent), m_stepped(std::move(stepped))
    {
    }
    void stepBy(int steps) override { m_stepped(steps); }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_stepped;
};

// The list's own pictures: male, female and other, each with its
// selected form.
const QList<QIcon>& resultIcons()
{
    // Built on the first call and shared afterwards. Pixmaps need a running QGuiApplication, so
    // the list must not become a plain global, which would be built before main.
    static const QList<QIcon> icons = [] {
        const QList<QPixmap> pictures = pictures::recordTreePictures();
        QList<QIcon> list;
        // Pictures come in pairs, normal then selected, so indexes 0, 2 and 4 start an icon. The
        // first test drops a last picture without a partner: five pictures give two icons.
        for (int i = 0; i + 1 < pictures.size() && i < 6; i += 2) {
            QIcon icon(pictures[i]);
            icon.addPixmap(pictures[i + 1], QIcon::Selected);
            list << icon;
        }
        return list;
    }();
    return icons;
}

} // namespace

// The scan a search() runs, and the matches its worker found that the
// window has not taken yet (touched only by whichever thread has the turn).
struct SearchPanel::ActiveScan {
    ScanRun run;
    RecordSearch search;
    QList<SearchResult> found;
    std::optional<SearchInput> next; // the search that ended this one, to run in its place

    ActiveScan(std::shared_ptr<ExamTable> table, int sliceMs)
        : run(std::move(table)), search([this] { return run.table(); }, [this] { run.letWindowRun(); }, sliceMs)
    {
    }
};

SearchPanel::SearchPanel(QWidget* page, const QRect& rect, Layout layout, Database database, Hooks hooks)
    : QObject(page), m_layout(layout), m_hooks(std::move(hooks)), m_database(std::move(database))
{
    const SearchGroupGeometry& g = searchGroupGeometry(layout);

    m_group = place<QGroupBox>(layout, page, QStringLiteral("搜索分组框"), rect, QStringLiteral("搜索"));

    auto label = [&](const QString& text, const QString& name, const QRect& r) {
        return place<QLabel>(layout, m_group, name, r, text);
    };
    auto box = [&](const QString& name, const QRect& r) {
        auto* b = place<QLineEdit>(layout, m_group, name, r);
        b->installEventFilter(this);
        return b;
    };
    auto button = [&](const QString& text, const QString& name, const QRect& r) {
        return place<QPushButton>(layout, m_group, name, r, text);
    };

    QLabel* nameLabel = label(QStringLiteral("患者姓名"), QStringLiteral("搜姓名标签"), g.nameLabel);
    m_name = box(QStringLiteral("搜姓名编辑框"), g.nameBox);
    QLabel* referrerLabel = label(QStringLiteral("送检医师"), QStringLiteral("开单人标签"), g.referrerLabel);
    m_referrer = box(QStringLiteral("开单人编辑框"), g.referrerBox);
    QLabel* examinerLabel = label(QStringLiteral("检查医师"), QStringLiteral("报告人标签"), g.examinerLabel);
    m_examiner = box(QStringLiteral("报告人编辑框"), g.examinerBox);
    m_scopeLabel = label(scopeCaption(m_scope), QStringLiteral("关键字标签"), g.scopeLabel);
    m_spinner = place<ScopeSpinner>(layout, m_group, QStringLiteral("关键字调节器"), g.spinner,
                                    [this](int steps) { stepScope(steps); });
    m_keyword = box(QStringLiteral("关键字编辑框"), g.keywordBox);
    QLabel* exclusionLabel = label(layout == Layout::Small ? QStringLiteral("不含") : QStringLiteral("不包含"),
                                   QStringLiteral("排除字标签"), g.exclusionLabel);
    m_exclusion = box(QStringLiteral("排除字编辑框"), g.exclusionBox);
    m_searchButton = button(kSearchCaption, QStringLiteral("搜索按钮"), g.searchButton);
    m_clearButton = button(kClearCaption, QStringLiteral("清空搜索按钮"), g.clearButton);

    m_results = place<QTreeWidget>(layout, m_group, QStringLiteral("搜索结果超级列表框"), g.results);
    m_results->setColumnCount(4);
    m_results->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("路径"),
                                QStringLiteral("序号")});
    resetColumnWidths();
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setAllColumnsShowFocus(true);

    m_pendingChoice = place<QCheckBox>(layout, m_group, QStringLiteral("待审核复选框"), g.pendingChoice, kPendingCaption);
    m_pendingChoice->hide();
    connect(m_pendingChoice, &QCheckBox::toggled, this, &SearchPanel::pendingChoiceToggled);

    connect(m_searchButton, &QPushButton::clicked, this, &SearchPanel::search);
    connect(m_clearButton, &QPushButton::clicked, this, &SearchPanel::clearOrStop);
    connect(m_results, &QTreeWidget::itemClicked, this, &SearchPanel::onResultClicked);

    if (m_hooks.attachHint) {
        for (QWidget* w : std::initializer_list<QWidget*>{nameLabel, m_name, referrerLabel, m_referrer,
                                                          examinerLabel, m_examiner})
            m_hooks.attachHint(w, [] { return kBoxHint; });
        m_hooks.attachHint(m_keyword, [this] { return keywordHint(); });
        m_hooks.attachHint(m_exclusion, [this] { return exclusionHint(); });
        m_hooks.attachHint(m_scopeLabel, [this] { return scopeLabelHint(); });
        m_hooks.attachHint(exclusionLabel, [this] { return exclusionLabelHint(); });
        m_hooks.attachHint(m_spinner, [] {
            return QStringLiteral("单击调节钮可使关键字搜索范围在全部项目、诊断内容、描述内容之间切换。");
        });
        m_hooks.attachHint(m_searchButton, [] { return QStringLiteral("搜索符合上述条件的超声报告单。"); });
        m_hooks.attachHint(m_clearButton, [] { return QStringLiteral("清空搜索列表框中的搜索结果。"); });
        m_hooks.attachHint(m_pendingChoice, [] { return kPendingHint; });
        m_hooks.attachHint(m_results, [] { return QString(); });
        m_hooks.attachHint(m_results->viewport(), [] { return QString(); });
    }
    // Closing the window ends a scan at once.
    if (QWidget* window = page->window())
        window->installEventFilter(this);
}

SearchPanel::~SearchPanel()
{
    cancel();
    qDeleteAll(m_pending);
}

QString SearchPanel::keywordHint() const
{
    return QStringLiteral("搜索范围为%1，双击搜索内容输入框可清空其文字。").arg(scopeHintName(m_scope));
}

QString SearchPanel::exclusionHint() const
{
    return QStringLiteral("当前搜索范围为%1，双击搜索内容输入框可清空其文字。").arg(scopeHintName(m_scope));
}

QString SearchPanel::scopeLabelHint() const
{
    return QStringLiteral("当前搜索范围为%1，可点击调节钮切换搜索范围。").arg(scopeHintName(m_scope));
}

QString SearchPanel::exclusionLabelHint() const
{
    return QStringLiteral("搜索不含有后面关键字的报告单，当前搜索范围为%1。").arg(scopeHintName(m_scope));
}

void SearchPanel::stepScope(int steps)
{
    // search() reads the scope back from the label's text, so the label has to change together
    // with m_scope; otherwise the hints and the scan would name different scopes.
    m_scope = scopeAfterStep(m_scope, steps);
    m_scopeLabel->setText(scopeCaption(m_scope));
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_group->window())
        cancel();
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit* box : {m_name, m_referrer, m_examiner, m_keyword, m_exclusion}) {
            if (watched == box) {
                box->clear();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SearchPanel::search()
{
    const SearchInput input = searchInputFromBoxes(m_name->text(), m_referrer->text(), m_examiner->text(),
                                                   m_keyword->text(), m_exclusion->text(),
                                                   scopeFromCaption(m_scopeLabel->text()));
    switch (checkInput(input)) {
    case Refusal::NothingEntered:
        m_searchButton->setText(kSearchCaption);
        if (m_hooks.message)
            m_hooks.message(kNothingEnteredTitle, kNothingEntered, false);
        return;
    case Refusal::ExclusionOverlaps:
        if (m_hooks.message)
            m_hooks.message(kOverlapTitle, kOverlap, true);
        m_exclusion->clear();
        return;
    case Refusal::None:
        break;
    }
    // The scan runs inside this handler. A search accepted while it runs
    // ends it; the handler below then starts the new one in its place, so
    // that no scan runs nested inside the handler of another.
    if (m_active) {
        m_active->next = input;
        m_active->run.cancel();
        return;
    }

    // A search of the boxes takes the list's place: the choice lets go.
    {
        const QSignalBlocker quiet(m_pendingChoice);
        m_pendingChoice->setChecked(false);
    }
    setSearchRunning(true);
    std::optional<SearchInput> next = input;
    while (next) {
        const SearchInput current = *next;
        m_results->clear();
        resetColumnWidths();
        qDeleteAll(m_pending);
        m_pending.clear();
        // The run alone holds the table, and lets it go when the scan ends.
        std::shared_ptr<ExamTable> table = m_database ? m_database() : nullptr;
        const ExamTable* const scanned = table.get();
        ActiveScan scan(std::move(table), m_sliceMs);
        m_active = &scan;
        // At each of the window's turns the matches found join the list,
        // before the window handles its events and draws again; those of a
        // scan that a new search ended are dropped.
        const auto takeFound = [this, &scan] {
            if (scan.next)
                return;
            for (const SearchResult& result : std::as_const(scan.found))
                addResult(result);
            scan.found.clear();
            flushResults();
        };
        scan.run.exec(
            [&scan, &current] { scan.search.run(current, [&scan](const SearchResult& r) { scan.found.append(r); }); },
            takeFound, [this, scanned] { return (m_database ? m_database().get() : nullptr) == scanned; });
        takeFound();
        m_active = nullptr;
        next = scan.next;
    }
    setSearchRunning(false);
}

void SearchPanel::setSearchRunning(bool running)
{
    m_searchButton->setText(running ? kSearchingCaption : kSearchCaption);
    m_clearButton->setText(running ? kStopCaption : kClearCaption);
    // The list is the scan's while it runs.
    m_pendingChoice->setEnabled(!running);
}

void SearchPanel::clearOrStop()
{
    if (m_clearButton->text() == kStopCaption) {
        if (m_active)
            m_active->search.stop();
    } else {
        m_results->clear();
        resetColumnWidths();
        const QSignalBlocker quiet(m_pendingChoice);
        m_pendingChoice->setChecked(false);
    }
}

void SearchPanel::databaseOpened()
{
    cancel();
    const std::shared_ptr<ExamTable> table = m_database ? m_database() : nullptr;
    const bool shared = table && table->shared();
    {
        const QSignalBlocker quiet(m_pendingChoice);
        m_pendingChoice->setChecked(false);
    }
    m_pendingChoice->setVisible(shared);
    const SearchGroupGeometry& g = searchGroupGeometry(m_layout);
    m_results->setGeometry(shared ? g.resultsUnderChoice : g.results);
    // What was found in the database before, or as another doctor, goes.
    m_results->clear();
    resetColumnWidths();
    qDeleteAll(m_pending);
    m_pending.clear();
}

void SearchPanel::pendingChoiceToggled(bool ticked)
{
    if (ticked) {
        listPendingReview();
    } else {
        m_results->clear();
        resetColumnWidths();
    }
}

void SearchPanel::refreshPendingReview()
{
    if (m_pendingChoice->isChecked() && !searching())
        listPendingReview();
}

void SearchPanel::listPendingReview()
{
    const std::shared_ptr<ExamTable> table = m_database ? m_database() : nullptr;
    if (!table || !table->shared() || searching())
        return;
    QList<SearchResult> found;
    bool read = false;
    // The server may be slow: the read runs on a worker, the window paints on.
    const bool ran = TableJob::run(table, [&](ExamTable& worked) { read = pendingReviewResults(worked, &found); });
    m_results->clear();
    resetColumnWidths();
    if (!ran || !read) {
        if (m_hooks.message)
            m_hooks.message(QStringLiteral("提示"), kPendingFailed, true);
        return;
    }
    for (const SearchResult& result : std::as_const(found))
        addResult(result);
    flushResults();
}

void SearchPanel::cancel()
{
    if (m_active)
        m_active->run.cancel();
}

// With rows 3 to 5 deleted, removed is 3: a result for row 4 is dropped, one for row 8 becomes row
// 5 and one for row 2 is left alone. A negative first or an empty range changes nothing.
void SearchPanel::rowsDeleted(int first, int last)
{
    const int removed = last - first + 1;
    if (first < 0 || removed <= 0)
        return;
    // False when the item's row went; otherwise its 项目索引 follows the row.
    const auto follow = [&](QTreeWidgetItem* item) {
        const int index = item->data(0, kItemIndexRole).toInt();
        if (index >= first && index <= last)
            return false;
        if (index > last)
            item->setData(0, kItemIndexRole, index - removed);
        return true;
    };
    // Counting down keeps the places still to be visited valid when an item is taken out.
    // takeTopLevelItem only detaches the item, so it is deleted here.
    for (int i = m_results->topLevelItemCount() - 1; i >= 0; --i) {
        if (!follow(m_results->topLevelItem(i)))
            delete m_results->takeTopLevelItem(i);
    }
    // Matches waiting in m_pending need the same shift, or they would enter the list with the old
    // row numbers.
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        if (!follow(m_pending[i]))
            delete m_pending.takeAt(i);
    }
}

void SearchPanel::addResult(const SearchResult& r)
{
    auto* item = new QTreeWidgetItem({r.text, r.sexText, r.path, QString::number(r.number)});
    const QList<QIcon>& icons = resultIcons();
    // Picture numbers count single pictures and icons count pairs, so 2 and 3 both lead to icon 1.
    // A number beyond the list leaves the item without an icon.
    if (r.picture / 2 < icons.size())
        item->setIcon(0, icons[r.picture / 2]);
    item->setData(0, kItemIndexRole, r.itemIndex);
    item->setData(0, kPictureRole, r.picture);
    item->setData(0, kKeyRole, r.key);
    m_pending.append(item);
}

void SearchPanel::flushResults()
{
    // Matches join the list in one insertion per turn of the event loop,
    // before the window draws again.
    if (m_pending.isEmpty())
        return;
    widenColumnsFor(m_pending);
    m_results->addTopLevelItems(m_pending);
    m_pending.clear();
}

void SearchPanel::resetColumnWidths()
{
    const SearchGroupGeometry& g = searchGroupGeometry(m_layout);
    for (int c = 0; c < 4; ++c)
        m_results->setColumnWidth(c, g.columnWidths[c]);
}

void SearchPanel::widenColumnsFor(const QList<QTreeWidgetItem*>& items)
{
    // A name or tree path wider than its column widens the column and the
    // list scrolls sideways: a result is never shown cut. The cell's text
    // sits inside the focus frame's margins, and the name beside its icon.
    const QFontMetrics metrics(m_results->font());
    const QStyle* style = m_results->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_results) + 1) + 2;
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_results) + 4;
    int name = m_results->columnWidth(0);
    int path = m_results->columnWidth(2);
    for (const QTreeWidgetItem* item : items) {
        name = qMax(name, metrics.horizontalAdvance(item->text(0)) + margins + (item->icon(0).isNull() ? 0 : icon));
        path = qMax(path, metrics.horizontalAdvance(item->text(2)) + margins);
    }
    if (name > m_results->columnWidth(0))
        m_results->setColumnWidth(0, name);
    if (path > m_results->columnWidth(2))
        m_results->setColumnWidth(2, path);
}

void SearchPanel::onResultClicked()
{
    const QList<QTreeWidgetItem*> selected = m_results->selectedItems();
    if (selected.isEmpty())
        return;
    int itemIndex = selected.first()->data(0, kItemIndexRole).toInt();
    // On a department database other rooms' deletions move rows without
    // this list hearing of them: the result's row is found by its key, and
    // one that went shows nothing rather than whichever row took its place.
    const std::shared_ptr<ExamTable> table = m_database ? m_database() : nullptr;
    const qint64 key = selected.first()->data(0, kKeyRole).toLongLong();
    if (table && table->shared() && key > 0)
        itemIndex = table->placeOfRow(key).itemIndex;
    emit resultPicked(itemIndex);
}

} // namespace wolan::search
