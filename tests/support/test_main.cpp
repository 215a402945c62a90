// The test main. Logic tests run inside a QGuiApplication, as the tool
// does; widget and window tests inside a QApplication, as the workstation
// does. The platform plugin comes from the environment (ctest sets
// QT_QPA_PLATFORM=offscreen).
#ifdef WOLAN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
