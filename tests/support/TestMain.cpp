// Shared main of every test executable: a QApplication on the offscreen platform, so that the GUI
// thread, posted messages and forms work as in the program.
#include "tests/support/LeftoverCheck.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test writes under the Documents folder (trace log, profiles), into the registry or
    // the key store stays in folders of the run's own.
    QTemporaryDir scratch;
    const struct {
        const char *Variable;
        const char *Folder;
    } folders[] = {{"PULTRA_DOCUMENTS_DIR", "Documents"},
                   {"PULTRA_REGISTRY_DIR", "Registry"},
                   {"PULTRA_KEY_DIR", "Keys"}};
    for (const auto &f : folders) {
        if (qEnvironmentVariableIsEmpty(f.Variable))
            qputenv(f.Variable, (scratch.path() + QLatin1Char('/') + QLatin1String(f.Folder)).toUtf8());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Appended last, it is told of a test's end first: its failures still count for that test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TLeftoverCheck);
    return RUN_ALL_TESTS();
}
