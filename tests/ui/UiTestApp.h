// One QApplication for a GoogleTest binary of the user interface, made
// before the first test on the offscreen platform, with UTF-8 as the locale
// codec as the client's main sets it.
//
//     #include "ui/UiTestApp.h"     // in one test source of the binary
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextCodec>

namespace UiTest {

class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        static int s_argc = 1;
        static char s_arg0[] = "corvane-ui-test";
        static char* s_argv[] = {s_arg0, nullptr};
        m_pApp = new QApplication(s_argc, s_argv);
    }
    void TearDown() override
    {
        delete m_pApp;
        m_pApp = nullptr;
    }

private:
    QApplication* m_pApp = nullptr;
};

inline const bool g_bRegistered = (::testing::AddGlobalTestEnvironment(new AppEnvironment), true);

} // namespace UiTest
