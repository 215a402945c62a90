// Who the window says is logged in and what 检查医师 starts as: the title
// with the doctor's display name on a department database and as it was on
// a file, and the examiner's default that follows a change of doctor but
// never overwrites a name the doctor typed.
#include "app/doctor_login.h"

#include <gtest/gtest.h>

using namespace wolan;

TEST(DoctorLogin, TitleNamesTheDoctorOnlyWhenOneIsLoggedIn)
{
    const QString caption = QStringLiteral("沃岚超声工作站 V3.7");
    struct Case {
        LoggedInDoctor doctor;
        QString title;
    };
    const Case cases[] = {
        {{}, caption}, // a file: as it was
        {{QStringLiteral("wangfang"), QStringLiteral("王芳"), false}, caption + QStringLiteral(" — 医师：王芳")},
        {{QStringLiteral("lisi"), QStringLiteral("李四"), true}, caption + QStringLiteral(" — 医师：李四")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doctorlogin::windowTitle(caption, c.doctor), c.title) << c.doctor.role.toStdString();
}

TEST(DoctorLogin, TheExaminerDefaultFillsAnEmptyBoxAndFollowsTheDoctor)
{
    struct Case {
        const char* what;
        QString current, previousDefault, display, shown;
    };
    const QString wang = QStringLiteral("王芳");
    const QString li = QStringLiteral("李四");
    const Case cases[] = {
        {"empty box, first login", QString(), QString(), wang, wang},
        {"blanks only count as empty", QStringLiteral("  "), QString(), wang, wang},
        {"typed name stays", QStringLiteral("赵六"), QString(), wang, QStringLiteral("赵六")},
        {"previous doctor's default follows the new doctor", wang, wang, li, li},
        {"a name typed over the default stays after a change", QStringLiteral("赵六"), wang, li,
         QStringLiteral("赵六")},
        {"same doctor again", wang, wang, wang, wang},
        {"a file after a department database empties the default", wang, wang, QString(), QString()},
        {"a file leaves an empty box empty", QString(), QString(), QString(), QString()},
        {"a file keeps a typed name", QStringLiteral("赵六"), QString(), QString(), QStringLiteral("赵六")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doctorlogin::examinerDefault(c.current, c.previousDefault, c.display), c.shown) << c.what;
}

TEST(DoctorLogin, NoDoctorWithoutADepartmentDatabase)
{
    const LoggedInDoctor none = doctorlogin::doctorOf(nullptr);
    EXPECT_TRUE(none.role.isEmpty());
    EXPECT_TRUE(none.display.isEmpty());
    EXPECT_FALSE(none.reviewer);
}
