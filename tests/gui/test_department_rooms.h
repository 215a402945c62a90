#pragma once
// Examination rooms on one department database: a private PostgreSQL
// server for the test program, a database per test holding the sample
// patients, and real main windows logged in to it, each in a run directory
// of its own. The test's own connection to the database (`other`) stands
// for one more workstation whose changes come in while a window is not
// looking: it acts without the event loop running, so a window's tree is
// still the one it was until the test lets events through.
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/database_open.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"
#include "support/pg_cluster.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace wolan::test {

// A workstation started in its own run directory and logged in to the
// database at `address`.
class Room {
public:
    explicit Room(const QString& address, int screenHeight = kLargeScreen)
    {
        QDir().mkpath(m_dir.attached());
        IniFile(m_dir.inAttached(QStringLiteral("set.dll"))).writeValue(settings::kDatabase, settings::kDatabasePath, address);
        ws = startWorkstation({m_dir.run(), QStringLiteral("wolanws"), m_dir.desktop(), screenHeight});
        window = std::make_unique<MainWindow>(*ws);
        window->show();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
        showRecordPage();
    }
    ~Room()
    {
        window.reset();
        shutDownWorkstation(*ws);
    }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        T* control = window->findChild<T*>(window->geometry().prefix + name);
        EXPECT_TRUE(control) << "no control " << name.toStdString();
        return control;
    }
    void click(const QString& buttonName) { QTest::mouseClick(find<QPushButton>(buttonName), Qt::LeftButton); }

    void showRecordPage() { window->pageControl()->setCurrentIndex(MainWindow::RecordPage); }
    RecordTreeView* tree() const { return find<RecordTreeView>(QStringLiteral("记录树型框")); }
    RecordTreeModel* model() const { return tree()->treeModel(); }
    RecordTreeDriver driver() const { return RecordTreeDriver(tree()); }
    // The 姓名 the record page shows; empty for an empty page.
    QString shownName() const { return find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(); }
    // The text of the current node, empty when none is current.
    QString currentText() const
    {
        const int item = tree()->currentItem();
        return item >= 0 ? model()->textOf(item) : QString();
    }

    // The diagnosis page filled for a save: the name, a day of 2024 and
    // findings of its own.
    void fillDiagnosis(const QString& name, const QDate& day)
    {
        window->pageControl()->setCurrentIndex(MainWindow::DiagnosisPage);
        auto* nameBox = find<QLineEdit>(QStringLiteral("姓名编辑框"));
        nameBox->selectAll();
        QTest::keyClick(nameBox, Qt::Key_Delete);
        typeText(nameBox, name);
        find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(day, QTime(11, 0)));
        auto* findings = find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        findings->clear();
        typeText(findings, name + QStringLiteral("：肝脏大小正常"));
    }
    QString saveCaption() const { return find<QPushButton>(QStringLiteral("记录备案按钮"))->text(); }

    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainWindow> window;

private:
    RunDir m_dir;
};

// Every node's text in tree order, every folder opened: what the window's
// tree holds against what the table holds.
inline QStringList nodeTexts(const RecordTreeModel& model)
{
    QStringList texts;
    for (int item = 0; item < model.nodeCount(); ++item)
        texts << model.textOf(item);
    return texts;
}

inline QStringList rowTexts(const ExamTable& table)
{
    QStringList texts;
    EXPECT_TRUE(table.forEachRow(RowFields::Tree, [&](const TableRow& row) { texts << row.itemName; }));
    return texts;
}

// The 姓名 of every patient row, in table order.
inline QStringList patientNames(const ExamTable& table)
{
    QStringList names;
    EXPECT_TRUE(table.forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
        if (schema::isPatientImage(row.image))
            names << row.exam.name;
    }));
    return names;
}

// Lets the windows handle events until `done` holds (ten seconds at most).
template <typename F>
bool settle(F done)
{
    return QTest::qWaitFor(done, 10000);
}

// One server for each group of tests (starting one takes seconds); each
// test gets a database of its own on it, with the sample patients
// (gui/record_fixtures.h) saved through the test's own connection.
class DepartmentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // libpq reads these at each connection: the windows' and the
        // test's connections find the server's password file, and the
        // tests after these find what they had.
        for (const char* name : {"PGPASSFILE", "PGPASSWORD"})
            s_environment.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        s_server = new PgCluster;
        if (s_server->start())
            s_server->usePasswordFileInThisProcess();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        for (const auto& [name, value] : std::exchange(s_environment, {})) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->isRunning()) << s_server->error().toStdString();
        freshDatabase();
    }
    void TearDown() override
    {
        // A test that stopped the server leaves it running for the next.
        if (!s_server->isRunning())
            EXPECT_TRUE(s_server->startAgain()) << s_server->error().toStdString();
    }

    // A new database with the sample patients for a test, or for each case
    // of a table: `address` and `other` then stand for it.
    void freshDatabase()
    {
        other.reset();
        static int databases = 0;
        const QString name = QStringLiteral("rooms_%1").arg(++databases);
        ASSERT_TRUE(s_server->createDatabase(name)) << s_server->error().toStdString();
        address = s_server->address(name);
        QString why;
        other = ExamTable::createAndOpen(address, kExaminationDatabaseName, &why);
        ASSERT_TRUE(other) << why.toStdString();
        for (const PatientSpec& patient : samplePatients())
            ASSERT_TRUE(other->append(examinationOf(patient)).ok) << patient.name.toStdString();
    }
    // A connection made now, as a workstation starting now makes one:
    // `other` may still hold the one the server dropped when it stopped.
    std::unique_ptr<ExamTable> freshConnection() const
    {
        QString why;
        auto table = ExamTable::open(address, &why);
        EXPECT_TRUE(table) << why.toStdString();
        return table;
    }

    PgCluster& server() { return *s_server; }

    ScriptedDialogs dialogs;
    QString address;
    std::unique_ptr<ExamTable> other;

private:
    static inline PgCluster* s_server = nullptr;
    static inline QList<std::pair<const char*, std::optional<QByteArray>>> s_environment;
};

} // namespace wolan::test
