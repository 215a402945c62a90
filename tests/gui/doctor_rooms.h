#pragma once
// Rooms on a department database logged in as doctors: a private
// PostgreSQL server for the test program with the doctors' logins on each
// test's database (the sample patients saved by the owner), and real main
// windows started with a doctor's address, in either layout, with further
// settings (an archive) when a test needs them. The test's own connections
// (as the owner, or as a reviewer) stand for other rooms.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/database_open.h"
#include "records/exam_table.h"
#include "support/doctor_logins.h"
#include "support/pg_cluster.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QPlainTextEdit>

#include <array>

namespace wolan::test {

// A window logged in with `address` (a doctor's), other settings first.
class DoctorRoom : public WindowFixture {
public:
    DoctorRoom(const QString& address, int screenHeight, const QList<std::array<QString, 3>>& settings = {})
        : WindowFixture(screenHeight)
    {
        setSetting(settings::kDatabase, settings::kDatabasePath, address);
        for (const auto& [section, key, value] : settings)
            setSetting(section, key, value);
        start();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
    }

    QComboBox* examinerBox() const { return find<QComboBox>(QStringLiteral("检查医师组合框")); }

    // The diagnosis page filled for a save: the name, today and findings.
    void fillDiagnosis(const QString& name)
    {
        pages()->setCurrentIndex(MainWindow::DiagnosisPage);
        replaceText(QStringLiteral("姓名编辑框"), name);
        find<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime::currentDateTime());
        auto* findings = find<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        findings->clear();
        typeText(findings, name + QStringLiteral("：肝脏大小正常"));
    }
    QString saveCaption() const { return find<QPushButton>(QStringLiteral("记录备案按钮"))->text(); }
};

// With WOLAN_SCREENSHOT_DIR set, the window is saved there as `name`.png:
// on an X display with the frame and title its window manager draws, else
// its contents.
inline void saveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("WOLAN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QPixmap shot;
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        window->raise();
        window->activateWindow();
        QTest::qWait(500); // the window manager draws the frame
        const QRect frame = window->frameGeometry();
        shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        shot = window->grab();
    }
    shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Lets the windows handle events until `done` holds (ten seconds at most).
template <typename F>
bool settleUntil(F done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

// One server for each group of tests; each test gets a database of its own
// with the doctors' logins and the sample patients.
class DoctorDepartmentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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
        static int databases = 0;
        database = QStringLiteral("doctors_%1").arg(++databases);
        ASSERT_TRUE(s_server->createDatabase(database)) << s_server->error().toStdString();
        address = s_server->address(database);
        QString why;
        owner = ExamTable::createAndOpen(address, kExaminationDatabaseName, &why);
        ASSERT_TRUE(owner) << why.toStdString();
        ASSERT_TRUE(addTestDoctors(*s_server, database)) << s_server->error().toStdString();
        for (const PatientSpec& patient : samplePatients())
            ASSERT_TRUE(owner->append(examinationOf(patient)).ok) << patient.name.toStdString();
    }

    QString doctorAddress(const TestDoctor& doctor) const { return testDoctorAddress(*s_server, database, doctor); }
    // The test database's doctors: 王芳 and 李明, and the reviewer 陈静.
    TestDoctor wang() const { return testDoctors(database)[0]; }
    TestDoctor li() const { return testDoctors(database)[1]; }
    TestDoctor reviewer() const { return testDoctors(database)[2]; }

    // A connection of the doctor's own, as another room makes it.
    std::unique_ptr<ExamTable> connectAs(const TestDoctor& doctor) const
    {
        QString why;
        auto table = ExamTable::open(doctorAddress(doctor), &why);
        EXPECT_TRUE(table) << why.toStdString();
        return table;
    }

    // The sessions the server has for the role on the test's database.
    int sessionsOf(const QString& role) const
    {
        const PgCluster::SqlResult result = s_server->superuserSql(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' AND datname = '%2'")
                .arg(role, database));
        return result ? result.output.toInt() : -1;
    }

    PgCluster& server() { return *s_server; }

    QString database;
    QString address;
    std::unique_ptr<ExamTable> owner;

private:
    static inline PgCluster* s_server = nullptr;
    static inline QList<std::pair<const char*, std::optional<QByteArray>>> s_environment;
};

} // namespace wolan::test
