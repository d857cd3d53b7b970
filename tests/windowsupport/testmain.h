#pragma once
#include "platform/application.h"
#include "core/messagelanguage.h"

#include <QtTest>

// QTEST_MAIN with the program's own application object, so that an error a handler runs into
// takes the general error report's path, as in the program (a FakePlatform made by the test
// receives it). A run in which an error unwound through Qt's event dispatch fails, whatever
// its test functions said. The windows' Persian catalogue is installed as the program does.
#define QAKB_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        installWindowTranslations(&app);                                                                               \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        const int failed = QTest::qExec(&tc, argc, argv);                                                              \
        if (app.errorsThroughDispatch() == 0)                                                                          \
            return failed;                                                                                             \
        qCritical("%d error(s) unwound through Qt's event dispatch", app.errorsThroughDispatch());                     \
        return failed + 1;                                                                                             \
    }
